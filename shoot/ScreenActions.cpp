/*
 * Carries out button actions that several screens share, on whichever game, player and audio
 * instances are live. Scene switches go through the game controller or, failing that, a routine of
 * the calling behaviour. The toggles change the user record and save it before any audio is
 * touched.
 */
#include "shoot/ScreenActions.h"

#include "account/ShootGameUser.h"
#include "app/Sences.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Log.h"
#include "shoot/AudioManager.h"
#include "shoot/GameController.h"
#include "shoot/PlayerController.h"

namespace Zenmoor::Game::Shoot {

namespace {

// The name is taken by value so that the routine owns it across the wait; a reference could
// outlive the caller's string.
engine::Routine LoadingScene(std::string sceneName, float delay) {
  co_await engine::WaitForSeconds(delay);
  Zenmoor::Base::Sences::LoadScene(sceneName);
}

}  // namespace

void LoadSceneAfter(engine::Behaviour& host, std::string sceneName, float delay) {
  if (GameController* game = GameController::Instance()) {
    game->LoadScene(std::move(sceneName), delay);
  } else {
    host.StartRoutine(LoadingScene(std::move(sceneName), delay));
  }
}

void LaunchBoost(BoostUpType type) {
  GameController* game = GameController::Instance();
  PlayerController* player = PlayerController::Instance();
  // The position comes from the player and the launch from the game, so both must exist.
  if (!game || !player) return;
  const engine::Vector3 p = player->transform()->position();
  switch (type) {
    case BoostUpType::MISSILE: game->CreateMissile({p.x, p.y}); break;
    case BoostUpType::BOMB: game->CreateBomb({p.x, p.y}); break;
    case BoostUpType::LASER: game->CreateLaser({p.x, p.y}); break;
  }
}

void ToggleMusic(const engine::AudioClipPtr& music) {
  GameUser& user = GameUser::User();
  // Any value of 0 or less turns to 1, so -1 and 0 both switch on, and 1 goes to 0.
  user.music = user.music <= 0 ? 1 : 0;
  GameUser::UpdateData();
  AudioManager* audio = AudioManager::Instance();
  // The choice is already saved here, so it holds even without an audio manager.
  if (!audio) return;
  if (user.music > 0) {
    if (music) audio->PlayMusic(AudioManager::Sound{music, 0}, true);
  } else {
    audio->StopMusic();
  }
}

void ToggleSound() {
  GameUser& user = GameUser::User();
  user.sound = user.sound <= 0 ? 1 : 0;
  GameUser::UpdateData();
}

void LogSwitches() {
  const GameUser& user = GameUser::User();
  engine::Debug::Log("  user.music = " + std::to_string(user.music) + " ,user.Sound = " + std::to_string(user.sound) +
                     " ");
}

}  // namespace Zenmoor::Game::Shoot
