// RanksItem: one row view of the ranking panel: the place (a medal for places 1 to 3, else the
// number), the name and the score with thousands separators.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/ui/ListView.h"
#include "ranks/RankData.h"

namespace engine {
class Sprite;
}
namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Ranks {

class RanksItem : public engine::ui::ListViewItem {
 public:
  engine::Ref<engine::ui::Text> userName;
  engine::Ref<engine::ui::Text> score;
  engine::Ref<engine::ui::Text> nmuber;
  engine::Ref<engine::ui::Image> logo;
  int index = 0;
  RankData data;

  // Fills the row for place `index` + 1; `medal` is the picture for places 1 to 3 (may be null).
  void Bind(const RankData& row, std::shared_ptr<engine::Sprite> medal);
  void onClickBuy();
  void onClickExchange();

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
