// UIManager: the shooter's main screen. It starts the game 0.5 s after the scene opens, registers the
// player's record again when it was last saved more than 48 hours ago (or at a time after now), shows
// the score, and carries the handlers of the pause, exchange, replay, home, upgrade, character,
// ranking and boost buttons. Every way back into the game reloads the scene.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "app/UIControllerBase.h"
#include "engine/core/Object.h"
#include "shoot/ShootTypes.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Text;
}

namespace Zenmoor::Game::Shoot {

class GameUser;
class GameoverController;
class PauseController;
class ExchangeController;

class UIManager : public Zenmoor::Base::UIControllerBase {
 public:
  static constexpr double kRegisterAfterHours = 48;
  static constexpr float kAutoStartDelay = 0.5f;
  static constexpr float kSceneSwitchDelay = 0.5f;

  engine::Ref<engine::ui::Text> score, bestScore;           // may be absent
  engine::Ref<engine::GameObject> login, main, gameMain;    // may be absent; gameMain is the play field
  engine::Ref<GameoverController> gameover;
  engine::Ref<PauseController> pause;
  engine::Ref<ExchangeController> exchange;
  GameState state = GameState::Prepare;                     // not used

  static UIManager* instance() { return instance_.get(); }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void ShowLoginUI();
  void HideObjects();
  void ShowMainUI();
  void ShowGameoverUI();
  void OnShowGameover();

  void OnPause();
  void OnPauseClose();
  void OnExchange();
  void OnPlay();
  void OnRePlay();
  void OnHome();
  void RestartBtn(float delay);
  void OnUpgrade();
  void OnCharacter();
  void OnRank();
  void OnMissile();
  void OnBomb();
  void OnLaser();

  void CheckLoginOrRegister();
  void CheckLoginOrRegister(double hours, std::function<void(GameUser*)> callback);

 private:
  static engine::Ref<UIManager> instance_;
  std::optional<int64_t> shownScore_, shownBest_;
};

}  // namespace Zenmoor::Game::Shoot
