// Falling items, the inventory and the boost launches.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include "tests/shoot/ShootFixture.h"

namespace shoot_test {
namespace {

using Items = ShootFixture;

ItemController* Drop(ItemController* item, Vector2 at, float speed) {
  item->transform()->setPosition({at.x, at.y, 0});
  item->fallingSpeed = speed;
  item->gameObject()->SetActive(true);
  item->MoveDown();
  return item;
}

TEST_F(Items, NewPlayerOwnsOneOfEachBoost) {
  Frames(1);
  EXPECT_EQ(ItemsManager::Missiles(), 1);
  EXPECT_EQ(ItemsManager::Bombs(), 1);
  EXPECT_EQ(ItemsManager::Lasers(), 1);
  // A second manager is refused; the counts stay.
  GameObject::Create("second")->AddComponent<ItemsManager>();
  Frames(1);
  EXPECT_EQ(GameObject::Find("second"), nullptr);
}

TEST_F(Items, ACoinRaisesAndSavesThePurseAtTheTouchThenFliesToTheIcon) {
  PlayerController* p = MakePlayer();
  GameController* c = MakeController();
  c->SetGameState(GameState::Playing);
  const int before = GameUser::User().coin;
  ItemController* coin = Drop(c->GetCoinItem(), {0, -7.5f}, 0);
  Frames(2);
  EXPECT_EQ(GameUser::User().coin, before + 1);
  EXPECT_TRUE(coin->stopFalling);
  EXPECT_TRUE(coin->gameObject()->activeSelf()) << "still flying";
  // Saved at once: a fresh read of the stored record has the coin.
  GameUser::ForgetUser();
  EXPECT_EQ(GameUser::User().coin, before + 1);
  Frames(61);
  EXPECT_FALSE(coin->gameObject()->activeSelf());
  EXPECT_EQ(GameUser::User().coin, before + 1) << "one coin, counted once";
  (void)p;
}

TEST_F(Items, BoostItemsGoToTheInventoryAndMissedItemsVanish) {
  MakePlayer();
  GameController* c = MakeController();
  c->SetGameState(GameState::Playing);
  Frames(1);
  Drop(c->GetBombItem(), {0, -7.5f}, 0);
  Drop(c->GetLaserItem(), {0.2f, -7.5f}, 0);
  ItemController* missed = Drop(c->GetMissileItem(), {5, -10}, 30);
  Frames(10);
  EXPECT_EQ(ItemsManager::Bombs(), 2);
  EXPECT_EQ(ItemsManager::Lasers(), 2);
  EXPECT_EQ(ItemsManager::Missiles(), 1);
  EXPECT_FALSE(missed->gameObject()->activeSelf());
  // Caught items are on disk at once: another reader of the file (what the next run reads after a
  // kill) sees them without any later save.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(engine::Prefs::Path().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  for (const char* key : {ItemsManager::PPK_BOMB, ItemsManager::PPK_LASER}) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?", -1, &st, nullptr), SQLITE_OK);
    sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << key;
    EXPECT_EQ(sqlite3_column_int(st, 0), 2) << key;
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
}

TEST_F(Items, TwoQuickMissilePressesSpendOneAndKindsFlyTogether) {
  GameController* c = MakeController();
  c->SetGameState(GameState::Playing);
  Frames(1);
  ItemsManager::AddMissile(2);
  c->CreateMissile({0, -8});
  c->CreateMissile({0, -8});
  EXPECT_EQ(ItemsManager::Missiles(), 2);
  c->CreateBomb({2, -8});
  EXPECT_TRUE(c->missileControl->gameObject()->activeSelf());
  EXPECT_TRUE(c->bombControl->gameObject()->activeSelf());
  EXPECT_EQ(ItemsManager::Bombs(), 0);
  c->CreateBomb({2, -8});  // none left: nothing happens
  EXPECT_EQ(ItemsManager::Bombs(), 0);
  Frames(60);  // the missile leaves the top: 30 units a second
  EXPECT_FALSE(c->missileControl->gameObject()->activeSelf());
  c->CreateMissile({0, -8});
  EXPECT_EQ(ItemsManager::Missiles(), 1);
}

TEST_F(Items, TheBombSpraysSevenUnnormalisedDirectionsAndSpins) {
  GameController* c = MakeController();
  c->SetGameState(GameState::Playing);
  Frames(1);
  c->CreateBomb({0, -8});
  BoostUpController* bomb = c->bombControl.get();
  const std::vector<Vector2> expected = {{0, 1}, {-1, 0}, {1, 0}, {-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  ASSERT_EQ(bomb->listDirection.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(bomb->listDirection[i].x, expected[i].x);
    EXPECT_EQ(bomb->listDirection[i].y, expected[i].y);
  }
  int active = 0;
  for (auto& b : c->listBulletControl) active += b->gameObject()->activeSelf() ? 1 : 0;
  EXPECT_EQ(active, 7);
  Frames(30);
  // 150 degrees a second, the first turn made at the launch.
  EXPECT_NEAR(bomb->transform()->eulerAngles().z, 31 * 2.5f, 0.01f);
  EXPECT_NEAR(bomb->transform()->position().y, -8 + 2.5f, 0.1f);
}

}  // namespace
}  // namespace shoot_test
