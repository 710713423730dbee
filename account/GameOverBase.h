// Bases of the game-over records: GameOverBase for the shooter (scores), GameOverPassBase for the
// battle game (levels).
#pragma once

#include <optional>
#include <string>

#include "account/RecordIdentity.h"
#include "engine/json/Json.h"

// Identity fields are filled by the constructor; the rest start at zero or unset, and stay so
// until the game or a reply sets them.
class GameOverBase : public GameIdentityFields {
 public:
  GameOverBase();
  virtual ~GameOverBase() = default;

  int error = 0;
  // An optional keeps a text that was never set apart from an empty one.
  std::optional<std::string> reason;
  std::optional<std::string> dappid;
  int action = 0;
  int type = 0;
  int play = 0;
  int score = 0;
  int best_score = 0;
  int pre_best_score = 0;
  std::optional<std::string> data;
  std::optional<std::string> sign;
};

// Shares no base with GameOverBase beyond the identity, so a field common to both must be changed
// in both.
class GameOverPassBase : public GameIdentityFields {
 public:
  GameOverPassBase();
  virtual ~GameOverPassBase() = default;

  int error = 0;
  std::optional<std::string> reason;
  std::optional<std::string> dappid;
  int action = 0;
  int play = 0;
  std::optional<std::string> sign;
  int level = 0;
  int best_level = 0;
  int pre_best_level = 0;
  int pre_total_completed = 0;
  int total_completed = 0;
  int total = 0;
  bool completed = false;
  std::optional<std::string> data;
};

// Declared here because a specialization must be visible before its first use in each source file
// that needs it.
template <>
const engine::json::Schema<GameOverBase>& engine::json::SchemaOf<GameOverBase>();
template <>
const engine::json::Schema<GameOverPassBase>& engine::json::SchemaOf<GameOverPassBase>();
