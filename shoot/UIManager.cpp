/*
 * Runs the shooter's main screen: it starts a game by itself shortly after loading, switches the
 * panels and keeps the score labels current. Start resets the time scale and score before it
 * schedules OnPlay, which counts the play, brings the field into view and hands over to
 * GameController. UIController comes back through ShowGameoverUI once a game has ended. Pausing
 * works through the global time scale, so each OnPause needs its OnPauseClose.
 */
#include "shoot/UIManager.h"

#include "account/Constant.h"
#include "account/RegistrationCheck.h"
#include "account/ShootGameUser.h"
#include "app/Sences.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "ranks/RanksControl.h"
#include "shoot/ExchangeController.h"
#include "shoot/GameController.h"
#include "shoot/GameoverController.h"
#include "shoot/PauseController.h"
#include "shoot/ScreenActions.h"
#include "shoot/ScreenText.h"
#include "util/Util.h"

namespace Zenmoor::Game::Shoot {

engine::Ref<UIManager> UIManager::instance_;

namespace {
const engine::Vector3 kOutOfView{-100, -100, -100};
}

void UIManager::Awake() {
  // The screen already live wins and the newcomer removes itself, unless the old one is already
  // marked for destruction; then the newcomer must take over, or no screen would be left.
  if (UIManager* live = instance_.get(); live && live != this && !live->destroyPending()) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void UIManager::OnDestroy() {
  // A refused duplicate never held instance_, so its end leaves the live screen registered.
  if (instance_.get() == this) instance_.reset();
}

void UIManager::Start() {
  UIControllerBase::Start();
  engine::Time::setTimeScale(1);  // a pause left over from the scene before
  // OnPlay clears the score again, but until its delay has passed Update would show the last
  // game's score.
  GameUser::User().score = 0;
  StartRoutine(Util::DelayCallback([this] { OnPlay(); }, kAutoStartDelay));
  CheckLoginOrRegister();
}

void UIManager::Update() {
  const GameUser& user = GameUser::User();
  ShowNumber(score, user.score, shownScore_);
  ShowNumber(bestScore, user.best_score, shownBest_);
}

void UIManager::CheckLoginOrRegister() { CheckLoginOrRegister(kRegisterAfterHours, [](GameUser*) {}); }

void UIManager::CheckLoginOrRegister(double hours, std::function<void(GameUser*)> callback) {
  // When registration is not due the callback is dropped uncalled, so a caller can't wait on it.
  if (Zenmoor::Data::RegistrationDue(GameUser::User().update_time, DateTime::Now(), hours)) {
    GameUser::Register(std::move(callback));
  }
  engine::Debug::Log(" --- GameUser 登陆 --- ");
}

void UIManager::HideObjects() {
  SetActive(login, false);
  SetActive(main, false);
  SetActive(gameover, false);
  SetActive(pause, false);
  // The field is moved out of view and not deactivated, so hiding it does not switch its objects
  // off. ShowMainUI has to move it back.
  if (engine::GameObject* field = gameMain.get()) field->transform()->setPosition(kOutOfView);
}

void UIManager::ShowMainUI() {
  HideObjects();
  SetActive(main, true);
  if (engine::GameObject* field = gameMain.get()) field->transform()->setPosition({0, 0, 0});
}

void UIManager::ShowLoginUI() {
  HideObjects();
  SetActive(login, true);
}

// Does not go through HideObjects, so the field stays where it is behind the panel.
void UIManager::ShowGameoverUI() {
  SetActive(login, false);
  SetActive(main, true);
  if (GameoverController* panel = gameover.get()) panel->OnShowGameover();
}

void UIManager::OnShowGameover() { ShowGameoverUI(); }

void UIManager::OnPause() {
  engine::Time::setTimeScale(0);
  if (PauseController* panel = pause.get()) panel->Show();
}

void UIManager::OnPauseClose() {
  engine::Time::setTimeScale(1);
  if (PauseController* panel = pause.get()) panel->Hide();
}

void UIManager::OnExchange() {
  if (ExchangeController* panel = exchange.get()) panel->Show();
}

void UIManager::OnPlay() {
  GameUser& user = GameUser::User();
  // Score and play count are set before PlayingGame, so whatever reacts to the start sees a score
  // of 0 and the new count.
  user.score = 0;
  user.play += 1;
  ShowMainUI();
  if (GameController* game = GameController::Instance()) game->PlayingGame();
}

void UIManager::OnRePlay() {
  // The flag is static, so it outlives this screen; it is set before the refresh so that it is in
  // place by then.
  GameUser::replay = true;
  Util::Refresh();
}

void UIManager::OnHome() { Zenmoor::Base::Sences::LoadScene(GameUser::SENCEHOME); }

void UIManager::RestartBtn(float delay) { LoadSceneAfter(*this, engine::SceneManager::GetActiveScene().name, delay); }

void UIManager::OnUpgrade() { LoadSceneAfter(*this, GameUser::SENCEUPGARDE, kSceneSwitchDelay); }

void UIManager::OnCharacter() { LoadSceneAfter(*this, GameUser::SENCECHARACTER, kSceneSwitchDelay); }

void UIManager::OnRank() {
  // Without a ranks panel the button does nothing.
  if (auto* panel = Zenmoor::Game::Ranks::RanksControl::Get()) {
    panel->Show(GameUser::DAPPID, true, Constant::IndieQueryRanking());
  }
}

void UIManager::OnMissile() { LaunchBoost(BoostUpType::MISSILE); }
void UIManager::OnBomb() { LaunchBoost(BoostUpType::BOMB); }
void UIManager::OnLaser() { LaunchBoost(BoostUpType::LASER); }

}  // namespace Zenmoor::Game::Shoot
