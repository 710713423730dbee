#include "account/RecordIdentity.h"

#include "account/Constant.h"
#include "engine/core/Engine.h"

RecordIdentity RecordIdentity::Current() {
  RecordIdentity identity;
  if (engine::Engine* e = engine::Engine::TryCurrent()) identity.ver = e->options().version;
  identity.ch = Constant::ch;
  identity.ver_code = Constant::bundleVersionCode;
  return identity;
}
