/*
 * Drives the pause panel: its switches change the user record, apply the setting, save it and
 * redraw the marks, while its exits restore normal time before play resumes or the scene reloads.
 */
#include "battle/PauseController.h"

#include "account/BattleGameUser.h"
#include "battle/UIController.h"
#include "battle/UIControllerLinks.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Zenmoor::Game::Battle {

void PauseController::Start() { display(); }

void PauseController::display() {
  const GameUser& user = GameUser::User();
  // The mark means "off", so it shows for zero and below.
  if (auto* m = musicClose.get()) m->SetActive(user.music <= 0);
  if (auto* s = soundClose.get()) s->SetActive(user.sound <= 0);
  engine::Debug::Log("  user.music = " + std::to_string(user.music) + " ,user.Sound = " + std::to_string(user.sound) +
                     " ");
}

// Refreshes the marks as well, which onClickShow does not.
void PauseController::Show() {
  gameObject()->SetActive(true);
  display();
}

void PauseController::Hide() { gameObject()->SetActive(false); }
void PauseController::onClickShow() { gameObject()->SetActive(true); }
void PauseController::onClickClose() { gameObject()->SetActive(false); }
void PauseController::onClickContinuePlay() { gameObject()->SetActive(false); }

void PauseController::OnContinue() {
  // The time scale outlasts the panel, so hiding the panel alone would not restore normal speed.
  engine::Time::setTimeScale(1);
  gameObject()->SetActive(false);
}

void PauseController::OnReplay() {
  engine::Time::setTimeScale(1);
  GameUser::replay = true;
  ReloadActiveScene();
}

void PauseController::OnHome() {
  engine::Time::setTimeScale(1);
  // Cleared explicitly, since the static flag may still be set from an earlier replay.
  GameUser::replay = false;
  ReloadActiveScene();
}

void PauseController::OnClickMusic() {
  GameUser& user = GameUser::User();
  // Any value at or below zero turns to 1 and any positive one to 0, so the record ends up with a
  // plain 0 or 1.
  user.music = user.music <= 0 ? 1 : 0;
  SetMusic(user.music);
  SaveUser();
  display();
}

void PauseController::OnClickSound() {
  GameUser& user = GameUser::User();
  user.sound = user.sound <= 0 ? 1 : 0;
  SetSound(user.sound);
  SaveUser();
  display();
}

}  // namespace Zenmoor::Game::Battle
