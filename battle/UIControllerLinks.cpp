/*
 * Passes the battle screens' requests on to the code that serves them: registration and saving to
 * GameUser, sounds to the audio controller if there is one, and dialogs and ranking to the
 * function slots held by Openers(). An unset slot produces an error in the log.
 */
#include "battle/UIControllerLinks.h"

#include "account/BattleGameOver.h"
#include "account/BattleGameUser.h"
#include "account/RegistrationCheck.h"
#include "battle/AudioController.h"
#include "engine/core/Log.h"
#include "util/DateTime.h"

namespace Zenmoor::Game::Battle {

namespace {

// A part of the game that this build does not carry yet: said once in the error log, never faked.
void Unavailable(const char* what) { engine::Debug::LogError(std::string(what) + " is not available in this build"); }

}  // namespace

bool RegistrationDue(double hours) {
  return Zenmoor::Data::RegistrationDue(GameUser::User().update_time, DateTime::Now(), hours);
}

void RegisterUser(int action, std::function<void(GameUser*)> callback) {
  GameUser::Register(std::move(callback), action);
}

void SaveUser() { GameUser::UpdateData(); }

void RecordBattleEnd() {
  // Must precede the submission, which depends on whether this battle set a new best.
  GameUser::User().GameOverUpdate();
  GameOver::SendGameOver([](auto&&...) {}, 0);  // fire and forget: nothing local changes
}

void SetMusic(int on) {
  if (AudioController* audio = AudioController::instance()) audio->SetMusic(static_cast<float>(on));
}

void SetSound(int on) {
  if (AudioController* audio = AudioController::instance()) audio->SetSound(static_cast<float>(on));
}

void PlaySuccessSound() {
  if (AudioController* audio = AudioController::instance()) audio->PlaySuccess();
}

void OpenProfileDialog() {
  // Calling an empty std::function throws std::bad_function_call, so the slot is tested first.
  if (Openers().profile) {
    Openers().profile();
  } else {
    Unavailable("the profile dialog");
  }
}

ScreenOpeners& Openers() {
  // Built on the first call, so slots can be set at any point of start-up; all callers share this
  // one object.
  static ScreenOpeners openers;
  return openers;
}

void OpenFeedbackDialog() {
  if (Openers().feedback) {
    Openers().feedback();
  } else {
    Unavailable("the feedback dialog");
  }
}

void OpenRanking(const std::string& rankId) {
  if (Openers().ranking) {
    Openers().ranking(rankId);
  } else {
    Unavailable("the ranking panel");
  }
}

}  // namespace Zenmoor::Game::Battle
