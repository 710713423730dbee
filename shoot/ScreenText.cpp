#include "shoot/ScreenText.h"

#include <limits>
#include <string>

namespace Zenmoor::Game::Shoot {

namespace {
// What `shown` holds while a fixed text is on the label: no number a screen shows.
constexpr int64_t kFixedText = std::numeric_limits<int64_t>::min();
}  // namespace

void ShowNumber(const engine::Ref<engine::ui::Text>& label, int64_t value, std::optional<int64_t>& shown,
                std::string_view prefix) {
  engine::ui::Text* text = label.get();
  if (!text || shown == value) return;
  shown = value;
  std::string s(prefix);
  s += std::to_string(value);
  text->setText(s);
}

void ShowText(const engine::Ref<engine::ui::Text>& label, std::string_view text, std::optional<int64_t>& shown) {
  engine::ui::Text* t = label.get();
  if (!t || shown == kFixedText) return;
  shown = kFixedText;
  t->setText(text);
}

}  // namespace Zenmoor::Game::Shoot
