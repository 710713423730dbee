#include "account/RecordIdentity.h"

#include "account/BaseUser.h"
#include "account/Constant.h"
#include "account/DeviceInfo.h"
#include "engine/core/Engine.h"

RecordIdentity RecordIdentity::Current() {
  using Zenmoor::Data::BaseUser;
  RecordIdentity identity;
  identity.acode = BaseUser::GetActivation();
  identity.mobile = BaseUser::GetMobile();
  identity.ucode = BaseUser::GetUCode();
  identity.uid = BaseUser::GetUID();
  identity.device = Util::GetDeviceText();
  engine::Engine* e = engine::Engine::TryCurrent();
  identity.ver = e ? e->options().version : std::string(Constant::ver);
  identity.ch = Constant::ch;
  identity.ver_code = Constant::bundleVersionCode;
  return identity;
}
