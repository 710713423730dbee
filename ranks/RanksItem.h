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
class GameObject;
class Sprite;
}  // namespace engine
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
  engine::Ref<engine::GameObject> mineMark;  // shown on the player's own row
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
  // The text as it fits `width` on one line at the size and style: whole, or cut at a character
  // and ended with "…".
  static std::string FitWidth(const std::string& text, int fontSize, bool bold, float width);
  // The largest size up to `fontSize` at which the text fits `width` on one line (a score is
  // never cut); at least `minSize`.
  static int FitFontSize(const std::string& text, int fontSize, bool bold, float width, int minSize);
  // The width of the text on one line: the sum of its glyph advances.
  static float TextWidth(const std::string& text, int fontSize, bool bold);

 private:
  int scoreFontSize_ = 0;  // the score label's size in the template
};

}  // namespace Zenmoor::Game::Ranks
