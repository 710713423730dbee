/*
 * Fills and submits the result when the game-over panel opens. OnShowGameover updates the record
 * first, because the submission and the labels after it use the updated values. Awake and
 * OnDestroy keep one registered panel.
 */
#include "shoot/GameoverController.h"

#include <string>

#include "account/ShootGameOver.h"
#include "account/ShootGameUser.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Text.h"
#include "shoot/ScreenText.h"
#include "util/Util.h"

namespace Zenmoor::Game::Shoot {

engine::Ref<GameoverController> GameoverController::instance_;

void GameoverController::Awake() {
  // A registered panel already marked for destruction does not count, so its successor can take
  // over.
  if (GameoverController* live = instance_.get(); live && live != this && !live->destroyPending()) {
    engine::Destroy(gameObject());
    return;
  }
  instance_ = this;
}

void GameoverController::OnDestroy() {
  // A destroyed duplicate must not clear the survivor's registration.
  if (instance_.get() == this) instance_.reset();
}

void GameoverController::OnShowGameover() {
  engine::Debug::Log("OnShowGameover...");
  gameObject()->SetActive(true);
  GameUser& user = GameUser::User();
  user.GameOverUpdate();
  GameOver::SendGameOver([](GameOver*) {}, 0);  // fire and forget: only a new best is sent
  if (auto* b = best.get()) b->setText(std::to_string(user.best_score));
  if (auto* s = score.get()) s->setText(std::to_string(user.score));
  SetActive(medal, user.action > 0);
}

void GameoverController::onClose() { Util::Refresh(); }

}  // namespace Zenmoor::Game::Shoot
