// UIController: the shooter's in-game screen. It shows the heads-up display while a game is played
// (coins, boost counts, best score), carries the coin icon that collected coins fly to, opens the
// game-over panel 0.5 s after a game ends, and has a second set of play, restart, skip, upgrade,
// character and boost buttons. The newest in-game screen is the live one.
#pragma once

#include <optional>

#include "app/UIControllerBase.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "shoot/ShootTypes.h"

namespace engine {
class GameObject;
}
namespace engine::ui {
class Button;
class RectTransform;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Shoot {

class UIController : public Zenmoor::Base::UIControllerBase {
 public:
  static constexpr float kGameOverPanelDelay = 0.5f;
  static constexpr float kSceneSwitchDelay = 0.5f;

  engine::Ref<engine::GameObject> gameplayUI;  // the heads-up display
  engine::Ref<engine::ui::Text> coinsTxt, missileTxt, bombTxt, laserTxt;
  engine::Ref<engine::GameObject> gameOverUI;
  engine::Ref<engine::ui::Text> bestScoreTxt;
  engine::Ref<engine::GameObject> gameName;  // not used
  engine::Ref<engine::GameObject> playBtn, restartBtn;
  engine::Ref<engine::ui::RectTransform> coinImgTrans;
  // The boost buttons: not interactable (and shown so) while their count is 0. May be absent.
  engine::Ref<engine::ui::Button> missileBtn, bombBtn, laserBtn;

  static UIController* Instance() { return instance_.get(); }

  void Awake() override;
  void OnEnable() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  void PlayBtn();
  void RestartBtn(float delay);
  void SkipBtn();
  void UpgradeBtn();
  void CharacterBtn();
  void MissileBtn();
  void BombBtn();
  void LaserBtn();
  void PlayButtonSound();
  void UpdateMuteButtons() {}
  void ShowGameOverUI();

  // The coin icon's place in the world: its screen position through the main camera, on the plane
  // the camera looks at (z 0). The centre of the view's top edge without an icon or camera.
  engine::Vector2 GetCoinImgWorldPos() const;

  // Waits `delay` seconds and ends; the coins are not paid (no flow of the game asks for them).
  void StartReward(float delay, int coins);
  engine::Routine RewardingCoins(float delay, int coins);

 private:
  void OnGameStateChanged(GameState state);
  static engine::Ref<UIController> instance_;
  int stateHandler_ = 0;
  std::optional<int64_t> shownCoins_, shownBest_, shownMissiles_, shownBombs_, shownLasers_;
};

}  // namespace Zenmoor::Game::Shoot
