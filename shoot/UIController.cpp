/*
 * Drives the in-game display from two sides: Update polls the user record and boost counts every
 * frame, while a handler on GameStateChanged switches panels when play starts or ends. The handler
 * lives from OnEnable to OnDisable. At game over a delayed routine asks UIManager to open the
 * panel, so this screen does not open it itself. Button methods pass on to GameController, the
 * boost launcher or a delayed scene load.
 */
#include "shoot/UIController.h"

#include <string>

#include "account/ShootGameUser.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shoot/AudioManager.h"
#include "shoot/GameController.h"
#include "shoot/ItemsManager.h"
#include "shoot/ScreenActions.h"
#include "shoot/ScreenText.h"
#include "shoot/UIManager.h"
#include "util/Util.h"

namespace Zenmoor::Game::Shoot {

engine::Ref<UIController> UIController::instance_;

void UIController::Awake() {
  // The newcomer wins: it removes the older screen's whole object and takes its place.
  if (UIController* live = instance_.get(); live && live != this) engine::Destroy(live->gameObject());
  instance_ = this;
}

void UIController::OnDestroy() {
  // The older screen may end after the newer one has taken instance_, so only the current holder
  // clears it.
  if (instance_.get() == this) instance_.reset();
}

void UIController::OnEnable() {
  // The handler captures this, so it has to be removed before the screen goes away.
  stateHandler_ = GameController::GameStateChanged.Add([this](GameState s) { OnGameStateChanged(s); });
}

void UIController::OnDisable() {
  GameController::GameStateChanged.Remove(stateHandler_);
  // 0 is an id that ShootEvent's Remove ignores, so it marks that nothing is subscribed.
  stateHandler_ = 0;
}

void UIController::Start() {
  UIControllerBase::Start();
  // The first game of a run starts with a clean screen; later ones show the display at once.
  if (!GameController::isRestart) {
    SetActive(gameplayUI, false);
    SetActive(bestScoreTxt, false);
    SetActive(restartBtn, false);
  }
}

void UIController::OnGameStateChanged(GameState state) {
  if (state == GameState::Playing) {
    SetActive(gameplayUI, true);
    SetActive(gameOverUI, false);
  } else if (state == GameState::GameOver) {
    StartRoutine(Util::DelayCallback([this] { ShowGameOverUI(); }, kGameOverPanelDelay));
  }
}

namespace {

void ShowBoost(const engine::Ref<engine::ui::Text>& label, const engine::Ref<engine::ui::Button>& button, int count,
               std::optional<int64_t>& shown) {
  // shown starts empty, so the first frame writes even a count of 0 and disables the button. Later
  // frames touch label and button only on a change.
  if (shown == count) return;
  shown = count;
  if (engine::ui::Text* text = label.get()) text->setText(std::to_string(count));
  if (engine::ui::Button* b = button.get()) b->setInteractable(count > 0);
}

}  // namespace

void UIController::Update() {
  const GameUser& user = GameUser::User();
  ShowNumber(bestScoreTxt, user.best_score, shownBest_, "Best: ");
  ShowNumber(coinsTxt, user.coin, shownCoins_);
  ShowBoost(missileTxt, missileBtn, ItemsManager::Missiles(), shownMissiles_);
  ShowBoost(bombTxt, bombBtn, ItemsManager::Bombs(), shownBombs_);
  ShowBoost(laserTxt, laserBtn, ItemsManager::Lasers(), shownLasers_);
}

void UIController::PlayBtn() {
  SetActive(playBtn, false);
  SetActive(gameOverUI, false);
  SetActive(gameplayUI, true);
  // The panels are switched first, so the display is already up when the game starts; without a
  // controller only the panels change.
  if (GameController* game = GameController::Instance()) game->PlayingGame();
}

void UIController::RestartBtn(float delay) {
  LoadSceneAfter(*this, engine::SceneManager::GetActiveScene().name, delay);
}

void UIController::SkipBtn() {
  if (GameController* game = GameController::Instance()) game->GameOver();
}

void UIController::UpgradeBtn() { LoadSceneAfter(*this, GameUser::SENCEUPGARDE, kSceneSwitchDelay); }
void UIController::CharacterBtn() { LoadSceneAfter(*this, GameUser::SENCECHARACTER, kSceneSwitchDelay); }
void UIController::MissileBtn() { LaunchBoost(BoostUpType::MISSILE); }
void UIController::BombBtn() { LaunchBoost(BoostUpType::BOMB); }
void UIController::LaserBtn() { LaunchBoost(BoostUpType::LASER); }
void UIController::PlayButtonSound() { AudioManager::Play(&AudioManager::button); }

void UIController::ShowGameOverUI() {
  if (UIManager* screen = UIManager::instance()) screen->ShowGameoverUI();
}

engine::Vector2 UIController::GetCoinImgWorldPos() const {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return {};
  // The distance from the camera to the plane z = 0: a camera at z -10 gives 10.
  const float depth = -camera->transform()->position().z;
  engine::Vector3 screen{camera->pixelWidth() / 2.0f, static_cast<float>(camera->pixelHeight()), depth};
  if (const engine::ui::RectTransform* icon = coinImgTrans.get()) {
    const auto corners = icon->GetWorldCorners();
    // Averaging corners 0 and 2 gives the icon's middle: (100, 200) and (140, 240) make (120,
    // 220). The corners are used as screen pixels.
    screen.x = (corners[0].x + corners[2].x) / 2;
    screen.y = (corners[0].y + corners[2].y) / 2;
  }
  const engine::Vector3 world = camera->ScreenToWorldPoint(screen);
  return {world.x, world.y};
}

void UIController::StartReward(float delay, int coins) { StartRoutine(RewardingCoins(delay, coins)); }

engine::Routine UIController::RewardingCoins(float delay, int /*coins*/) { co_await engine::WaitForSeconds(delay); }

}  // namespace Zenmoor::Game::Shoot
