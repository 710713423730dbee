/*
 * Closes a finished battle in the user record and presents the result on a panel. A victory first
 * raises the level and records the end, then shows the texts and runs the banner animation, which
 * hides the buttons until it is over. A defeat is recorded in the classics mode alone and has no
 * animation. The buttons then set the level to play and restart through the UI controller or a
 * scene reload.
 */
#include "battle/GameoverController.h"

#include "account/BattleGameUser.h"
#include "battle/BattleRoom.h"
#include "battle/UIController.h"
#include "battle/UIControllerLinks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Zenmoor::Game::Battle {

engine::Ref<GameoverController> GameoverController::instance_;

namespace {

void ShowText(const engine::Ref<engine::ui::Text>& label, const std::string& text) {
  if (auto* l = label.get()) l->setText(text);
}

std::string LevelText(int level) { return "级别：" + std::to_string(level); }

void EffectUnderCamera(const char* path) {
  engine::Camera* camera = engine::Camera::main();
  if (!camera) return;
  // Parented to the camera, the effect keeps its place in view, 17 units along the camera's local
  // z axis.
  engine::GameObject* effect = engine::Instantiate(engine::Resources::Load(path), camera->transform());
  if (effect) effect->transform()->setLocalPosition({0, 0, 17});
}

}  // namespace

// The victory and the defeat panel are two instances side by side: a panel never removes itself
// because the other one came to life first. `instance` is the first live one.
void GameoverController::Awake() {
  if (GameoverController* live = instance_.get(); live && live != this && !live->destroyPending()) return;
  instance_ = this;
}

void GameoverController::OnDestroy() {
  if (instance_.get() == this) instance_.reset();
}

void GameoverController::ShowMedal() {
  if (auto* m = medal.get()) m->SetActive(GameUser::User().action > 0);
}

void GameoverController::ShowFinalCount() {
  // The counts come from the room's live board, so the panel must be filled before that board is
  // rebuilt. Without a room the label keeps its text.
  BattleRoom* room = BattleRoom::instance();
  if (!room) return;
  ShowText(count, CellCountText(room->model.count(0), room->model.count(1)));
}

void GameoverController::OnShowGameoverSuccess() {
  RecordVictory();
  ShowVictory();
}

// Separate from ShowVictory because a wind win is recorded at once, while its panel waits for the
// storm to end. Calling it twice for one win would raise the level twice.
void GameoverController::RecordVictory() {
  // Raised before RecordBattleEnd so that its single write of the record includes the new level.
  GameUser::User().level += 1;
  RecordBattleEnd();
}

void GameoverController::ShowVictory() {
  gameObject()->SetActive(true);
  engine::Debug::Log("OnShowGameover...");
  Display();
  // Shows the level just won, not the next one: with level and cur_level both 5 before the win,
  // level is now 6 and the panel still says 5.
  ShowText(score, LevelText(GameUser::User().cur_level));
  ShowMedal();
  ShowFinalCount();
}

void GameoverController::OnShowGameoverFailed() {
  gameObject()->SetActive(true);
  engine::Debug::Log("OnShowGameover...");
  ShowFinalCount();
  GameUser& user = GameUser::User();
  if (user.model == GAME_MODEL::CLASSICS) {
    // The books are closed before the score and best score are read for display.
    RecordBattleEnd();
    ShowMedal();
    ShowText(score, "SCORE：" + std::to_string(user.score));
    ShowText(best, "BEST：" + std::to_string(user.best_score));
  } else {
    // A lost challenge battle is neither counted nor submitted.
    ShowText(score, LevelText(user.cur_level));
  }
}

// The banner waits one second, jumps to 20 times its size, shrinks to normal in half a second and
// rests for another second, so the completion step comes after about 2.5 seconds. Without a banner
// only the sound plays and the content stays as it was, so its buttons are not left hidden.
void GameoverController::Display() {
  PlaySuccessSound();
  engine::ui::Image* banner = pass.get();
  if (!banner) return;
  if (auto* c = content.get()) c->SetActive(false);
  engine::Transform* t = banner->transform();
  // The callbacks can outlive the panel, so they hold this reference and check it before touching
  // the panel.
  engine::Ref<GameoverController> self(this);
  auto seq = engine::Tweens::NewSequence();
  seq.AppendInterval(1)
      .AppendCallback([t] { t->setLocalScale({20, 20, 20}); })
      .Append(engine::Tweens::Scale(t, engine::Vector3{1, 1, 1}, 0.5f).OnComplete([t, self] {
        // The shake is started on its own and not appended, so it runs during the sequence's
        // one-second rest without lengthening it.
        engine::Tweens::ShakeScale(t, 0.5f, {0.3f, -0.3f, 0}, 10, 0, true);
        if (auto* s = self.get()) s->PlayDust();
      }))
      .AppendInterval(1)
      .OnComplete([self] {
        GameoverController* s = self.get();
        if (!s) return;
        s->PlayParticle();
        if (auto* p = s->pass.get()) p->gameObject()->SetActive(false);
        engine::Debug::Log("Display() PlayParticle()");
        s->StartRoutine(s->SlowMotionThenButtons());
      });
  seq.SetTarget(static_cast<engine::Object*>(this));
}

engine::Routine GameoverController::SlowMotionThenButtons() {
  co_await engine::WaitForSeconds(0.5f);
  engine::Time::setTimeScale(0.1f);
  co_await engine::WaitForSeconds(0.1f);
  // The time scale is global, so it must return to 1 here or the game would go on at a tenth of
  // its speed.
  engine::Time::setTimeScale(1);
  co_await engine::WaitForSeconds(1);
  if (auto* c = content.get()) c->SetActive(true);
}

void GameoverController::PlayDust() { EffectUnderCamera(kDustTemplate); }

void GameoverController::PlayParticle() { EffectUnderCamera(kSuccessTemplate); }

void GameoverController::OnClose() { gameObject()->SetActive(false); }

void GameoverController::OnNext() {
  GameUser& user = GameUser::User();
  // Moves on to the level that RecordVictory has already raised, such as from 5 to 6.
  user.cur_level = user.level;
  if (auto* ui = UIController::instance()) {
    ui->OnRePlayGame();
  } else {
    GameUser::replay = true;
    ReloadActiveScene();
  }
}

void GameoverController::OnReplay() {
  GameUser& user = GameUser::User();
  // Takes the record back to the replayed level. After winning 5, level goes from 6 to 5, so
  // winning it again leads to 6 and not 7.
  user.level = user.cur_level;
  SaveUser();
  gameObject()->SetActive(false);
  GameUser::replay = true;
  ReloadActiveScene();
}

void GameoverController::OnHome() { ReloadActiveScene(); }

}  // namespace Zenmoor::Game::Battle
