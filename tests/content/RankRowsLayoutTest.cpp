// The ranking panel's rows as the game builds them: long names and long scores on one line, the
// player's own row set apart, and what the panel says without rows.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/ranks/RanksTemplates.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ranks/RanksControl.h"
#include "ranks/RanksItem.h"

namespace {

using namespace Zenmoor::Game::Ranks;

class RankRowsLayout : public ::testing::Test {
 protected:
  // The canvas and the row templates are made before the panel is asked for, so both are in place
  // when it is built.
  void SetUp() override {
    engine::ui::Canvas::Create("Canvas");
    content::ranks::RegisterRanksTemplates();
    panel_ = RanksControl::Get();
    ASSERT_NE(panel_, nullptr);
    engine_.Step(1 / 60.f);
  }
  // Rows are found by name, the template's name with "-" and the index. Inactive objects are
  // skipped, so a row put aside for reuse is not mistaken for a shown one; null means no such row
  // is on screen.
  RanksItem* Row(int index) {
    const std::string name = std::string(RanksControl::kRowTemplate) + "-" + std::to_string(index);
    for (const auto& obj : engine_.objects()) {
      if (obj->activeInHierarchy() && obj->name() == name) return obj->GetComponent<RanksItem>();
    }
    return nullptr;
  }
  // The width is measured with the label's current size and weight, so a score that was shrunk is
  // judged at its smaller size.
  static bool FitsOneLine(const engine::ui::Text& label) {
    const bool bold = label.fontStyle == engine::ui::FontStyle::Bold;
    return RanksItem::TextWidth(label.text(), label.fontSize, bold) <= label.rectTransform()->rect().width;
  }

  engine::Engine engine_{engine::EngineOptions{.headless = true}};
  RanksControl* panel_ = nullptr;
};

TEST_F(RankRowsLayout, LongNamesAndNineDigitScoresKeepToOneLine) {
  const std::string longName = "超级无敌病毒终结者VeryLongNicknameIndeed";
  const int count = panel_->dataSource.SetRows(
      {RankData{"u1", 987654321, longName, 0}, RankData{"me", 123456789, std::nullopt, 0},
       RankData{"u3", 12345678901234.0, "Mo", 0}, RankData{"u4", 7, "小明", 0}},
      "me");
  panel_->refresh(count);
  engine_.RunFrames(2);
  // In row order: a long name that must be cut, the player's own row without a name, a score of 14
  // digits that must shrink, and a short row that needs neither.
  struct Want {
    bool cut, mine;
    int fontSize;  // 0: smaller than the template's
  } want[] = {{true, false, 46}, {false, true, 46}, {false, false, 0}, {false, false, 46}};
  for (int i = 0; i < count; ++i) {
    RanksItem* row = Row(i);
    ASSERT_NE(row, nullptr) << i;
    const std::string name = row->userName->text();
    // A cut name ends in the ellipsis character, so this tells a shortened name from a whole one.
    EXPECT_EQ(name.ends_with("\u2026"), want[i].cut) << i << " " << name;
    EXPECT_TRUE(FitsOneLine(*row->userName)) << i << " " << name;
    // In this mode the label does not wrap by itself, so the text has to be made to fit
    // beforehand.
    EXPECT_EQ(row->userName->horizontalOverflow, engine::ui::HorizontalWrapMode::Overflow);
    EXPECT_TRUE(FitsOneLine(*row->score)) << i << " " << row->score->text();
    if (want[i].fontSize) {
      EXPECT_EQ(row->score->fontSize, want[i].fontSize) << i;
    } else {
      EXPECT_LT(row->score->fontSize, 46) << i;
    }
    EXPECT_EQ(row->mineMark->activeSelf(), want[i].mine) << i;
  }
  if (const char* dir = std::getenv("ZM_SHOT_DIR")) {  // a picture for a person to look at
    std::string error;
    EXPECT_TRUE(engine::WriteScreenshot(std::string(dir) + "/rank-rows.png", &error)) << error;
  }
  // The 9 counts bytes: the first three Chinese characters take three bytes each in UTF-8, so the
  // comparison ends between characters.
  EXPECT_EQ(Row(0)->userName->text().substr(0, 9), longName.substr(0, 9)) << "cut at its end";
  EXPECT_EQ(Row(3)->userName->text(), "小明");

  // A recycled row takes the look of the row it now shows.
  const int again = panel_->dataSource.SetRows({RankData{"u4", 7, "小明", 0}}, "me");
  panel_->refresh(again);
  engine_.RunFrames(2);
  EXPECT_FALSE(Row(0)->mineMark->activeSelf());
  EXPECT_EQ(Row(0)->score->fontSize, 46);
}

TEST_F(RankRowsLayout, NoRowsAndNoServerSayDifferentThings) {
  panel_->refresh(0);
  EXPECT_EQ(panel_->emptyText->text(), RanksControl::kNoRows);
  // An empty ranking is a count of 0, a missing answer is the special value kNoReply. It must
  // change the message but not reach the list as a count, which stays at 0 items.
  panel_->refresh(RanksListViewDataSource::kNoReply);
  EXPECT_EQ(panel_->emptyText->text(), RanksControl::kNoServer);
  EXPECT_TRUE(panel_->emptyText->gameObject()->activeSelf());
  EXPECT_EQ(panel_->listView->itemCount(), 0);
}

}  // namespace
