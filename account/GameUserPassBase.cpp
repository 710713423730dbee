#include "account/GameUserPassBase.h"

#include "account/RecordIdentity.h"

GameUserPassBase::GameUserPassBase() {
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
