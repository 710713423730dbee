/*
 * Checks how ranking rows are prepared for display. The data source takes the raw rows and the
 * player's own code, marks and renames the player's row and shortens long ids; it also hands out
 * rows and medal pictures by index, with null for an index it has nothing for. The item then turns
 * one row and its index, counted from 0, into the texts on screen.
 */
#include <gtest/gtest.h>

#include "engine/render/Sprite.h"
#include "ranks/RanksItem.h"
#include "ranks/RanksListViewDataSource.h"

using namespace Zenmoor::Game::Ranks;

namespace {

RankData Row(std::optional<std::string> uid, double score, std::optional<std::string> name = std::nullopt) {
  return RankData{std::move(uid), score, std::move(name), 0};
}

}  // namespace

TEST(RanksRows, NamesThePlayersRowAndShortensLongIds) {
  RanksListViewDataSource source;
  // If this row stayed, the count would be 6 and the player's row would not be at index 0.
  source.mList.push_back(Row("stale", 1));  // rows of an earlier ranking never stay
  const int count = source.SetRows({Row("me-code", 10), Row("12345678901234", 9), Row("123456789012345", 8),
                                    Row("玩家玩家玩家玩家玩家玩家玩家玩", 7), Row(std::nullopt, 6)},
                                   "me-code");
  ASSERT_EQ(count, 5);
  EXPECT_EQ(source.mList[0].uid, "我");
  for (int i = 0; i < 5; ++i) EXPECT_EQ(source.mList[i].mine, i == 0) << i;
  EXPECT_EQ(source.mList[1].uid, "12345678901234");      // 14 characters: whole
  EXPECT_EQ(source.mList[2].uid, "1234567890123...");    // 15: 13 and "..."
  EXPECT_EQ(source.mList[3].uid, "玩家玩家玩家玩家玩家玩家玩...");  // counted in characters, not bytes
  // A missing id stays missing and does not turn into an empty string.
  EXPECT_FALSE(source.mList[4].uid.has_value());
}

TEST(RanksRows, AnEmptyUserCodeIsNobodysRow) {
  RanksListViewDataSource source;
  // The first row's id equals the empty code, and still it must not be renamed to "我".
  source.SetRows({Row("", 3), Row("abc", 2)}, "");
  EXPECT_EQ(source.mList[0].uid, "");
  EXPECT_EQ(source.mList[1].uid, "abc");
}

TEST(RanksRows, RowsAndMedalsByIndex) {
  RanksListViewDataSource source;
  source.SetRows({Row("a", 3), Row("b", 2)}, "x");
  EXPECT_EQ(source.GetMessageByIndex(1)->uid, "b");
  // One past the end; together with -1 this covers both sides of the valid range 0 to 1.
  EXPECT_EQ(source.GetMessageByIndex(2), nullptr);
  EXPECT_EQ(source.GetMessageByIndex(-1), nullptr);

  auto medal = [] { return engine::Sprite::Create(nullptr, {0, 0, 4, 4}); };
  source.spriteMedal = {medal(), medal()};
  EXPECT_EQ(source.GetMedal(0), nullptr);  // two pictures are not enough
  // With the third picture the places 0 to 2 have a medal; place 3 still has none.
  source.spriteMedal.push_back(medal());
  EXPECT_EQ(source.GetMedal(2), source.spriteMedal[2]);
  EXPECT_EQ(source.GetMedal(3), nullptr);
}

TEST(RanksItemTexts, PlacesNamesAndScores) {
  struct Case {
    RankData row;
    int index;
    bool medal;
    const char* number;
    const char* name;
    const char* score;
  };
  // Places 0 to 2 show a medal and no number, later ones index + 1. A name is shown from after the
  // "111111_" prefix; a missing or empty one falls back to the id, and without either the text is
  // empty. Halves round away from zero: 2.5 gives 3 and -1234.5 gives -1,235, where rounding to
  // even would give 2 and -1,234.
  const Case cases[] = {
      {Row("我", 1234567), 0, true, "", "我", "1,234,567"},
      {Row("我", 5, "Mei"), 2, true, "", "Mei", "5"},
      {Row("u1", 999, "111111_小明"), 3, false, "4", "小明", "999"},
      {Row("u2", 1000, ""), 9, false, "10", "u2", "1,000"},
      {Row(std::nullopt, 2.5), 4, false, "5", "", "3"},
      {Row("u3", -1234.5), 5, false, "6", "u3", "-1,235"},
      {Row("u4", 0), 6, false, "7", "u4", "0"},
  };
  for (const Case& c : cases) {
    RanksItem::Texts t = RanksItem::TextsFor(c.row, c.index);
    EXPECT_EQ(t.medal, c.medal) << c.index;
    EXPECT_EQ(t.nmuber, c.number) << c.index;
    EXPECT_EQ(t.userName, c.name) << c.index;
    EXPECT_EQ(t.score, c.score) << c.index;
  }
}
