/*
 * Sells gun and bullet levels for coins. Start turns the scene's base prices into the prices for
 * the stored levels, Update redraws coins, levels and prices, and both upgrade buttons end in one
 * shared Upgrade. The price fields carry the state between them: Start must have raised them
 * before a purchase reads them, and Upgrade writes the next price back for Update to show.
 */
#include "shoot/UpgradeController.h"

#include "account/ShootGameUser.h"
#include "app/Sences.h"
#include "app/Show.h"
#include "engine/core/Time.h"
#include "engine/ui/Text.h"
#include "shoot/AudioManager.h"
#include "shoot/DataController.h"
#include "shoot/ExchangeController.h"
#include "shoot/ScreenText.h"
#include "shoot/ShopRules.h"

namespace Zenmoor::Game::Shoot {

void UpgradeController::Start() {
  engine::Application::setTargetFrameRate(60);
  // The scene's value is the base: the price of level 1.
  SSUpgradePrice = Rules::UpgradePrice(SSUpgradePrice, DataController::Get_SS_Level());
  // The field is both input and result, so this may run only once per object: a second run would
  // take the raised price as the base.
  BPUpgradePrice = Rules::UpgradePrice(BPUpgradePrice, DataController::Get_BP_Level());
}

void UpgradeController::Update() {
  ShowNumber(coinTxt, GameUser::User().coin, shownCoins_);
  // Read once per frame, so the level label and the choice between price and top-level text agree.
  const int ss = DataController::Get_SS_Level();
  const int bp = DataController::Get_BP_Level();
  ShowNumber(SS_LevelTxt, ss, shownSSLevel_, "级别:");
  ShowNumber(BP_LevelTxt, bp, shownBPLevel_, "级别:");
  if (Rules::AtTopLevel(ss)) {
    ShowText(SSUpgradePriceTxt, kTopLevel, shownSSPrice_);
  } else {
    ShowNumber(SSUpgradePriceTxt, SSUpgradePrice, shownSSPrice_);
  }
  if (Rules::AtTopLevel(bp)) {
    ShowText(BPUpgradePriceTxt, kTopLevel, shownBPPrice_);
  } else {
    ShowNumber(BPUpgradePriceTxt, BPUpgradePrice, shownBPPrice_);
  }
}

// The price comes by reference and the level calls as function pointers, so guns and bullets share
// one set of rules.
void UpgradeController::Upgrade(int64_t& price, int (*level)(), void (*increase)(int)) {
  GameUser& user = GameUser::User();
  // The purse is checked before the level, so a short purse gets the toast even at the top level.
  if (!Rules::CanAfford(user.coin, price)) {
    Zenmoor::Base::Show::View(kNotEnoughCoins);
    return;
  }
  if (Rules::AtTopLevel(level())) return;
  AudioManager::Play(&AudioManager::unlock);
  increase(1);
  // Paid from the purse, so the price fits its 32 bits.
  user.RemoveCoins(static_cast<int>(price));
  // Keeps the shown price in step with the level just bought, without waiting for the shop to
  // reopen.
  price = Rules::DoublePrice(price);
}

void UpgradeController::Upgrade_SS() {
  Upgrade(SSUpgradePrice, &DataController::Get_SS_Level, &DataController::Increase_SS_Level);
}

void UpgradeController::Upgrade_BP() {
  Upgrade(BPUpgradePrice, &DataController::Get_BP_Level, &DataController::Increase_BP_Level);
}

void UpgradeController::BackBtn() {
  AudioManager::Play(&AudioManager::button);
  Zenmoor::Base::Sences::LoadScene(GameUser::SENCEMAIN);
}

void UpgradeController::OnExchange() {
  // Without a panel the press does nothing.
  if (ExchangeController* panel = exchange.get()) panel->Show();
}

}  // namespace Zenmoor::Game::Shoot
