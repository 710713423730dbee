// Bases of the game-over records: GameOverBase for the shooter (scores), GameOverPassBase for the
// battle game (levels).
#pragma once

#include <optional>
#include <string>

#include "engine/json/Json.h"

class GameOverBase {
 public:
  GameOverBase();
  virtual ~GameOverBase() = default;

  std::optional<std::string> ucode;
  int error = 0;
  std::optional<std::string> reason;
  std::optional<std::string> uid;
  std::optional<std::string> mobile;
  std::optional<std::string> acode;
  std::optional<std::string> dappid;
  int action = 0;
  int type = 0;
  int play = 0;
  int score = 0;
  int best_score = 0;
  int pre_best_score = 0;
  std::optional<std::string> data;
  std::optional<std::string> sign;
  std::optional<std::string> device;
  std::optional<std::string> ver;
  std::optional<std::string> ch;
  std::optional<std::string> ver_code;
};

class GameOverPassBase {
 public:
  GameOverPassBase();
  virtual ~GameOverPassBase() = default;

  std::optional<std::string> ucode;
  int error = 0;
  std::optional<std::string> reason;
  std::optional<std::string> uid;
  std::optional<std::string> mobile;
  std::optional<std::string> acode;
  std::optional<std::string> dappid;
  int action = 0;
  int play = 0;
  std::optional<std::string> sign;
  std::optional<std::string> device;
  int level = 0;
  int best_level = 0;
  int pre_best_level = 0;
  int pre_total_completed = 0;
  int total_completed = 0;
  int total = 0;
  bool completed = false;
  std::optional<std::string> data;
  std::optional<std::string> ver;
  std::optional<std::string> ch;
  std::optional<std::string> ver_code;
};

template <>
const engine::json::Schema<GameOverBase>& engine::json::SchemaOf<GameOverBase>();
template <>
const engine::json::Schema<GameOverPassBase>& engine::json::SchemaOf<GameOverPassBase>();
