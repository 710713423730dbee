// UIController: the battle scene's screen controller. It switches between the home panel ("login",
// with the mode buttons and the level selector), the in-battle panel, the pause panel, the two
// game-over panels and the guide; starts battles in either mode; refreshes the heads-up display
// once a second; and carries the handlers of every button of the scene. A new battle, a replay and
// the way home each reload the scene; GameUser::replay tells the reloaded scene to start at once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/UIControllerBase.h"
#include "battle/UIControllerMath.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class GameObject;
class ParticleSystem;
}  // namespace engine
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Battle {

class GameUser;
class GameoverController;
class PauseController;

class UIController : public Zenmoor::Base::UIControllerBase {
 public:
  static UIController* instance() { return instance_.get(); }

  engine::Ref<engine::ui::Text> score, level;
  engine::Ref<engine::ui::Text> honor_value, level_value;
  engine::Ref<engine::ui::Text> lead_score;  // not used
  engine::Ref<engine::GameObject> scoreObj, levelObj;
  engine::Ref<engine::GameObject> login, main, gameMain;
  engine::Ref<GameoverController> gameover_success, gameover_failed;
  engine::Ref<PauseController> pause;
  engine::Ref<engine::ParticleSystem> magic_particle;
  engine::Ref<engine::ui::Text> Level;
  engine::Ref<engine::GameObject> NextButton, PreButton;
  engine::Ref<engine::GameObject> ShootButton, WindButton;  // not used by the code
  std::vector<engine::Ref<engine::GameObject>> viruss;       // decorative viruses of the home panel
  engine::Ref<engine::ui::Text> wind_value, backtrack_value;
  // The two power buttons' faces, greyed while their counters are at 0 (still pressable: the press
  // says why nothing happens).
  engine::Ref<engine::ui::Image> wind_power, backtrack_power;
  float mDataRefreshLeftTime = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Level selector.
  void InitLevel();
  void Next();
  void Pre();
  // Ten levels at a time, within 1 and the best level reached.
  void NextTen();
  void PreTen();

  // Mode buttons and battle starts.
  void OnPlayClassics();   // the shooter (needs a nickname)
  void OnPlayClassics2();  // the board game's classic mode with the wind
  void OnPlayChallenge();
  void OnPlayGame();
  void OnRePlay();
  void OnRePlayGame();
  void OnHome();

  // Panels.
  void OnPause();
  void OnPauseClose();
  void OnRank(std::string _dappid = "");
  void OnHelp();
  void OnGuideClose();
  void OnFeedback();
  void ShowLoginUI();
  void ShowMainUI();
  void ShowGameoverUI();
  void HideObjects();
  void PlayMagic(engine::Vector3 pos);
  void OnShowGameover(bool isSuccess);
  void ResetCamera();

  // Registers the record with the server when it was last saved more than `hours` ago; the reply
  // (or nothing) goes to `callback`. Without arguments: 0 hours, and the selector is refreshed.
  void CheckLoginOrRegister();
  void CheckLoginOrRegister(double hours, std::function<void(GameUser*)> callback);

  // The powers (defined with them, beside the battle room).
  void OnWind();
  void OnReturn();

  // The heads-up display's refresh, run once a second by Update.
  void RefreshDisplay();
  // The powers' counters and how their buttons look, at once.
  void RefreshPowers();

 private:
  static engine::Ref<UIController> instance_;
  bool NeedsNickname();
  void PulseViruses();
  void StepLevel(int step);
  // The challenge wind: the gale, the viruses blown away, then the victory panel.
  engine::Routine WindVictory();
  // The battle holds still while the quit dialog is open and goes on at its own speed after it.
  void HoldBehindQuitDialog();
  bool heldForQuit_ = false;
  float heldTimeScale_ = 1;
};

// Reloads the active scene by its build index (a fresh battle scene for every battle).
void ReloadActiveScene();

}  // namespace Zenmoor::Game::Battle
