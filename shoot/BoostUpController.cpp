/*
 * Drives a projectile through routines that share one switch, the object's active state. Moving
 * clears it when the projectile leaves the view or the game enters Revive, and the bomb's Fire and
 * Rotate loops end at their next check. MoveUp starts the routines and has to be called for each
 * release, after the type is set.
 */
#include "shoot/BoostUpController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "shoot/DataController.h"
#include "shoot/GameController.h"

namespace Zenmoor::Game::Shoot {

void BoostUpController::MoveUp() {
  StartRoutine(Moving());
  if (boostUpType != BoostUpType::BOMB) return;
  if (!spRender) spRender = GetComponent<engine::SpriteRenderer>();
  // Directions already present are kept, so a bomb released again does not collect them twice.
  if (listDirection.empty()) {
    // Up, left, right and the four diagonals; the diagonals are left unnormalised.
    listDirection = {{0, 1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  }
  StartRoutine(Fire());
  StartRoutine(Rotate());
}

engine::Routine BoostUpController::Moving() {
  const GameController* game = GameController::Instance();
  float speed = 0;
  // The speed is chosen once, when the routine starts, so a later change of type or setting does
  // not reach a projectile in flight. The fixed values serve when there is no controller.
  switch (boostUpType) {
    case BoostUpType::MISSILE: speed = game ? game->missileMovingSpeed : 30; break;
    case BoostUpType::BOMB: speed = game ? game->bombMovingSpeed : 5; break;
    case BoostUpType::LASER: speed = game ? game->laserMovingSpeed : 25; break;
  }
  while (gameObject()->activeInHierarchy()) {
    transform()->Translate({0, speed * engine::Time::deltaTime(), 0});
    co_await engine::NextFrame();
    const GameController* now = GameController::Instance();
    const engine::Camera* camera = engine::Camera::main();
    const bool revive = now && now->gameState() == GameState::Revive;
    // Judged by the object's position, which must be a tenth of the view's height above the top
    // edge.
    const bool gone = camera && camera->WorldToViewportPoint(transform()->position()).y >= 1.1f;
    if (revive || gone) {
      gameObject()->SetActive(false);
      co_return;
    }
  }
}

engine::Routine BoostUpController::Fire() {
  while (gameObject()->activeInHierarchy()) {
    if (GameController* game = GameController::Instance()) {
      const engine::Vector3 p = transform()->position();
      for (const engine::Vector2& d : listDirection) game->FireBullet({p.x, p.y}, d);
    }
    // Asked anew after each volley, so a changed firing rate counts from the next wait.
    co_await engine::WaitForSeconds(DataController::GetShootingWaitTime());
  }
}

engine::Routine BoostUpController::Rotate() {
  while (gameObject()->activeInHierarchy()) {
    transform()->Rotate({0, 0, 150 * engine::Time::deltaTime()});
    co_await engine::NextFrame();
  }
}

}  // namespace Zenmoor::Game::Shoot
