// The heart of the shooter: the game's state machine and its event, the spawning of balls and
// coins on a line just above the screen, the falling speed that rises with the score, the pools
// every ball, bullet, item and effect is taken from, the three boost projectiles and their
// launches, and a delayed scene switch for the screens.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "shoot/ShootEvent.h"
#include "shoot/ShootRules.h"
#include "shoot/ShootTypes.h"

namespace engine {
class GameObjectTemplate;
class ParticleSystem;
}  // namespace engine

namespace Zenmoor::Game::Shoot {

class BallController;
class BulletController;
class ItemController;
class BoostUpController;

class GameController : public engine::Behaviour {
 public:
  // Tuning, as constructed; the scene's data overrides them.
  float minBallScale = 0.3f;
  float originalBallFallingSpeed = 1.5f;
  float maxBallFallingSpeed = 15;
  float ballFallingSpeedIncreaseFactor = 1;
  int scoreToIncreaseBallFallingSpeed = 500;
  float ballExplodeScaleUpFactor = 3;
  float ballExplodeScaleUpTime = 0.5f;
  float missileMovingSpeed = 30;
  float bombMovingSpeed = 5;
  float laserMovingSpeed = 25;
  float doubleGunsTime = 10;
  float tripleGunsTime = 5;
  float reviveCountDownTime = 4;
  float coinFequency = 0.1f;
  float hiddenGunsFrequency = 0.1f;
  float boostUpFrequency = 0;
  std::vector<BallNumberConfig> ballNumberConfig;
  std::vector<engine::Color> ballColors;

  // Templates (scene data).
  const engine::GameObjectTemplate* ballTemplate = nullptr;
  const engine::GameObjectTemplate* bulletTemplate = nullptr;
  const engine::GameObjectTemplate* bulletExplodeTemplate = nullptr;
  const engine::GameObjectTemplate* ballExplodeParticleTemplate = nullptr;
  const engine::GameObjectTemplate* coinTemplate = nullptr;
  const engine::GameObjectTemplate* missileItemTemplate = nullptr;
  const engine::GameObjectTemplate* bombItemTemplate = nullptr;
  const engine::GameObjectTemplate* laserItemTemplate = nullptr;
  const engine::GameObjectTemplate* hiddenGunsItemTemplate = nullptr;
  const engine::GameObjectTemplate* missileTemplate = nullptr;
  const engine::GameObjectTemplate* bombTemplate = nullptr;
  const engine::GameObjectTemplate* laserTemplate = nullptr;

  // Run time.
  bool IsRevive = false;
  std::vector<engine::Ref<BallController>> listBallControl;
  std::vector<engine::Ref<BulletController>> listBulletControl;
  std::vector<engine::Ref<engine::ParticleSystem>> listBulletExplode;
  std::vector<engine::Ref<engine::ParticleSystem>> listBallExplodeParticle;
  std::vector<engine::Ref<ItemController>> listCoin, listHiddenGunsItem, listBombItem, listLaserItem, listMissileItem;
  engine::Ref<BoostUpController> missileControl, bombControl, laserControl;
  float leftPoint = 0, rightPoint = 0, yPos = 0;
  float currentBallFallingSpeed = 0;

  static GameController* Instance() { return instance_.get(); }
  static inline ShootEvent<GameState> GameStateChanged;
  // Set by the first game over of the run and never cleared: later scene loads play at once.
  static inline bool isRestart = false;

  GameState gameState() const { return gameState_; }
  // Raises GameStateChanged only when the state changes.
  void SetGameState(GameState state);

  void PrepareGame();
  void PlayingGame();
  void GameOver();
  void Revive();
  void SetContinueGame();

  engine::Routine CreateBalls();
  engine::Routine IncreaseBallFallingSpeed();
  void LoadScene(std::string sceneName, float delay);

  BallController* GetBallControl();
  BulletController* GetBulletControl();
  engine::ParticleSystem* GetBulletExplode();
  engine::ParticleSystem* GetBallExplodeParticle();
  ItemController* GetCoinItem();
  ItemController* GetHiddenGunsItem();
  ItemController* GetMissileItem();
  ItemController* GetBombItem();
  ItemController* GetLaserItem();

  void FireBullet(engine::Vector2 position, engine::Vector2 movingDirection);
  // The tint colours the effect (the ball's colour); white leaves the template's own.
  void PlayBulletExplore(engine::Vector2 position, engine::Vector2 lookdir, engine::Color tint = engine::Color::white());
  void PlayBallExplode(engine::Vector2 position, engine::Color tint = engine::Color::white());

  void CreateBoostUp(engine::Vector2 pos);
  void CreateMissile(engine::Vector2 pos);
  void CreateBomb(engine::Vector2 pos);
  void CreateLaser(engine::Vector2 pos);

  // Bullets launched in this scene so far (the player's and the bomb's).
  uint64_t bulletsFired() const { return bulletsFired_; }
  // Whether the spawning and speed routines run now.
  bool spawning() const { return createBallsCR_.running(); }
  bool speeding() const { return speedCR_.running(); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  template <class T>
  T* FromPool(std::vector<engine::Ref<T>>& pool, const engine::GameObjectTemplate* original);
  ItemController* ItemFor(Rules::Drop drop);
  void Launch(engine::Ref<BoostUpController>& projectile, engine::Vector2 pos, int (*count)(), void (*spend)(int));
  // Whether a circle of `radius` at `position` overlaps a collider on the layer "Plane".
  bool PlaceTaken(engine::Vector3 position, float radius) const;
  void DrawBall(BallController& ball, float x);
  engine::Routine PlayBulletExploreParticle(engine::Vector2 position, engine::Vector2 lookDir, engine::Color tint);
  engine::Routine PlayAndRelease(engine::ParticleSystem* effect);
  engine::Routine LoadingScene(std::string sceneName, float delay);
  void SetFallingSpeedOfAll(float speed);

  static engine::Ref<GameController> instance_;
  GameState gameState_ = GameState::GameOver;
  engine::RoutineHandle createBallsCR_, speedCR_;
  Rules::SpeedSteps speedSteps_{500};
  uint32_t planeMask_ = 0;
  uint64_t bulletsFired_ = 0;
};

}  // namespace Zenmoor::Game::Shoot
