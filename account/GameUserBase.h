// Base of the shooting game's user record: the identity, the sound switches and the score progress
// that the server keeps for a score game.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class GameUserBase {
 public:
  GameUserBase();
  virtual ~GameUserBase() = default;

  std::int64_t id = 0;
  std::optional<std::string> ucode;
  int error = 0;
  std::optional<std::string> reason;
  std::optional<std::string> uid;
  std::optional<std::string> mobile;
  std::optional<std::string> acode;
  std::optional<std::string> dappid;
  int sound = 0;
  int music = 0;
  int action = 0;
  int play = 0;
  std::optional<std::string> device;
  std::optional<std::string> data;
  int score = 0;
  int best_score = 0;
  int pre_best_score = 0;
  std::optional<std::string> sign;
  std::optional<std::string> ver;
  std::optional<std::string> ch;
  std::optional<std::string> ver_code;
};
