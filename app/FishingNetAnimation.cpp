/*
 * Throws the net as one tween sequence and reports through a callback when it is over. Start hides
 * the object until catchingAnimation shows it, resets its pose and colour, and sets isMoving,
 * which blocks a second throw until the flight ends.
 */
#include "app/FishingNetAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"

namespace Zenmoor::Game::Base {

void FishingNetAnimation::Start() { gameObject()->SetActive(false); }

void FishingNetAnimation::catchingAnimation(std::function<void(bool)> callback) {
  // A call dropped here never runs its callback, so the caller must not wait for one.
  if (isMoving) return;
  engine::GameObject* net = gameObject();
  net->SetActive(true);
  if (waterSplash) waterSplash->SetActive(false);
  auto* sprite = net->GetComponent<engine::SpriteRenderer>();
  if (sprite) sprite->color = engine::Color::white();
  isMoving = true;
  engine::Transform* t = net->transform();
  t->setLocalPosition({0, -0.5f, 0.5f});
  t->setLocalEulerAngles({0, 0, 0});

  engine::Ref<FishingNetAnimation> self(this);
  auto sequence = engine::Tweens::NewSequence();
  // Turn and fade start with the move but take half its length, so the net is invisible before the
  // move is over.
  sequence.Append(engine::Tweens::LocalMove(t, {0, -6, 20}, 1))
      .Insert(0, engine::Tweens::LocalRotate(t, {72, 0, 0}, 0.5f));
  if (sprite) {
    sequence.Insert(0, engine::Tweens::To([sprite] { return sprite->color.a; },
                                          [sprite](float a) { sprite->color.a = a; }, 0.0f, 0.5f)
                           .SetTarget(static_cast<engine::Object*>(sprite)));
  }
  sequence.SetEase(engine::Ease::InCirc).OnComplete([self, t, callback = std::move(callback)]() mutable {
    if (!self) return;
    if (self->waterSplash) self->waterSplash->SetActive(true);
    // Cleared before the delayed report, so a new throw may start while the previous callback is
    // still pending.
    self->isMoving = false;
    // The catch is reported a second after the splash shows.
    engine::Tweens::NewSequence()
        .AppendInterval(1)
        .AppendCallback([self, callback = std::move(callback)] {
          if (self && callback) callback(true);
        })
        .SetTarget(t);
  });
  sequence.SetTarget(t);
}

}  // namespace Zenmoor::Game::Base
