// Base of the battle game's user record: the identity, the sound switches and the level progress
// that the server keeps for a level game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "account/RecordIdentity.h"

class GameUserPassBase : public GameIdentityFields {
 public:
  GameUserPassBase();
  virtual ~GameUserPassBase() = default;

  std::int64_t id = 0;
  int error = 0;
  std::optional<std::string> reason;
  std::optional<std::string> dappid;
  int sound = 0;
  int music = 0;
  int action = 0;
  int play = 0;
  std::optional<std::string> data;
  int level = 0;
  int best_level = 0;
  int pre_best_level = 0;
  int pre_total_completed = 0;
  int total_completed = 0;
  int total = 0;
  bool completed = false;
  std::optional<std::string> sign;
};
