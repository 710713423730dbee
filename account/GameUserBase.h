// Base of the shooting game's user record: the identity, the sound switches and the score progress
// that the server keeps for a score game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "account/RecordIdentity.h"

class GameUserBase : public GameIdentityFields {
 public:
  GameUserBase();
  virtual ~GameUserBase() = default;

  std::int64_t id = 0;
  int error = 0;
  std::optional<std::string> reason;
  std::optional<std::string> dappid;
  int sound = 0;
  int music = 0;
  int action = 0;
  int play = 0;
  std::optional<std::string> data;
  int score = 0;
  int best_score = 0;
  int pre_best_score = 0;
  std::optional<std::string> sign;
};
