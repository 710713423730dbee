/*
 * Checks how a label's text is measured and shortened to a width. Expected widths are summed from
 * the font's own glyph advances, so the tests hold for whichever font is installed.
 */
#include "util/ExtendText.h"

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Text.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace ET = Zenmoor::Game::Base::ExtendText;

class ExtendTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto* obj = engine::GameObject::Create("Label");
    obj->AddComponent<engine::ui::RectTransform>();
    label = obj->AddComponent<engine::ui::Text>();
    label->fontSize = 30;
    // A zero advance means no glyphs can be measured; all widths would be 0, so the test is
    // skipped.
    if (engine::Text::GlyphAdvance(U'A', 30) == 0) GTEST_SKIP() << "no font";
  }
  int Adv(char32_t c) const { return engine::Text::GlyphAdvance(c, label->fontSize, false); }
  engine::Engine engine;
  engine::ui::Text* label = nullptr;
};

TEST_F(ExtendTextTest, MeasuresByGlyphAdvances) {
  label->setText("AB中");
  EXPECT_EQ(ET::GetTextLeng(label), Adv(U'A') + Adv(U'B') + Adv(U'中'));
  EXPECT_EQ(ET::GetTextLeng(label, "..."), 3 * Adv(U'.'));
  label->fontStyle = engine::ui::FontStyle::Bold;
  // Adv measures the regular style, so the bold width is asked for directly.
  EXPECT_EQ(ET::GetTextLeng(label, "W"), engine::Text::GlyphAdvance(U'W', 30, true));
}

TEST_F(ExtendTextTest, EllipsisKeepsTheLongestPrefixThatFits) {
  label->setText("排行榜第一名玩家");
  int full = ET::GetTextLeng(label);
  ET::StringEllipsis(label, full, "...");
  EXPECT_EQ(label->text(), "排行榜第一名玩家");  // fits: unchanged

  int han = Adv(U'排');
  int dots = 3 * Adv(U'.');
  // Exactly three characters and the dots fit here; one pixel less, below, costs a whole
  // character.
  ET::StringEllipsis(label, 3 * han + dots, "...");
  EXPECT_EQ(label->text(), "排行榜...");

  label->setText("排行榜第一名玩家");
  ET::StringEllipsis(label, 3 * han + dots - 1, "...");
  EXPECT_EQ(label->text(), "排行...");

  label->setText("排行榜第一名玩家");
  ET::StringEllipsis(label, 2 * han, "");  // no suffix: just cut
  EXPECT_EQ(label->text(), "排行");
}
