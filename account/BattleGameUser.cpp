#include "account/BattleGameUser.h"

#include "engine/store/Prefs.h"

namespace Zenmoor::Game::Battle {
namespace {

constexpr const char* kWindKey = "_V_Wind";
constexpr const char* kBacktrackKey = "_V_Backtrack";

std::unique_ptr<GameUser>& shared() {
  static std::unique_ptr<GameUser> user;
  return user;
}

}  // namespace

GameUser::GameUser() {
  sound = 1;
  music = 1;
  wind = 3;
  update_time = DateTime::Now().AddDays(-100);
  create_time = DateTime::MinValue();
}

GameUser& GameUser::User() {
  auto& user = shared();
  if (!user) user = std::make_unique<GameUser>();
  return *user;
}

void GameUser::SetUser(std::unique_ptr<GameUser> user) {
  if (user) shared() = std::move(user);
}

int GameUser::GetLevel() {
  GameUser& user = User();
  if (user.level <= 0) user.level = 1;
  return user.level;
}

int GameUser::GetBestLevel() {
  GameUser& user = User();
  if (user.best_level <= 0) user.best_level = 1;
  return user.best_level;
}

int GameUser::Wind() { return engine::Prefs::GetInt(kWindKey, 3); }
void GameUser::Wind(int value) {
  engine::Prefs::SetInt(kWindKey, value);
  engine::Prefs::Save();
}

int GameUser::Backtrack() { return engine::Prefs::GetInt(kBacktrackKey, 3); }
void GameUser::Backtrack(int value) {
  engine::Prefs::SetInt(kBacktrackKey, value);
  engine::Prefs::Save();
}

}  // namespace Zenmoor::Game::Battle
