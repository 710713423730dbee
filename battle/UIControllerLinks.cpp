#include "battle/UIControllerLinks.h"

#include "account/BattleGameUser.h"
#include "engine/core/Log.h"
#include "util/DateTime.h"

namespace Zenmoor::Game::Battle {

namespace {

// A part of the game that this build does not carry yet: said once in the error log, never faked.
void Unavailable(const char* what) { engine::Debug::LogError(std::string(what) + " is not available in this build"); }

}  // namespace

double HoursSinceLastSave() { return (DateTime::Now() - GameUser::User().update_time).TotalHours(); }

void RegisterUser(int action, std::function<void(GameUser*)> callback) {
  GameUser::Register(std::move(callback), action);
}

void SaveUser() { GameUser::UpdateData(); }

void EndOfBattleBookkeeping() { GameUser::User().GameOverUpdate(); }

void SubmitGameOver() { Unavailable("the game-over submission"); }

void StartBattle() { Unavailable("the battle controller"); }

void SetMusic(int) { Unavailable("the battle music"); }

void SetSound(int) { Unavailable("the battle sounds"); }

void PlaySuccessSound() { Unavailable("the success sound"); }

void OpenProfileDialog() { Unavailable("the profile dialog"); }

void OpenFeedbackDialog() { Unavailable("the feedback dialog"); }

void OpenRanking(const std::string&) { Unavailable("the ranking panel"); }

}  // namespace Zenmoor::Game::Battle
