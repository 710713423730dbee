// What the battle screens ask of the rest of the game, in one place: the record's storage, its
// registration and the game-over submission, the battle itself, the sounds, and the dialogs and the
// ranking panel opened from the home panel.
#pragma once

#include <functional>
#include <string>

namespace Zenmoor::Game::Battle {

class GameUser;

// Whether the record is due to register again: saved more than `hours` hours ago, or at a time
// after now (the check both games share).
bool RegistrationDue(double hours);
// Registers the record with the server (action 0: an ordinary check-in); the callback gets the
// merged record, or null when the exchange failed.
void RegisterUser(int action, std::function<void(GameUser*)> callback);
// Saves the shared record.
void SaveUser();
// The end-of-battle bookkeeping (play count, new best, action), then the game-over record sent
// when the battle set a new best (fire and forget).
void RecordBattleEnd();
void SetMusic(int on);
void SetSound(int on);
void PlaySuccessSound();
void OpenProfileDialog();
void OpenFeedbackDialog();
void OpenRanking(const std::string& rankId);

// The ranking panel and the dialogs live in libraries linked above this one: the scene data that
// builds the battle scene sets these openers.
struct ScreenOpeners {
  std::function<void(const std::string& rankId)> ranking;
  std::function<void()> profile;
  std::function<void()> feedback;
};
ScreenOpeners& Openers();

}  // namespace Zenmoor::Game::Battle
