/*
 * Runs an item as two routines joined by stopFalling. MoveDown clears the flag and starts Falling;
 * catching a coin sets it, which ends Falling and leaves the position to MoveToCoinImg. The gain
 * is booked at contact, before any flight. Items end deactivated, not destroyed, so a pool can
 * hand them out again.
 */
#include "shoot/ItemController.h"

#include "account/ShootGameUser.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "shoot/AudioManager.h"
#include "shoot/GameController.h"
#include "shoot/ItemsManager.h"
#include "shoot/PlayerController.h"
#include "shoot/UIController.h"

namespace Zenmoor::Game::Shoot {

void ItemController::MoveDown() {
  // A pooled coin comes back with the flag still set from its last catch; without this reset
  // Falling would end at once.
  stopFalling = false;
  if (!spRender) spRender = GetComponent<engine::SpriteRenderer>();
  StartRoutine(Falling());
}

engine::Routine ItemController::Falling() {
  while (gameObject()->activeInHierarchy() && !stopFalling) {
    engine::Vector3 p = transform()->position();
    p.y -= fallingSpeed * engine::Time::deltaTime();
    transform()->setPosition(p);
    co_await engine::NextFrame();
    // The catch may have happened during the wait, so the flag is tested before anything else
    // touches the item.
    if (stopFalling) co_return;
    const GameController* game = GameController::Instance();
    if (game && game->gameState() == GameState::Revive) {
      gameObject()->SetActive(false);
      co_return;
    }
    const float height = spRender ? spRender->bounds().size.y : 0;
    // With the bottom line at -20 and a sprite 1 high, the item goes once its position is below
    // -21.
    if (transform()->position().y + height < PlayerController::LimitBottom()) {
      gameObject()->SetActive(false);
      co_return;
    }
  }
}

engine::Routine ItemController::MoveToCoinImg() {
  engine::Vector3 end{};
  if (const UIController* screen = UIController::Instance()) {
    const engine::Vector2 icon = screen->GetCoinImgWorldPos();
    end = {icon.x, icon.y, 0};
  } else if (engine::Camera* camera = engine::Camera::main()) {
    end = camera->ViewportToWorldPoint({0.08f, 0.95f, -camera->transform()->position().z});
  }
  const engine::Vector3 start = transform()->position();
  // The flight keeps the item's own depth, whichever target was chosen.
  end.z = start.z;
  constexpr float kFlightTime = 1;
  float t = 0;
  while (t < kFlightTime) {
    t += engine::Time::deltaTime();
    transform()->setPosition(engine::Vector3::Lerp(start, end, t / kFlightTime));
    transform()->Rotate({0, 350 * engine::Time::deltaTime(), 0});
    co_await engine::NextFrame();
  }
  // The spin leaves an arbitrary angle, which the item's next use would otherwise start with.
  transform()->setLocalEulerAngles({0, 0, 0});
  gameObject()->SetActive(false);
}

void ItemController::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Player")) return;
  // Without this, a second contact during the flight would pay the coin again.
  if (stopFalling) return;  // a coin already on its way to the icon
  AudioManager::Play(&AudioManager::item);
  switch (itemType) {
    case ItemType::COIN:
      stopFalling = true;
      GameUser::User().AddCoins(1);
      StartRoutine(MoveToCoinImg());
      break;
    case ItemType::MISSILE:
      ItemsManager::AddMissile(1);
      gameObject()->SetActive(false);
      break;
    case ItemType::BOMB:
      ItemsManager::AddBomb(1);
      gameObject()->SetActive(false);
      break;
    case ItemType::LASER:
      ItemsManager::AddLaser(1);
      gameObject()->SetActive(false);
      break;
    case ItemType::HIDDEN_GUNS:
      // Only the removal happens here; PlayerController's own trigger handler grants the extra
      // guns.
      gameObject()->SetActive(false);
      break;
  }
}

}  // namespace Zenmoor::Game::Shoot
