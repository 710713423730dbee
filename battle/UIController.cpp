/*
 * Drives the battle scene's panels by switching their objects on and off, and fills the labels
 * from the shared GameUser record. Start picks the home panel or an immediate battle from the
 * static replay flag, which outlives a scene reload. Update then refreshes the labels whenever its
 * countdown runs out. The level buttons change the record first and redraw the selector from it
 * afterwards. Scene references are tested before use, so an unassigned label or panel is skipped.
 */
#include "battle/UIController.h"

#include "account/BattleGameUser.h"
#include "app/AppQuitController.h"
#include "app/RBCameraPinchZoom.h"
#include "app/Sences.h"
#include "battle/GameoverController.h"
#include "battle/GuideController.h"
#include "battle/PauseController.h"
#include "battle/BattleSetup.h"
#include "battle/UIControllerLinks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "util/Util.h"

namespace Zenmoor::Game::Battle {

engine::Ref<UIController> UIController::instance_;

namespace {

const engine::Vector3 kOutOfView{-100, -100, -100};

void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
  if (auto* o = obj.get()) o->SetActive(on);
}

// For a Ref to a GameObject both overloads match, and the non-template one wins. This one
// therefore serves component references and switches the object that owns the component.
template <class T>
void SetActive(const engine::Ref<T>& component, bool on) {
  if (auto* c = component.get()) c->gameObject()->SetActive(on);
}

void SetText(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
  if (auto* l = label.get()) l->setText(text);
}

bool IsChallenge() { return GameUser::User().model == GAME_MODEL::CHALLENGE; }

// A power button at 0 uses: its face greyed and faded.
void ShowSpent(const engine::Ref<engine::ui::Image>& face, bool spent) {
  if (auto* f = face.get()) f->setColor(spent ? engine::Color(0.55f, 0.55f, 0.55f, 0.7f) : engine::Color::white());
}

// The quit dialog (under the scene's "Canvas") while it is on screen.
// Asked every frame: the dialog keeps a handle on itself, so no search of the scene is needed.
bool QuitDialogOpen() { return Zenmoor::Base::AppQuitController::Showing(); }

}  // namespace

void ReloadActiveScene() { Util::Refresh(); }

void UIController::Awake() {
  // A controller already marked for destruction does not count as live, so the one from a freshly
  // loaded scene can take over before the old one's OnDestroy has run.
  if (UIController* live = instance_.get(); live && live != this && !live->destroyPending()) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void UIController::OnDestroy() {
  // By now a newer controller may have registered itself; only the current one may clear the
  // reference.
  if (instance_.get() == this) instance_.reset();
}

void UIController::Start() {
  UIControllerBase::Start();
  if (GameUser::replay) {
    // Cleared before the battle starts, so the flag serves a single reload and the next one opens
    // the home panel.
    GameUser::replay = false;
    OnRePlay();
  } else {
    ShowLoginUI();
  }
  // OnPause stops the clock, and OnHome and OnRePlayGame reload without restarting it, so a new
  // scene has to set normal speed itself.
  engine::Time::setTimeScale(1);
  CheckLoginOrRegister();
  PulseViruses();
  InitLevel();
}

void UIController::PulseViruses() {
  for (auto& virus : viruss) {
    engine::GameObject* obj = virus.get();
    if (!obj) continue;
    engine::Transform* t = obj->transform();
    // The starting shape is the mirror of the tween's target, so the endless yoyo swings between
    // wide and tall, half a second each way.
    t->setLocalScale({1.1f, 0.9f, 1});
    engine::Tweens::Scale(t, engine::Vector3{0.9f, 1.1f, 1}, 0.5f)
        .SetEase(engine::Ease::InOutQuad)
        .SetLoops(-1, engine::LoopType::Yoyo);
  }
}

void UIController::HoldBehindQuitDialog() {
  const bool open = QuitDialogOpen();
  // Acts only when the dialog opens or closes. Saving the speed on every frame would store the 0
  // set here and leave the battle frozen. If the dialog opens during the gale, 5 is saved, the
  // clock stops, and 5 comes back on closing.
  if (open && !heldForQuit_) {
    heldForQuit_ = true;
    heldTimeScale_ = engine::Time::timeScale();
    engine::Time::setTimeScale(0);
  } else if (!open && heldForQuit_) {
    heldForQuit_ = false;
    engine::Time::setTimeScale(heldTimeScale_);
  }
}

void UIController::Update() {
  HoldBehindQuitDialog();
  // The countdown starts at 0, so the first Update refreshes straight away. Battle starts set it
  // back to 1 to put the next refresh off.
  mDataRefreshLeftTime -= engine::Time::deltaTime();
  if (mDataRefreshLeftTime > 0) return;
  mDataRefreshLeftTime = 1;
  RefreshDisplay();
}

void UIController::RefreshDisplay() {
  GameUser& user = GameUser::User();
  SetText(score, std::to_string(user.score));
  SetText(level, std::to_string(user.cur_level));
  if (!user.honor || user.honor->empty()) SetText(honor_value, "");
  SetText(level_value, "级别：" + std::to_string(user.best_level));
  RefreshPowers();
}

void UIController::RefreshPowers() {
  // The challenge mode reads the wind count from the record's field and the classic mode from
  // GameUser::Wind(), so both the number and the greying depend on the mode set in the record.
  const int wind = IsChallenge() ? GameUser::User().wind : GameUser::Wind();
  const int backtrack = GameUser::Backtrack();
  SetText(wind_value, std::to_string(wind));
  SetText(backtrack_value, std::to_string(backtrack));
  ShowSpent(wind_power, wind <= 0);
  ShowSpent(backtrack_power, backtrack <= 0);
}

void UIController::CheckLoginOrRegister() {
  // The reply may arrive after this controller is gone, so the callback keeps a Ref and tests it
  // instead of capturing this.
  CheckLoginOrRegister(0, [ref = engine::Ref<UIController>(this)](GameUser*) {
    if (auto* self = ref.get()) self->InitLevel();
  });
}

void UIController::CheckLoginOrRegister(double hours, std::function<void(GameUser*)> callback) {
  // When no registration is due the callback is dropped without being called, so nothing essential
  // may depend on it.
  if (RegistrationDue(hours)) RegisterUser(0, std::move(callback));
  engine::Debug::Log(" --- GameUser 登陆 --- ");
}

void UIController::InitLevel() {
  LevelSelectorView view = LevelSelectorFor(GameUser::GetLevel(), GameUser::GetBestLevel());
  SetText(Level, view.text);
  SetActive(PreButton, view.preShown);
  SetActive(NextButton, view.nextShown);
}

void UIController::Next() {
  GameUser& user = GameUser::User();
  // No clamping here, unlike StepLevel: InitLevel hides the forward arrow once the best level is
  // reached.
  user.level += 1;
  user.cur_level = user.level;
  InitLevel();
}

void UIController::Pre() {
  GameUser& user = GameUser::User();
  user.level -= 1;
  user.cur_level = user.level;
  InitLevel();
}

void UIController::StepLevel(int step) {
  GameUser& user = GameUser::User();
  // With level 7 and best level 12, a step of 10 gives 12 and a step of -10 gives 1.
  user.level = SteppedLevel(GameUser::GetLevel(), GameUser::GetBestLevel(), step);
  user.cur_level = user.level;
  InitLevel();
}

void UIController::NextTen() { StepLevel(10); }

void UIController::PreTen() { StepLevel(-10); }

// Opens the profile dialog as a side effect when the name is missing or empty. On true the caller
// must give up its action; the player presses the button again after entering a name.
bool UIController::NeedsNickname() {
  const GameUser& user = GameUser::User();
  if (user.name && !user.name->empty()) return false;
  OpenProfileDialog();
  return true;
}

void UIController::OnPlayClassics() {
  if (NeedsNickname()) return;
  Zenmoor::Base::Sences::LoadScene(Zenmoor::Base::SceneNames::ShootingMain);
}

void UIController::OnPlayClassics2() {
  if (NeedsNickname()) return;
  StartMode({GAME_MODEL::CLASSICS, GameUser::GetLevel(), true});
  mDataRefreshLeftTime = 1;
}

void UIController::OnPlayChallenge() {
  if (NeedsNickname()) return;
  StartMode({GAME_MODEL::CHALLENGE, GameUser::GetLevel(), false});
  mDataRefreshLeftTime = 1;
}

void UIController::OnPlayGame() {
  StartBattle(GameUser::GetLevel());
  mDataRefreshLeftTime = 1;
}

void UIController::OnRePlay() {
  // The score lives in the shared record, not in this controller, so it is zeroed before the
  // battle begins.
  GameUser::User().score = 0;
  OnPlayGame();
}

void UIController::OnRePlayGame() {
  // Must be set before the reload, because the new scene's Start reads it.
  GameUser::replay = true;
  ReloadActiveScene();
}

void UIController::OnHome() {
  GameUser::replay = false;
  ReloadActiveScene();
}

void UIController::HideObjects() {
  SetActive(login, false);
  SetActive(main, false);
  SetActive(gameover_success, false);
  SetActive(gameover_failed, false);
  SetActive(pause, false);
  // The board is moved away rather than deactivated, so its active state is left as it was.
  if (auto* board = gameMain.get()) board->transform()->setPosition(kOutOfView);
  SetActive(scoreObj, false);
  SetActive(levelObj, false);
}

void UIController::ShowLoginUI() {
  HideObjects();
  SetActive(login, true);
}

void UIController::ShowMainUI() {
  if (GuideController::Play() <= 0) {
    // The first battle ever opens the guide; the board appears when the guide closes.
    GuideController::Instance();
    GuideController::SetPlay(GuideController::Play() + 1);
  } else {
    SetActive(gameMain, true);
  }
  // Has to come before the lines below, which switch the battle panel back on and return the board
  // to the origin. It does not undo the activation of gameMain above, since it only moves that
  // object.
  HideObjects();
  SetActive(main, true);
  bool challenge = IsChallenge();
  SetActive(scoreObj, !challenge);
  SetActive(levelObj, challenge);
  if (auto* board = gameMain.get()) board->transform()->setPosition({0, 0, 0});
}

void UIController::ShowGameoverUI() {
  SetActive(login, false);
  SetActive(main, true);
}

void UIController::OnPause() {
  engine::Time::setTimeScale(0);
  if (auto* p = pause.get()) p->Show();
}

void UIController::OnPauseClose() {
  engine::Time::setTimeScale(1);
  SetActive(pause, false);
}

void UIController::OnHelp() {
  GuideController::Instance();
  GuideController::SetPlay(GuideController::Play() + 1);
}

// Completes ShowMainUI for the first battle, where the board was put in place but not activated
// while the guide was open.
void UIController::OnGuideClose() { SetActive(gameMain, true); }

void UIController::OnFeedback() { OpenFeedbackDialog(); }

void UIController::OnRank(std::string _dappid) {
  if (_dappid.empty()) {
    const GameUser& user = GameUser::User();
    // An empty id selects a default: in the classic mode the record's subid is appended after an
    // underscore, with a missing subid adding nothing; otherwise the bare name is used.
    _dappid = user.model == GAME_MODEL::CLASSICS ? "Ostrel_" + user.subid.value_or("") : "Ostrel";
  }
  OpenRanking(_dappid);
}

void UIController::PlayMagic(engine::Vector3 pos) {
  engine::ParticleSystem* particle = magic_particle.get();
  if (!particle) return;
  particle->gameObject()->SetActive(true);
  particle->transform()->setPosition(pos);
  particle->Play();
}

void UIController::OnShowGameover(bool isSuccess) {
  if (!IsChallenge()) {
    // The classic mode always ends on the score panel.
    StopAllRoutines();
    // This ends all tweens, the virus pulses included. It runs before the panel is shown, as the
    // reverse order would also kill any tween the panel starts. The classic mode ignores
    // isSuccess.
    engine::Tweens::KillAll();
    if (auto* failed = gameover_failed.get()) failed->OnShowGameoverFailed();
    return;
  }
  if (isSuccess) {
    if (auto* success = gameover_success.get()) success->OnShowGameoverSuccess();
  } else if (auto* failed = gameover_failed.get()) {
    failed->OnShowGameoverFailed();
  }
}

void UIController::ResetCamera() {
  CameraPlacement placement = CameraPlacementFor(IsChallenge(), GameUser::User().cur_level);
  // In the classic mode place stays false and the camera is left untouched.
  if (!placement.place) return;
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  if (auto* zoom = camera->gameObject()->GetComponent<Zenmoor::Base::RBCameraPinchZoom>()) {
    // The limits are set before Refresh so that it works with the new values.
    zoom->minLimit = placement.minLimit;
    zoom->maxLimit = placement.maxLimit;
    zoom->Refresh();
  }
  camera->transform()->setPosition(placement.position);
}

}  // namespace Zenmoor::Game::Battle
