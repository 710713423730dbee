/*
 * Shows the music and sound switches as the user record has them. A click changes the record
 * through the shared toggles and then calls display, which reads it back, so the marks follow the
 * record and no switch state is held here.
 */
#include "shoot/PauseController.h"

#include "account/ShootGameUser.h"
#include "engine/core/GameObject.h"
#include "shoot/ScreenActions.h"
#include "shoot/ScreenText.h"

namespace Zenmoor::Game::Shoot {

void PauseController::Start() { display(); }

void PauseController::display() {
  const GameUser& user = GameUser::User();
  // A mark means "off", so it shows for 0 and for negative values.
  SetActive(musicClose, user.music <= 0);
  SetActive(soundClose, user.sound <= 0);
  LogSwitches();
}

void PauseController::Show() {
  gameObject()->SetActive(true);
  display();
}

void PauseController::Hide() { gameObject()->SetActive(false); }
void PauseController::onClickShow() { gameObject()->SetActive(true); }
void PauseController::onClickClose() { gameObject()->SetActive(false); }
void PauseController::onClickContinuePlay() { gameObject()->SetActive(false); }

void PauseController::onClickMusic() {
  ToggleMusic(music);
  display();
}

void PauseController::onClickSound() {
  ToggleSound();
  display();
}

}  // namespace Zenmoor::Game::Shoot
