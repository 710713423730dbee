#include "shoot/BulletController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "shoot/AudioManager.h"
#include "shoot/BallController.h"
#include "shoot/GameController.h"

namespace Zenmoor::Game::Shoot {

void BulletController::MoveBullet() {
  spent_ = false;
  spentOn_ = nullptr;
  if (auto* picture = GetComponent<engine::SpriteRenderer>()) picture->setEnabled(true);
  StartRoutine(Moving());
}

// The ball's side of the same contact is still to be told when the bullet's side hears first, and
// a contact is told only while both sides take part: the bullet leaves at the end of the frame,
// hidden at once and deaf to any other contact meanwhile.
engine::Routine BulletController::Retire() {
  co_await engine::WaitForEndOfFrame();
  gameObject()->SetActive(false);
}

engine::Routine BulletController::Moving() {
  while (gameObject()->activeInHierarchy()) {
    const float step = movingSpeed * engine::Time::deltaTime();
    transform()->Translate({movingDirection.x * step, movingDirection.y * step, 0});
    co_await engine::NextFrame();
    engine::Camera* camera = engine::Camera::main();
    if (!camera) continue;
    const engine::Vector3 v = camera->WorldToViewportPoint(transform()->position());
    if (v.x > 1.1f || v.x < -0.1f || v.y > 1.1f || v.y < -0.1f) {
      gameObject()->SetActive(false);
      co_return;
    }
  }
}

void BulletController::OnTriggerEnter2D(engine::Collider2D* other) {
  if (spent_ || !other || !other->gameObject()->CompareTag("Ball")) return;
  BallController* ball = other->GetComponent<BallController>();
  if (!ball || !ball->IsVisible()) return;
  AudioManager::Play(&AudioManager::bulletExplore);
  const engine::Vector3 me = transform()->position();
  const engine::Bounds box = other->bounds();
  const engine::Vector2 hit{std::clamp(me.x, box.min().x, box.max().x), std::clamp(me.y, box.min().y, box.max().y)};
  const engine::Vector3 centre = other->transform()->position();
  const engine::Vector2 look = engine::Vector2{centre.x - me.x, centre.y - me.y}.normalized();
  const engine::Color tint = ball->spRender ? ball->spRender->color : engine::Color::white();
  if (GameController* game = GameController::Instance()) game->PlayBulletExplore(hit, look, tint);
  spent_ = true;
  spentOn_ = ball;
  if (auto* picture = GetComponent<engine::SpriteRenderer>()) picture->setEnabled(false);
  StartRoutine(Retire());
}

}  // namespace Zenmoor::Game::Shoot
