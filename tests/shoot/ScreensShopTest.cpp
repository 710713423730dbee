// The upgrade shop: 64-bit doubling prices, the purchase and its refusals, the labels.
#include <gtest/gtest.h>

#include <climits>

#include "shoot/DataController.h"
#include "shoot/ShopRules.h"
#include "shoot/UpgradeController.h"
#include "tests/shoot/ScreensFixture.h"

namespace shoot_test {
namespace {

using namespace Zenmoor::Game::Shoot::Rules;

TEST(ShopRules, PricesDoubleWithoutWrapping) {
  constexpr int64_t kMax = INT64_MAX;
  struct Case {
    int64_t base;
    int level;
    int64_t price;
  } cases[] = {
      {1, 1, 1}, {1, 2, 2}, {1, 3, 4}, {1, 4, 8},
      {1, 31, int64_t{1} << 30}, {1, 32, int64_t{1} << 31}, {1, 33, int64_t{1} << 32},
      {1, 50, int64_t{1} << 49}, {5, 3, 20},
      {7, 0, 7}, {7, -3, 7},                          // no level below 1
      {-4, 5, 0},                                     // a negative base costs nothing, never less
      {int64_t{1} << 40, 50, kMax}, {kMax, 2, kMax},  // held at the top of the range
      {1, INT_MAX, kMax},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UpgradePrice(c.base, c.level), c.price) << "base " << c.base << " level " << c.level;
  }
  EXPECT_EQ(DoublePrice(kMax / 2 + 1), kMax);
  EXPECT_EQ(DoublePrice(-3), 0);
  // The 32-bit purse can never pay a price beyond its range.
  EXPECT_TRUE(CanAfford(INT_MAX, INT_MAX));
  EXPECT_FALSE(CanAfford(INT_MAX, int64_t{1} << 31));
  EXPECT_FALSE(CanAfford(5, -1));
}

class UpgradeShop : public ScreensFixture {
 protected:
  // A shop with every label and button, opened (its start run).
  UpgradeController* OpenShop(int64_t base = 1) {
    auto* obj = GameObject::Create("UpgradeController");
    shop = obj->AddComponent<UpgradeController>();
    shop->SSUpgradePrice = base;
    shop->BPUpgradePrice = base;
    shop->coinTxt = UiLabel("coin", canvas);
    shop->SS_LevelTxt = UiLabel("ssLevel", canvas);
    shop->BP_LevelTxt = UiLabel("bpLevel", canvas);
    shop->SSUpgradePriceTxt = UiLabel("ssPrice", canvas);
    shop->BPUpgradePriceTxt = UiLabel("bpPrice", canvas);
    Frames(1);
    return shop;
  }
  void SetCoins(int coins) {
    GameUser::User().coin = coins;
    GameUser::UpdateData();
  }
  static std::string Text(const engine::Ref<engine::ui::Text>& label) { return label ? label->text() : "(none)"; }

  UpgradeController* shop = nullptr;
};

TEST_F(UpgradeShop, FiveCoinsBuyTwoGunLevelsAndTheThirdIsRefusedWithTheToast) {
  // A new device: both levels read 1; only the gun level is stored by reading it.
  EXPECT_FALSE(engine::Prefs::HasKey(DataController::BP_Level_PPK));
  SetCoins(5);
  OpenShop();
  EXPECT_TRUE(engine::Prefs::HasKey(DataController::SS_Level_PPK));
  EXPECT_FALSE(engine::Prefs::HasKey(DataController::BP_Level_PPK));
  EXPECT_EQ(Text(shop->SS_LevelTxt), "级别:1");
  EXPECT_EQ(Text(shop->BP_LevelTxt), "级别:1");
  EXPECT_EQ(Text(shop->SSUpgradePriceTxt), "1");
  EXPECT_EQ(Text(shop->coinTxt), "5");

  const uint64_t sounds = AudioSeq();
  shop->Upgrade_SS();
  EXPECT_EQ(GameUser::User().coin, 4);
  EXPECT_EQ(shop->SSUpgradePrice, 2);
  shop->Upgrade_SS();
  EXPECT_EQ(GameUser::User().coin, 2);
  EXPECT_EQ(shop->SSUpgradePrice, 4);
  EXPECT_EQ(DataController::Get_SS_Level(), 3);
  EXPECT_EQ(PlaysOf("unlock", sounds), 2);
  EXPECT_EQ(Toast(), "");

  shop->Upgrade_SS();
  EXPECT_EQ(Toast(), "您的金币不足！");
  EXPECT_EQ(GameUser::User().coin, 2);
  EXPECT_EQ(shop->SSUpgradePrice, 4);
  EXPECT_EQ(DataController::Get_SS_Level(), 3);
  EXPECT_EQ(PlaysOf("unlock", sounds), 2);
  Frames(1);
  EXPECT_EQ(Text(shop->SS_LevelTxt), "级别:3");
  EXPECT_EQ(Text(shop->SSUpgradePriceTxt), "4");
  EXPECT_EQ(Text(shop->coinTxt), "2");
  EXPECT_FALSE(engine::Prefs::HasKey(DataController::BP_Level_PPK)) << "the bullet level is untouched";

  // The purse was saved with each purchase; a shop opened again prices the stored level.
  GameUser::ForgetUser();
  EXPECT_EQ(GameUser::User().coin, 2);
  engine::Destroy(shop->gameObject());
  OpenShop();
  EXPECT_EQ(shop->SSUpgradePrice, 4);
  EXPECT_EQ(shop->BPUpgradePrice, 1);
}

TEST_F(UpgradeShop, TheBulletLevelIsStoredAtItsFirstUpgradeFromTheScenesBase) {
  SetCoins(100);
  OpenShop(5);
  EXPECT_EQ(shop->BPUpgradePrice, 5);
  shop->Upgrade_BP();
  EXPECT_EQ(engine::Prefs::GetInt(DataController::BP_Level_PPK), 2);
  EXPECT_EQ(GameUser::User().coin, 95);
  EXPECT_EQ(shop->BPUpgradePrice, 10);
  EXPECT_EQ(DataController::Get_SS_Level(), 1);
}

TEST_F(UpgradeShop, PricesPastThe32BitRangeAreShownWholeAndNeverPaid) {
  engine::Prefs::SetInt(DataController::SS_Level_PPK, 31);
  engine::Prefs::SetInt(DataController::BP_Level_PPK, 33);
  SetCoins(INT_MAX);
  OpenShop();
  EXPECT_EQ(Text(shop->SSUpgradePriceTxt), "1073741824");
  EXPECT_EQ(Text(shop->BPUpgradePriceTxt), "4294967296");

  // Level 31 costs 2^30, which the purse holds; level 32 then costs 2^31, not a negative number.
  shop->Upgrade_SS();
  EXPECT_EQ(GameUser::User().coin, INT_MAX - (1 << 30));
  EXPECT_EQ(shop->SSUpgradePrice, int64_t{1} << 31);
  Frames(1);
  EXPECT_EQ(Text(shop->SSUpgradePriceTxt), "2147483648");

  SetCoins(INT_MAX);
  shop->Upgrade_SS();
  shop->Upgrade_BP();
  EXPECT_EQ(Toast(), "您的金币不足！");
  EXPECT_EQ(GameUser::User().coin, INT_MAX);
  EXPECT_EQ(DataController::Get_SS_Level(), 32);
  EXPECT_EQ(DataController::Get_BP_Level(), 33);
}

TEST_F(UpgradeShop, AtTheTopLevelACardShowsItAndAnUpgradeSaysNothing) {
  engine::Prefs::SetInt(DataController::SS_Level_PPK, 50);
  engine::Prefs::SetInt(DataController::BP_Level_PPK, 49);
  SetCoins(INT_MAX);
  OpenShop(0);  // a free shop: the purse is never short, so only the level stops a purchase
  EXPECT_EQ(Text(shop->SSUpgradePriceTxt), UpgradeController::kTopLevel);
  EXPECT_EQ(Text(shop->BPUpgradePriceTxt), "0");
  const uint64_t sounds = AudioSeq();
  shop->Upgrade_SS();
  EXPECT_EQ(DataController::Get_SS_Level(), 50);
  EXPECT_EQ(PlaysOf("unlock", sounds), 0);
  EXPECT_EQ(Toast(), "");
  // The last bullet level is bought; then that card shows the top too.
  shop->Upgrade_BP();
  shop->Upgrade_BP();
  EXPECT_EQ(DataController::Get_BP_Level(), 50);
  EXPECT_EQ(PlaysOf("unlock", sounds), 1);
  Frames(1);
  EXPECT_EQ(Text(shop->BPUpgradePriceTxt), UpgradeController::kTopLevel);

  // With a price the purse cannot pay, the purse test comes first: the toast shows at the top too.
  engine::Destroy(shop->gameObject());
  OpenShop(1);
  shop->Upgrade_SS();
  EXPECT_EQ(Toast(), "您的金币不足！");
}

}  // namespace
}  // namespace shoot_test
