#include "account/GameUserBase.h"

#include "account/RecordIdentity.h"

GameUserBase::GameUserBase() {
  RecordIdentity identity = RecordIdentity::Current();
  acode = identity.acode;
  mobile = identity.mobile;
  ucode = identity.ucode;
  uid = std::to_string(identity.uid);
  device = identity.device;
  ver = identity.ver;
  ch = identity.ch;
  ver_code = identity.ver_code;
}
