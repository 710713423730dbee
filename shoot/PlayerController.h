// The player: the character at the bottom of the screen. It follows the finger's motion, fires
// from one, two or three guns at the gun level's interval, and fires from two or three guns for a
// while after it touches a hidden-guns item. It never dies by contact; the game ends when a ball
// gets past its lower limit.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "shoot/ShootEvent.h"
#include "shoot/ShootTypes.h"

namespace engine {
class GameObject;
class PolygonCollider2D;
class SpriteRenderer;
}  // namespace engine

namespace Zenmoor::Game::Shoot {

class PlayerController : public engine::Behaviour {
 public:
  static constexpr float kDefaultLimitBottom = -20;

  float limitBottom = kDefaultLimitBottom;
  float limitTop = -5;
  engine::Ref<engine::GameObject> centerGun, leftGun, rightGun;
  engine::SpriteRenderer* spRender = nullptr;
  engine::PolygonCollider2D* polyCollider = nullptr;
  engine::SpriteRenderer* centerGunRender = nullptr;
  engine::Vector2 firstPos;
  float limitLeft = 0, limitRight = 0;
  int gunCount = 1;
  bool allowMove = false;

  static PlayerController* Instance() { return instance_.get(); }
  static inline ShootEvent<PlayerState> PlayerStateChanged;
  // The line below which balls end the game and items are missed: the live player's, or the default.
  static float LimitBottom();

  PlayerState playerState() const { return playerState_; }
  void SetPlayerState(PlayerState state);

  void PlayerPrepare();
  void PlayerLiving();
  void PlayerDie();
  engine::Routine FireBullets();
  engine::Routine SetGuncount();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D* other) override;

 private:
  void OnGameStateChanged(GameState state);
  void FireFrom(engine::GameObject* gun);
  void ShowGuns(bool center, bool sides);

  static engine::Ref<PlayerController> instance_;
  PlayerState playerState_ = PlayerState::Die;
  int stateHandler_ = 0;
  engine::RoutineHandle fireCR_;
};

}  // namespace Zenmoor::Game::Shoot
