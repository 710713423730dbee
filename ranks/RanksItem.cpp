/*
 * Turns one ranking record into what a row of the panel shows. Bind is the entry: it takes plain
 * strings from TextsFor, which builds on DisplayName and FormatScore, and fits them to the labels
 * by measured glyph widths. The static helpers touch no widget; Bind does, and skips those not
 * set.
 */
#include "ranks/RanksItem.h"

#include <cmath>
#include <cstdio>

#include "app/Show.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Zenmoor::Game::Ranks {

std::string RanksItem::DisplayName(const RankData& row) {
  if (!row.name || row.name->empty()) return row.uid.value_or("");
  static const std::string kPrefix = "111111_";
  std::string name = *row.name;
  // Removes the prefix wherever it stands, not only at the start; each search resumes at the cut,
  // where the following text has moved up.
  for (size_t at = name.find(kPrefix); at != std::string::npos; at = name.find(kPrefix, at)) name.erase(at, kPrefix.size());
  return name;
}

// 1234567.5 rounds to 1234568 and, with a comma wherever a multiple of three digits remains, gives
// "1,234,568". The sign is added apart from the digits, so -0.4 gives "0" and not "-0".
std::string RanksItem::FormatScore(double score) {
  if (!std::isfinite(score)) return "0";
  const double rounded = std::round(score);
  // The largest double has 309 digits before the point, so the buffer holds any finite score.
  char digits[400];
  std::snprintf(digits, sizeof digits, "%.0f", std::fabs(rounded));
  const std::string plain = digits;
  std::string out;
  if (rounded < 0) out.push_back('-');
  for (size_t i = 0; i < plain.size(); ++i) {
    if (i > 0 && (plain.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(plain[i]);
  }
  return out;
}

RanksItem::Texts RanksItem::TextsFor(const RankData& row, int index) {
  Texts texts;
  texts.medal = index >= 0 && index <= 2;
  if (!texts.medal) texts.nmuber = std::to_string(index + 1);
  texts.userName = DisplayName(row);
  texts.score = FormatScore(row.score);
  return texts;
}

float RanksItem::TextWidth(const std::string& text, int fontSize, bool bold) {
  float width = 0;
  for (char32_t c : engine::ui::DecodeUtf8(engine::ui::SanitizeUtf8(text))) {
    width += static_cast<float>(engine::Text::GlyphAdvance(c, fontSize, bold));
  }
  return width;
}

std::string RanksItem::FitWidth(const std::string& text, int fontSize, bool bold, float width) {
  static const std::string kEllipsis = "\u2026";
  const std::string clean = engine::ui::SanitizeUtf8(text);
  if (TextWidth(clean, fontSize, bold) <= width) return clean;
  const float room = width - TextWidth(kEllipsis, fontSize, bold);
  std::u32string kept;
  float used = 0;
  for (char32_t c : engine::ui::DecodeUtf8(clean)) {
    const float advance = static_cast<float>(engine::Text::GlyphAdvance(c, fontSize, bold));
    // Stopping at the first character that does not fit keeps an unbroken start of the text; with
    // no room at all just the ellipsis is left.
    if (used + advance > room) break;
    used += advance;
    kept.push_back(c);
  }
  return engine::ui::EncodeUtf8(kept) + kEllipsis;
}

int RanksItem::FitFontSize(const std::string& text, int fontSize, bool bold, float width, int minSize) {
  int size = fontSize;
  while (size > minSize && TextWidth(text, size, bold) > width) --size;
  return size;
}

void RanksItem::Bind(const RankData& row, std::shared_ptr<engine::Sprite> medal) {
  data = row;
  // `index` must be set before Bind, as it decides between medal and number.
  const Texts texts = TextsFor(row, index);
  if (logo) {
    logo->gameObject()->SetActive(texts.medal);
    if (texts.medal) logo->sprite = std::move(medal);
  }
  if (nmuber) {
    nmuber->gameObject()->SetActive(!texts.medal);
    nmuber->setText(texts.nmuber);
  }
  // One line each: the name cut to its label, the score made smaller when it is long.
  if (auto* name = userName.get()) {
    name->horizontalOverflow = engine::ui::HorizontalWrapMode::Overflow;
    const bool bold = name->fontStyle == engine::ui::FontStyle::Bold;
    name->setText(FitWidth(texts.userName, name->fontSize, bold, name->rectTransform()->rect().width));
  }
  if (auto* value = score.get()) {
    // The first Bind keeps the label's own size. Later ones start from it, not from an already
    // reduced size, so a short score after a long one is large again; from 30 it goes down to 15
    // at the lowest.
    if (scoreFontSize_ == 0) scoreFontSize_ = value->fontSize;
    value->horizontalOverflow = engine::ui::HorizontalWrapMode::Overflow;
    const bool bold = value->fontStyle == engine::ui::FontStyle::Bold;
    value->fontSize =
        FitFontSize(texts.score, scoreFontSize_, bold, value->rectTransform()->rect().width, scoreFontSize_ / 2);
    value->setText(texts.score);
  }
  if (auto* mark = mineMark.get()) mark->SetActive(row.mine);
}

void RanksItem::onClickBuy() {
  Zenmoor::Base::Show::View("生成订单中...");
  engine::Debug::Log("onClickBuy...................");
}

void RanksItem::onClickExchange() { engine::Debug::Log("onClickExchange...................pop="); }

}  // namespace Zenmoor::Game::Ranks
