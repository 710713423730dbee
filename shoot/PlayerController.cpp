/*
 * Follows the game's state and drives the player's movement and fire. OnGameStateChanged leads to
 * PlayerPrepare, PlayerLiving or PlayerDie; the first must run before play, since it caches the
 * renderers and collider and works out the side limits. While the player is Living, FireBullets
 * shoots from as many guns as gunCount says, and SetGuncount raises that number for a time. Update
 * handles dragging separately and asks the game's state, not the player's.
 */
#include "shoot/PlayerController.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "shoot/CharacterController.h"
#include "shoot/DataController.h"
#include "shoot/GameController.h"
#include "shoot/ItemController.h"
#include "shoot/ShootRandom.h"

namespace Zenmoor::Game::Shoot {

using engine::Vector2;
using engine::Vector3;

engine::Ref<PlayerController> PlayerController::instance_;

float PlayerController::LimitBottom() {
  const PlayerController* p = Instance();
  return p ? p->limitBottom : kDefaultLimitBottom;
}

void PlayerController::Awake() {
  // Here the newest player wins and the old one is destroyed. The registration moves at once, so
  // the old player's later OnDestroy finds another instance and leaves it alone.
  if (PlayerController* old = instance_.get(); old && old != this) engine::Destroy(old->gameObject());
  instance_ = this;
}

void PlayerController::OnDestroy() {
  if (instance_ == this) instance_.reset();
}

void PlayerController::OnEnable() {
  stateHandler_ = GameController::GameStateChanged.Add([this](GameState s) { OnGameStateChanged(s); });
}

void PlayerController::OnDisable() {
  // Paired with OnEnable: the handler captures this object, so it must not stay registered once
  // the player is disabled.
  GameController::GameStateChanged.Remove(stateHandler_);
  stateHandler_ = 0;
}

void PlayerController::OnGameStateChanged(GameState state) {
  switch (state) {
    case GameState::Prepare: PlayerPrepare(); break;
    case GameState::Playing: PlayerLiving(); break;
    case GameState::Revive:
    case GameState::GameOver: PlayerDie(); break;
  }
}

void PlayerController::SetPlayerState(PlayerState state) {
  if (state == playerState_) return;
  // The state is stored before the event is raised, so a listener that asks for it gets the new
  // one.
  playerState_ = state;
  PlayerStateChanged.Raise(state);
}

void PlayerController::ShowGuns(bool center, bool sides) {
  if (centerGun) centerGun->SetActive(center);
  if (leftGun) leftGun->SetActive(sides);
  if (rightGun) rightGun->SetActive(sides);
}

void PlayerController::PlayerPrepare() {
  SetPlayerState(PlayerState::Prepare);
  spRender = GetComponent<engine::SpriteRenderer>();
  polyCollider = GetComponent<engine::PolygonCollider2D>();
  centerGunRender = centerGun ? centerGun->GetComponent<engine::SpriteRenderer>() : nullptr;

  // The chosen character's look and shape.
  if (CharacterController* store = CharacterController::Instance(); store && !store->characters.empty()) {
    const int index = CharacterController::SelectedIndex();
    if (index >= 0 && static_cast<size_t>(index) < store->characters.size()) {
      // The chosen character is instantiated only to read its sprite and collider points. The copy
      // is deactivated at once and destroyed after both are taken over; a missing component leaves
      // the player's own look or shape in place.
      if (engine::GameObject* copy = engine::Instantiate(store->characters[static_cast<size_t>(index)])) {
        copy->SetActive(false);
        if (auto* look = copy->GetComponent<engine::SpriteRenderer>(); look && spRender) spRender->sprite = look->sprite;
        if (auto* shape = copy->GetComponent<engine::PolygonCollider2D>(); shape && polyCollider) {
          polyCollider->setPoints(shape->points());
        }
        engine::Destroy(copy);
      }
    }
  }
  // The player stays hidden until PlayerLiving, but its sprite is set by now, so the width below
  // is that of the chosen character.
  if (spRender) spRender->setEnabled(false);
  ShowGuns(false, false);

  if (engine::Camera* camera = engine::Camera::main()) {
    const float depth = -camera->transform()->position().z;
    const float x0 = camera->ScreenToWorldPoint({0, 0, depth}).x;
    const float w = spRender && spRender->sprite ? spRender->bounds().size.x : 0;
    limitLeft = x0 + w / 2;
    // The right limit mirrors the left edge, which relies on the camera being centred on x = 0. A
    // left edge at -10 and a sprite 2 wide give limits of -9 and 9.
    limitRight = std::fabs(x0) - w / 2;
  }
}

void PlayerController::PlayerLiving() {
  SetPlayerState(PlayerState::Living);
  // Every start and every revival begins with one gun, whatever was active before.
  gunCount = 1;
  if (spRender) spRender->setEnabled(true);
  if (polyCollider) polyCollider->setEnabled(true);
  ShowGuns(true, true);
  // A firing routine that has not yet seen a quick death and revival goes on: one, not two.
  if (!fireCR_.running()) fireCR_ = StartRoutine(FireBullets());
}

void PlayerController::PlayerDie() {
  SetPlayerState(PlayerState::Die);
  if (spRender) spRender->setEnabled(false);
  if (polyCollider) polyCollider->setEnabled(false);
  ShowGuns(false, false);
}

void PlayerController::FireFrom(engine::GameObject* gun) {
  GameController* game = GameController::Instance();
  if (!gun || !game) return;
  // The gun's rotated up axis is the firing direction, so a tilted side gun shoots at its own
  // angle.
  const Vector3 up = gun->transform()->rotation() * Vector3{0, 1, 0};
  const Vector2 direction{up.x, up.y};
  // The bullet starts half a gun's height ahead of the gun's position. The centre gun's height
  // serves for the side guns too; without a renderer the offset is 0.
  const float half = centerGunRender ? centerGunRender->bounds().size.y / 2 : 0;
  const Vector3 p = gun->transform()->position();
  game->FireBullet(Vector2{p.x, p.y} + direction * half, direction);
}

// gunCount and the wait are read anew for each volley, so a change takes effect with the next one.
// The state is tested only between waits, so after a death the routine lives on until its current
// wait ends.
engine::Routine PlayerController::FireBullets() {
  while (playerState_ == PlayerState::Living) {
    switch (gunCount) {
      case 1:
        ShowGuns(true, false);
        FireFrom(centerGun.get());
        break;
      case 2:
        ShowGuns(false, true);
        FireFrom(leftGun.get());
        FireFrom(rightGun.get());
        break;
      default:
        ShowGuns(true, true);
        FireFrom(centerGun.get());
        FireFrom(leftGun.get());
        FireFrom(rightGun.get());
        break;
    }
    co_await engine::WaitForSeconds(DataController::GetShootingWaitTime());
  }
}

engine::Routine PlayerController::SetGuncount() {
  const float v = ShootRandom().Value();
  const GameController* game = GameController::Instance();
  // A draw of 0.15 gives three guns for tripleGunsTime; 0.6 gives two for doubleGunsTime. The
  // fallback times apply only when no game was registered at the start.
  if (v >= 0 && v <= 0.2f) {
    gunCount = 3;
    co_await engine::WaitForSeconds(game ? game->tripleGunsTime : 5.0f);
  } else {
    gunCount = 2;
    co_await engine::WaitForSeconds(game ? game->doubleGunsTime : 10.0f);
  }
  gunCount = 1;
}

void PlayerController::OnTriggerEnter2D(engine::Collider2D* other) {
  if (!other || !other->gameObject()->CompareTag("Item")) return;
  ItemController* item = other->GetComponent<ItemController>();
  if (!item || item->itemType == ItemType::COIN) return;
  const Vector3 p = other->transform()->position();
  if (GameController* game = GameController::Instance()) game->PlayBallExplode({p.x, p.y});
  // An item touched while extra guns are active still shows the effect but neither extends nor
  // upgrades them.
  if (item->itemType == ItemType::HIDDEN_GUNS && gunCount == 1) StartRoutine(SetGuncount());
}

void PlayerController::Update() {
  const GameController* game = GameController::Instance();
  if (!game || game->gameState() != GameState::Playing) return;
  engine::InputSystem& input = engine::InputSystem::Get();
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  const float depth = -camera->transform()->position().z;
  auto world = [&](Vector2 screen) {
    const Vector3 w = camera->ScreenToWorldPoint({screen.x, screen.y, depth});
    return Vector2{w.x, w.y};
  };
  if (input.pointerDown()) {
    // A drag counts only if its press began outside the screen's controls; until then held
    // movement is ignored.
    allowMove = false;
    if (input.pressClaimed()) return;  // the press went to a control of the screen
    allowMove = true;
    firstPos = world(input.pointerPosition());
    return;
  }
  if (!input.pointerHeld() || !allowMove) return;
  const Vector2 cur = world(input.pointerPosition());
  // The player follows the finger's motion: the step is the distance the finger moved.
  const float dx = std::fabs(firstPos.x - cur.x);
  const float dy = std::fabs(firstPos.y - cur.y);
  Vector3 p = transform()->position();
  // The limit is tested before the step and stops only outward motion. With limitLeft at -9, a
  // player at -8.9 dragged 0.5 left lands on -9.4; further left steps are then refused, while
  // steps to the right still work.
  if (firstPos.x > cur.x && p.x > limitLeft) {
    p.x -= dx;
  } else if (!(firstPos.x > cur.x) && limitRight > p.x) {
    p.x += dx;
  }
  if (cur.y < firstPos.y && p.y > limitBottom) {
    p.y -= dy;
  } else if (!(cur.y < firstPos.y) && limitTop > p.y) {
    p.y += dy;
  }
  transform()->setPosition(p);
  // Moving the reference point makes the next step cover only the motion since this frame.
  firstPos = cur;
}

}  // namespace Zenmoor::Game::Shoot
