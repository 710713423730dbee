/*
 * Scales a picture by folding elapsed game time into one there-and-back cycle.
 */
#include "shoot/Breathing.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace Zenmoor::Game::Shoot {

void Breathing::Restart() {
  elapsed_ = 0;
  running_ = true;
  Apply();
}

void Breathing::Update() {
  if (!running_) return;
  elapsed_ += engine::Time::deltaTime();
  if (halfPeriod > 0) elapsed_ = std::fmod(elapsed_, 2 * halfPeriod);
  Apply();
}

void Breathing::Apply() {
  // With halfPeriod 0.5, an elapsed 0.75 gives 1.5, folded back to 0.5; a halfPeriod of zero stays
  // at the starting scale.
  float t = halfPeriod > 0 ? elapsed_ / halfPeriod : 0;
  if (t > 1) t = 2 - t;  // the way back
  transform()->setLocalScale(engine::Vector3::LerpUnclamped(from, to, t));
}

}  // namespace Zenmoor::Game::Shoot
