/*
 * Plays the lightning sound and puts a short-lived strike in front of a board position, using the
 * template held by the live scene instance.
 */
#include "battle/Effect.h"

#include "battle/AudioController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace Zenmoor::Game::Battle {

engine::Ref<Effect> Effect::instance_;

void Effect::Awake() { instance_ = this; }

void Effect::OnDestroy() {
  if (instance_ == this) instance_.reset();
}

void Effect::ColumnLighting(engine::Vector3 position) {
  AudioController::PlayLighting();
  Effect* self = instance();
  if (!self) return;
  if (self->effect.empty() || !self->effect.front()) {
    engine::Debug::LogWarning("Effect: no lightning template on the scene object");
    return;
  }
  // A cell at z 0 gets its strike at z -4.5; the delayed Destroy means callers have nothing to
  // clean up.
  engine::GameObject* strike = engine::Instantiate(self->effect.front(), position + engine::Vector3(0, 0, kDepth),
                                                   engine::Quaternion::identity());
  if (strike) engine::Destroy(strike, kLifetime);
}

}  // namespace Zenmoor::Game::Battle
