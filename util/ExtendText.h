// ExtendText: measuring a label's text by the advances of its glyphs in the label's font size and
// weight, and shortening it with a suffix to fit a width.
#pragma once

#include <string>
#include <string_view>

namespace engine::ui {
class Text;
}

namespace Zenmoor::Game::Base::ExtendText {

// Width in pixels of `str` in the label's font; the label's own text when `str` is empty.
int GetTextLeng(const engine::ui::Text* text, std::string_view str = {});
// The longest prefix of the label's text whose advances add up to at most `width`.
std::string StripLength(const engine::ui::Text* text, int width);
// When the label's text is wider than `maxWidth`, replaces it by its longest prefix that leaves
// room for `suffix`, followed by `suffix`.
void StringEllipsis(engine::ui::Text* text, int maxWidth, std::string_view suffix = "...");

}  // namespace Zenmoor::Game::Base::ExtendText
