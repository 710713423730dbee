// The upgrade shop: buys one gun (SS) or bullet (BP) level at a time for coins, at a price that
// doubles with every level. Prices are 64-bit and recomputed from the stored levels each time the
// shop opens; at the top level a card shows that level instead of a price.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"

namespace engine::ui {
class Button;
class Text;
}  // namespace engine::ui

namespace Zenmoor::Game::Shoot {

class ExchangeController;

class UpgradeController : public engine::Behaviour {
 public:
  static constexpr const char* kNotEnoughCoins = "您的金币不足！";
  static constexpr const char* kTopLevel = "已满级";

  // The price of the next level; the scene may set a larger base, the shop's start raises it to the
  // stored level's price.
  int64_t SSUpgradePrice = 1;
  int64_t BPUpgradePrice = 1;
  engine::Ref<engine::ui::Text> coinTxt, SS_LevelTxt, BP_LevelTxt, SSUpgradePriceTxt, BPUpgradePriceTxt;
  engine::Ref<engine::ui::Button> SS_UpgradeBtn, BP_UpgradeBtn;
  engine::Ref<ExchangeController> exchange;

  void Start() override;
  void Update() override;

  void Upgrade_SS();
  void Upgrade_BP();
  void BackBtn();
  void OnExchange();

 private:
  // The purchase of one level: refused with the toast when the purse is short, silently at the top.
  static void Upgrade(int64_t& price, int (*level)(), void (*increase)(int));
  std::optional<int64_t> shownCoins_, shownSSLevel_, shownBPLevel_, shownSSPrice_, shownBPPrice_;
};

}  // namespace Zenmoor::Game::Shoot
