// One row view of the ranking panel: the place (a medal for places 1 to 3, else the number), the
// name and the score with thousands separators.
#pragma once

#include <optional>
#include <string>

#include "ranks/RankData.h"

namespace Zenmoor::Game::Ranks {

class RanksItem {
 public:
  // The texts a row shows. `medal` tells whether the medal image replaces the number.
  struct Texts {
    bool medal = false;
    std::string nmuber;
    std::string userName;
    std::string score;
  };
  static Texts TextsFor(const RankData& row, int index);

  // The nickname without the prefix "111111_", or the id when there is no nickname.
  static std::string DisplayName(const RankData& row);
  // A whole number with "," between groups of three digits; halves round away from zero.
  static std::string FormatScore(double score);
};

}  // namespace Zenmoor::Game::Ranks
