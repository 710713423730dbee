/*
 * Measures a label's text by adding up glyph advances and cuts it to a width. StringEllipsis
 * measures first, takes the suffix's width off the budget and lets StripLength find the prefix. A
 * null label measures 0, strips to an empty string and is otherwise left alone.
 */
#include "util/ExtendText.h"

#include "engine/render/Text.h"
#include "engine/ui/Text.h"

namespace Zenmoor::Game::Base::ExtendText {

namespace {
int Advance(const engine::ui::Text* text, char32_t c) {
  return engine::Text::GlyphAdvance(c, text->fontSize, text->fontStyle == engine::ui::FontStyle::Bold);
}
}  // namespace

int GetTextLeng(const engine::ui::Text* text, std::string_view str) {
  if (!text) return 0;
  std::string_view measured = str.empty() ? std::string_view(text->text()) : str;
  int width = 0;
  for (char32_t c : engine::ui::DecodeUtf8(engine::ui::SanitizeUtf8(measured))) width += Advance(text, c);
  return width;
}

std::string StripLength(const engine::ui::Text* text, int width) {
  if (!text) return {};
  std::u32string kept;
  int total = 0;
  for (char32_t c : engine::ui::DecodeUtf8(text->text())) {
    total += Advance(text, c);
    // The character that crosses the width is left out: advances of 4, 4 and 4 in a width of 10
    // keep two.
    if (total > width) break;
    kept += c;
  }
  return engine::ui::EncodeUtf8(kept);
}

void StringEllipsis(engine::ui::Text* text, int maxWidth, std::string_view suffix) {
  if (!text || GetTextLeng(text) <= maxWidth) return;
  // An empty suffix takes no room (measuring "" would measure the whole label).
  int suffixWidth = suffix.empty() ? 0 : GetTextLeng(text, suffix);
  // With a maxWidth of 100 and a suffix of 12, the prefix gets 88.
  std::string shortened = StripLength(text, maxWidth - suffixWidth);
  text->setText(shortened + std::string(suffix));
}

}  // namespace Zenmoor::Game::Base::ExtendText
