/*
 * Runs one shooting round: its state, the falling balls and coins, the rising fall speed, and the
 * pooled objects that other code fires, drops or explodes. Start prepares the spawn limits and the
 * three projectiles, and PlayingGame then starts two routines that go on frame by frame while the
 * state is Playing. Both share currentBallFallingSpeed, which one raises with the score and the
 * other gives to each new object. Pooled objects count as free while inactive, so activating and
 * deactivating them is what takes and returns them.
 */
#include "shoot/GameController.h"

#include <cmath>

#include "account/ShootGameUser.h"
#include "app/Sences.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "shoot/AudioManager.h"
#include "shoot/BallController.h"
#include "shoot/BoostUpController.h"
#include "shoot/BulletController.h"
#include "shoot/DataController.h"
#include "shoot/ItemController.h"
#include "shoot/ItemsManager.h"
#include "shoot/ShootRandom.h"

namespace Zenmoor::Game::Shoot {

using engine::Vector2;
using engine::Vector3;

engine::Ref<GameController> GameController::instance_;

void GameController::Awake() {
  // The newest controller wins here. Whether the old one's OnDestroy runs at once or later,
  // instance_ ends up at this one, because OnDestroy clears it only when it still points to the
  // object being destroyed.
  if (GameController* old = instance_.get(); old && old != this) engine::Destroy(old->gameObject());
  instance_ = this;
}

void GameController::OnDestroy() {
  if (instance_ == this) instance_.reset();
}

void GameController::Start() {
  engine::Application::setTargetFrameRate(60);
  GameUser::User().score = 0;
  PrepareGame();
}

void GameController::SetGameState(GameState state) {
  // Asking for the current state raises no event. The field is set before the event goes out, so a
  // listener that reads the state sees the new one.
  if (state == gameState_) return;
  gameState_ = state;
  GameStateChanged.Raise(state);
}

void GameController::PrepareGame() {
  SetGameState(GameState::Prepare);
  IsRevive = false;
  currentBallFallingSpeed = originalBallFallingSpeed;
  planeMask_ = engine::LayerMask::GetMask({"Plane"});

  // The radius stays 0 when there is no ball template or no circle on it; the spawn limits then
  // lie on the screen edges themselves.
  float r = 0;
  if (ballTemplate) {
    // The template's own circle, unscaled, measured on a copy that goes back to the pool.
    if (BallController* probe = GetBallControl()) {
      if (auto* circle = probe->GetComponent<engine::CircleCollider2D>()) r = circle->radius;
    }
  }
  if (engine::Camera* camera = engine::Camera::main()) {
    // The distance from the camera to the plane z = 0, where the balls move: a camera at z = -10
    // gives 10.
    const float depth = -camera->transform()->position().z;
    const Vector3 topLeft = camera->ViewportToWorldPoint({0, 1, depth});
    const Vector3 topRight = camera->ViewportToWorldPoint({1, 1, depth});
    // The limits are drawn in by the radius so that a full-size ball stays inside the screen, and
    // the spawn height lies above the top edge: a top of 5 and a radius of 0.5 give 6.
    leftPoint = topLeft.x + r;
    rightPoint = topRight.x - r;
    yPos = topLeft.y + r + 0.5f;
  }

  engine::Debug::Log("missileTemplate: " + (missileTemplate ? missileTemplate->path() : std::string("none")));
  auto make = [](const engine::GameObjectTemplate* t) -> BoostUpController* {
    if (!t) return nullptr;
    engine::GameObject* obj = engine::Instantiate(t, Vector3{}, engine::Quaternion::identity());
    if (!obj) return nullptr;
    // The projectile waits inactive, which is the state Launch takes as ready to fire.
    obj->SetActive(false);
    return obj->GetComponent<BoostUpController>();
  };
  missileControl = make(missileTemplate);
  bombControl = make(bombTemplate);
  laserControl = make(laserTemplate);

  // After a game over, which sets isRestart, the next round starts without waiting in Prepare.
  if (isRestart) PlayingGame();
}

void GameController::PlayingGame() {
  // The state must be Playing before the routines start, as both test it first and would otherwise
  // end at once.
  SetGameState(GameState::Playing);
  GameUser::User().score = 0;
  // A pair that still runs (a second start of one game) is kept, not doubled.
  if (!createBallsCR_.running()) createBallsCR_ = StartRoutine(CreateBalls());
  if (!speedCR_.running()) speedCR_ = StartRoutine(IncreaseBallFallingSpeed());
}

void GameController::GameOver() {
  // Nothing stops the two routines here: each ends by itself when it next tests the state.
  SetGameState(GameState::GameOver);
  isRestart = true;
  AudioManager::Play(&AudioManager::gameOver);
}

void GameController::Revive() {
  SetGameState(GameState::Revive);
  AudioManager::Play(&AudioManager::gameOver);
}

// The fall speed is not put back to its original value, so a continued round goes on at the speed
// it had reached.
void GameController::SetContinueGame() {
  IsRevive = true;
  PlayingGame();
}

bool GameController::PlaceTaken(Vector3 position, float radius) const {
  return engine::Physics2D::OverlapCircle({position.x, position.y}, radius, planeMask_) != nullptr;
}

// Sets everything that varies from ball to ball. CreateBalls calls it again on each retry, so a
// ball that finds no room gets a new size, colour and number as well as a new place. The scale is
// drawn first because the number is picked from it.
void GameController::DrawBall(BallController& ball, float x) {
  RandomSource& random = ShootRandom();
  const float s = random.Range(minBallScale, 1.0f);
  ball.transform()->setPosition({x, yPos, 0});
  ball.transform()->setLocalScale({s, s, 1});
  ball.fallingSpeed = currentBallFallingSpeed;
  if (!ballColors.empty() && ball.spRender) {
    ball.spRender->color = ballColors[static_cast<size_t>(random.Range(0, static_cast<int>(ballColors.size())))];
  }
  ball.number = Rules::PickBallNumber(ballNumberConfig, s, ball.number, random);
}

// Puts out one coin or ball per pass and waits, a frame at a time, until its place is free before
// letting it fall. Without an object from the pool the routine ends.
engine::Routine GameController::CreateBalls() {
  while (gameState_ == GameState::Playing) {
    float x = ShootRandom().Range(leftPoint, rightPoint);
    if (ShootRandom().Value() <= coinFequency) {
      ItemController* coin = GetCoinItem();
      if (!coin) co_return;
      engine::Ref<ItemController> held(coin);
      coin->transform()->setPosition({x, yPos, 0});
      coin->fallingSpeed = currentBallFallingSpeed;
      // Activated before the wait, so that the pool does not hand out the same coin again in the
      // meantime.
      coin->gameObject()->SetActive(true);
      auto* circle = coin->GetComponent<engine::CircleCollider2D>();
      // The coin's own circle is off during the test, so that the overlap query cannot find the
      // coin itself; it goes on again before the fall.
      if (circle) circle->setEnabled(false);
      while (circle && PlaceTaken(coin->transform()->position(), circle->radius)) {
        co_await engine::NextFrame();
        // The coin may have been destroyed during the frame just waited, which would leave the raw
        // pointer dangling.
        if (!held) co_return;
        coin->transform()->setPosition({ShootRandom().Range(leftPoint, rightPoint), yPos, 0});
      }
      if (circle) circle->setEnabled(true);
      coin->MoveDown();
    } else {
      BallController* ball = GetBallControl();
      if (!ball) co_return;
      engine::Ref<BallController> held(ball);
      auto* circle = ball->GetComponent<engine::CircleCollider2D>();
      // Placed and sized before activation, so the ball does not appear where it was last used.
      DrawBall(*ball, x);
      ball->gameObject()->SetActive(true);
      if (circle) circle->setEnabled(false);
      while (circle && PlaceTaken(ball->transform()->position(), circle->radius)) {
        co_await engine::NextFrame();
        if (!held) co_return;
        DrawBall(*ball, ShootRandom().Range(leftPoint, rightPoint));
      }
      if (circle) circle->setEnabled(true);
      ball->MoveBall();
    }
    co_await engine::NextFrame();
  }
}

// Free pool members are passed over: they get the current speed when they are next put out.
void GameController::SetFallingSpeedOfAll(float speed) {
  for (auto& ball : listBallControl) {
    if (ball && ball->gameObject()->activeSelf()) ball->fallingSpeed = speed;
  }
  for (auto* pool : {&listCoin, &listHiddenGunsItem, &listBombItem, &listLaserItem, &listMissileItem}) {
    for (auto& item : *pool) {
      if (item && item->gameObject()->activeSelf()) item->fallingSpeed = speed;
    }
  }
}

engine::Routine GameController::IncreaseBallFallingSpeed() {
  // The count of steps starts afresh with the routine, to match the score that PlayingGame has
  // just set to 0.
  speedSteps_ = Rules::SpeedSteps(scoreToIncreaseBallFallingSpeed);
  while (gameState_ == GameState::Playing) {
    if (!(maxBallFallingSpeed > currentBallFallingSpeed)) {
      currentBallFallingSpeed = maxBallFallingSpeed;
      co_return;
    }
    const int owed = speedSteps_.Take(GameUser::User().score);
    if (owed > 0) {
      // A jump in score can owe several steps at once, and they stop at the limit: from 2, with a
      // factor of 0.5 and a limit of 3, three owed steps raise the speed twice, to 3.
      for (int i = 0; i < owed && maxBallFallingSpeed > currentBallFallingSpeed; ++i) {
        currentBallFallingSpeed += ballFallingSpeedIncreaseFactor;
      }
      SetFallingSpeedOfAll(currentBallFallingSpeed);
    }
    co_await engine::NextFrame();
  }
}

void GameController::LoadScene(std::string sceneName, float delay) {
  // The name is handed over by value so that the routine owns it; a reference could be gone by the
  // time the delay ends.
  StartRoutine(LoadingScene(std::move(sceneName), delay));
}

engine::Routine GameController::LoadingScene(std::string sceneName, float delay) {
  co_await engine::WaitForSeconds(delay);
  Zenmoor::Base::Sences::LoadScene(sceneName);
}

// Returns the first inactive member, or adds a new copy when all are in use, so the pool grows to
// the largest number in use at once. The result is inactive and stays free until the caller
// activates it: two calls without that in between return the same object. The result is null when
// there is no template or the copy fails.
template <class T>
T* GameController::FromPool(std::vector<engine::Ref<T>>& pool, const engine::GameObjectTemplate* original) {
  for (auto& member : pool) {
    if (T* m = member.get(); m && !m->gameObject()->activeSelf()) return m;
  }
  if (!original) return nullptr;
  engine::GameObject* obj = engine::Instantiate(original, Vector3{}, engine::Quaternion::identity());
  if (!obj) return nullptr;
  T* component = obj->GetComponent<T>();
  if (!component) {
    engine::Debug::LogError("template " + original->path() + " has no component for its pool");
    // The useless copy is removed; otherwise one more would be left in the scene at each call.
    engine::Destroy(obj);
    return nullptr;
  }
  pool.emplace_back(component);
  obj->SetActive(false);
  return component;
}

BallController* GameController::GetBallControl() { return FromPool(listBallControl, ballTemplate); }
BulletController* GameController::GetBulletControl() { return FromPool(listBulletControl, bulletTemplate); }
engine::ParticleSystem* GameController::GetBulletExplode() { return FromPool(listBulletExplode, bulletExplodeTemplate); }
engine::ParticleSystem* GameController::GetBallExplodeParticle() {
  return FromPool(listBallExplodeParticle, ballExplodeParticleTemplate);
}
ItemController* GameController::GetCoinItem() { return FromPool(listCoin, coinTemplate); }
ItemController* GameController::GetHiddenGunsItem() { return FromPool(listHiddenGunsItem, hiddenGunsItemTemplate); }
ItemController* GameController::GetMissileItem() { return FromPool(listMissileItem, missileItemTemplate); }
ItemController* GameController::GetBombItem() { return FromPool(listBombItem, bombItemTemplate); }
ItemController* GameController::GetLaserItem() { return FromPool(listLaserItem, laserItemTemplate); }

// Position, direction and speed are set before the bullet is activated and moved, since a pooled
// bullet still carries those of its last shot. The speed is read for each shot, so a raised level
// applies from the next bullet on. A shot without a bullet is not counted.
void GameController::FireBullet(Vector2 position, Vector2 movingDirection) {
  BulletController* bullet = GetBulletControl();
  if (!bullet) return;
  bullet->transform()->setPosition({position.x, position.y, 0});
  bullet->movingDirection = movingDirection;
  bullet->movingSpeed = DataController::GetBulletSpeed();
  bullet->gameObject()->SetActive(true);
  bullet->MoveBullet();
  ++bulletsFired_;
}

void GameController::PlayBulletExplore(Vector2 position, Vector2 lookdir, engine::Color tint) {
  StartRoutine(PlayBulletExploreParticle(position, lookdir, tint));
}

engine::Routine GameController::PlayBulletExploreParticle(Vector2 position, Vector2 lookDir, engine::Color tint) {
  engine::ParticleSystem* effect = GetBulletExplode();
  if (!effect) co_return;
  effect->startColor = tint;
  engine::Ref<engine::ParticleSystem> held(effect);
  effect->transform()->setPosition({position.x, position.y, 0});
  // Up along -lookDir: the spray goes back toward the shooter.
  const float angle = std::atan2(lookDir.x, -lookDir.y) * engine::kRad2Deg;
  // For a shot straight up, (0, 1), the angle is 180 degrees and the spray points down; for (1, 0)
  // it is 90 degrees and the spray points left.
  effect->transform()->setEulerAngles({0, 0, angle});
  effect->gameObject()->SetActive(true);
  effect->Play();
  // The effect goes back to the pool after one particle lifetime. It may be destroyed during the
  // wait, hence the test before it is switched off.
  co_await engine::WaitForSeconds(effect->startLifetime.constant());
  if (held) held->gameObject()->SetActive(false);
}

void GameController::PlayBallExplode(Vector2 position, engine::Color tint) {
  engine::ParticleSystem* effect = GetBallExplodeParticle();
  if (!effect) return;
  effect->startColor = tint;
  // Activated before the routine starts, so a second explosion in the same frame takes another
  // effect from the pool.
  effect->gameObject()->SetActive(true);
  effect->transform()->setPosition({position.x, position.y, 0});
  StartRoutine(PlayAndRelease(effect));
}

engine::Routine GameController::PlayAndRelease(engine::ParticleSystem* effect) {
  engine::Ref<engine::ParticleSystem> held(effect);
  effect->Play();
  co_await engine::WaitForSeconds(effect->startLifetime.constant());
  if (held) held->gameObject()->SetActive(false);
}

ItemController* GameController::ItemFor(Rules::Drop drop) {
  switch (drop) {
    case Rules::Drop::HiddenGuns: return GetHiddenGunsItem();
    case Rules::Drop::Missile: return GetMissileItem();
    case Rules::Drop::Bomb: return GetBombItem();
    case Rules::Drop::Laser: return GetLaserItem();
    case Rules::Drop::None: break;
  }
  // No drop gives null, which CreateBoostUp takes as nothing to put out.
  return nullptr;
}

void GameController::CreateBoostUp(Vector2 pos) {
  const Rules::Drop drop = Rules::RollDrop(ShootRandom(), hiddenGunsFrequency, boostUpFrequency);
  ItemController* item = ItemFor(drop);
  if (!item) return;
  item->transform()->setPosition({pos.x, pos.y, 0});
  // The item starts at the current speed; later rises reach it through SetFallingSpeedOfAll while
  // it is active.
  item->fallingSpeed = currentBallFallingSpeed;
  item->gameObject()->SetActive(true);
  item->MoveDown();
}

// Shared by the three projectiles, which differ in the object, the stock they read and the stock
// they spend. One of a kind can fly at a time, because an active projectile refuses another
// launch. The checks come before the spending, so a refused launch costs nothing: with a stock of
// 1 the first launch leaves 0 and the next is refused.
void GameController::Launch(engine::Ref<BoostUpController>& projectile, Vector2 pos, int (*count)(),
                            void (*spend)(int)) {
  BoostUpController* p = projectile.get();
  if (!p || p->gameObject()->activeSelf() || count() <= 0) return;
  spend(-1);
  p->transform()->setPosition({pos.x, pos.y, 0});
  p->gameObject()->SetActive(true);
  p->MoveUp();
}

void GameController::CreateMissile(Vector2 pos) {
  Launch(missileControl, pos, &ItemsManager::Missiles, &ItemsManager::AddMissile);
}
void GameController::CreateBomb(Vector2 pos) { Launch(bombControl, pos, &ItemsManager::Bombs, &ItemsManager::AddBomb); }
void GameController::CreateLaser(Vector2 pos) {
  Launch(laserControl, pos, &ItemsManager::Lasers, &ItemsManager::AddLaser);
}

}  // namespace Zenmoor::Game::Shoot
