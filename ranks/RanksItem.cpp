#include "ranks/RanksItem.h"

#include <cmath>
#include <cstdio>

#include "app/Show.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Zenmoor::Game::Ranks {

std::string RanksItem::DisplayName(const RankData& row) {
  if (!row.name || row.name->empty()) return row.uid.value_or("");
  static const std::string kPrefix = "111111_";
  std::string name = *row.name;
  for (size_t at = name.find(kPrefix); at != std::string::npos; at = name.find(kPrefix, at)) name.erase(at, kPrefix.size());
  return name;
}

std::string RanksItem::FormatScore(double score) {
  if (!std::isfinite(score)) return "0";
  const double rounded = std::round(score);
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

void RanksItem::Bind(const RankData& row, std::shared_ptr<engine::Sprite> medal) {
  data = row;
  const Texts texts = TextsFor(row, index);
  if (logo) {
    logo->gameObject()->SetActive(texts.medal);
    if (texts.medal) logo->sprite = std::move(medal);
  }
  if (nmuber) {
    nmuber->gameObject()->SetActive(!texts.medal);
    nmuber->setText(texts.nmuber);
  }
  if (userName) userName->setText(texts.userName);
  if (score) score->setText(texts.score);
}

void RanksItem::onClickBuy() {
  Zenmoor::Base::Show::View("生成订单中...");
  engine::Debug::Log("onClickBuy...................");
}

void RanksItem::onClickExchange() { engine::Debug::Log("onClickExchange...................pop="); }

}  // namespace Zenmoor::Game::Ranks
