/*
 * Collects the account, device and build values into one snapshot and copies them into the wire
 * records. Templates hold what the two identity layouts share, while the ApplyTo overloads handle
 * the uid, whose type differs, and the device.
 */
#include "account/RecordIdentity.h"

#include "account/BaseUser.h"
#include "account/Constant.h"
#include "account/DeviceInfo.h"
#include "engine/core/Engine.h"

namespace {

// One key list serves both layouts, because each member pointer takes its type from Record.
template <class Record>
engine::json::Schema<Record> IdentitySchema() {
  return engine::json::Schema<Record>()
      .Field("ucode", &Record::ucode)
      .Field("uid", &Record::uid)
      .Field("mobile", &Record::mobile)
      .Field("acode", &Record::acode)
      .Field("ver", &Record::ver)
      .Field("ch", &Record::ch)
      .Field("ver_code", &Record::ver_code);
}

// Leaves uid out, since it is a number in one layout and optional text in the other.
template <class Record>
void ApplyCommon(const RecordIdentity& identity, Record& record) {
  record.acode = identity.acode;
  record.mobile = identity.mobile;
  record.ucode = identity.ucode;
  record.ver = identity.ver;
  record.ch = identity.ch;
  record.ver_code = identity.ver_code;
}

}  // namespace

template <>
const engine::json::Schema<IdentityFields>& engine::json::SchemaOf<IdentityFields>() {
  static const Schema<IdentityFields> schema = IdentitySchema<IdentityFields>();
  return schema;
}

template <>
const engine::json::Schema<GameIdentityFields>& engine::json::SchemaOf<GameIdentityFields>() {
  // Adds the device key to the shared list, for game records only.
  static const Schema<GameIdentityFields> schema =
      IdentitySchema<GameIdentityFields>().Field("device", &GameIdentityFields::device);
  return schema;
}

RecordIdentity RecordIdentity::Current() {
  using Zenmoor::Data::BaseUser;
  RecordIdentity identity;
  identity.acode = BaseUser::GetActivation();
  identity.mobile = BaseUser::GetMobile();
  identity.ucode = BaseUser::GetUCode();
  identity.uid = BaseUser::GetUID();
  identity.device = Util::GetDeviceText();
  engine::Engine* e = engine::Engine::TryCurrent();
  // The running engine's version wins; the constant "0.0.0" is used only when no engine runs.
  identity.ver = e ? e->options().version : std::string(Constant::ver);
  identity.ch = Constant::ch;
  identity.ver_code = Constant::bundleVersionCode;
  return identity;
}

std::string RecordIdentity::RegisteredUCode() {
  using Zenmoor::Data::BaseUser;
  std::string ucode = BaseUser::GetUCode();
  // Only an empty user code falls back, so the result is empty when both codes are.
  return ucode.empty() ? BaseUser::GetActivation() : ucode;
}

void RecordIdentity::ApplyTo(IdentityFields& record) const {
  ApplyCommon(*this, record);
  record.uid = uid;
}

void RecordIdentity::ApplyTo(GameIdentityFields& record) const {
  ApplyCommon(*this, record);
  // A uid of 0 is written as the text "0", not left unset.
  record.uid = std::to_string(uid);
  record.device = device;
}
