// The identity every server record carries, declared once: the account's codes, the device
// description and the build's version texts. The wire records inherit their identity fields from
// IdentityFields (uid as a number: the feedback and ranking records) or GameIdentityFields (uid as
// its decimal text, and the device: the game records), whose schemas list them once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/json/Json.h"

template <class Uid>
struct IdentityFieldsOf {
  std::optional<std::string> ucode;
  Uid uid{};
  std::optional<std::string> mobile;
  std::optional<std::string> acode;
  std::optional<std::string> ver;
  std::optional<std::string> ch;
  std::optional<std::string> ver_code;
};

using IdentityFields = IdentityFieldsOf<std::int64_t>;

struct GameIdentityFields : IdentityFieldsOf<std::optional<std::string>> {
  std::optional<std::string> device;
};

template <>
const engine::json::Schema<IdentityFields>& engine::json::SchemaOf<IdentityFields>();
template <>
const engine::json::Schema<GameIdentityFields>& engine::json::SchemaOf<GameIdentityFields>();

struct RecordIdentity {
  std::string acode;
  std::string mobile;
  std::string ucode;
  std::int64_t uid = 0;
  std::string device;  // game records only
  std::string ver;
  std::string ch;
  std::string ver_code;

  // The current values (account, device, build).
  static RecordIdentity Current();
  // The code the game records register and submit under: the account's user code, or its
  // activation code while it has none.
  static std::string RegisteredUCode();

  // Writes the values into a record's identity fields.
  void ApplyTo(IdentityFields& record) const;
  void ApplyTo(GameIdentityFields& record) const;
};
