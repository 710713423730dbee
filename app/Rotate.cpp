#include "app/Rotate.h"

#include "engine/core/Engine.h"
#include "engine/core/Transform.h"

namespace Zenmoor::Base {

void Rotate::Update() {
  if (!isEnabled) return;
  // About the downward axis: a turn of -angle about up.
  transform()->Rotate({0, -speed * engine::Engine::Current().time().deltaTime, 0});
}

void RotateZ::Update() {
  if (!isEnabled) return;
  transform()->Rotate({0, 0, speed * engine::Engine::Current().time().deltaTime});
}

}  // namespace Zenmoor::Base
