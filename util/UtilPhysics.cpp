// The physics presets of Util: the engine's fixed step and one gravity each.
#include "engine/core/Time.h"
#include "engine/physics/Physics2D.h"
#include "util/Util.h"

namespace Util {

namespace {
void Preset3D(float step, engine::Vector3 gravity) {
  engine::Time::setFixedDeltaTime(step);
  engine::Physics::setGravity(gravity);
}
void Preset2D(float step, engine::Vector2 gravity) {
  engine::Time::setFixedDeltaTime(step);
  engine::Physics2D::setGravity(gravity);
}
}  // namespace

void TimePhysics50() { Preset3D(0.01f, {0, -50, 0}); }
void TimePhysics10() { Preset3D(0.01f, {0, -9.81f, 0}); }
void TimePhysicsZero() { Preset3D(0.01f, {0, 0, 0}); }
void TimePhysicsDefault() { Preset3D(0.02f, {0, -9.81f, 0}); }
void TimePhysics2DZero() { Preset2D(0.02f, {0, 0}); }
void TimePhysics2DDefault() { Preset2D(0.02f, {0, -9.81f}); }

}  // namespace Util
