#include "account/ShootGameUser.h"

#include <gtest/gtest.h>

#include "account/AppSign.h"
#include "tests/account/AccountFixture.h"

namespace {

using Zenmoor::Data::BaseUser;
using ShootGameUser = Zenmoor::Game::Shoot::GameUser;
using engine::json::Value;

class ShootUserTest : public accounttest::AccountTest {
 protected:
  static int StoredCoin() { return static_cast<int>(Value::Parse(engine::Prefs::GetString("ParvelUser")).value()["coin"].AsInt64()); }
};

TEST_F(ShootUserTest, NewRecordAndThePurseStoredAtOnce) {
  ShootGameUser& user = ShootGameUser::User();
  EXPECT_EQ(user.sound, 1);
  EXPECT_EQ(user.music, 1);
  EXPECT_EQ(user.coin, 0);
  EXPECT_NEAR((user.create_time - user.update_time).TotalDays(), 100.0, 0.01);
  user.AddCoins(30);
  EXPECT_EQ(StoredCoin(), 30);
  user.RemoveCoins(45);
  EXPECT_EQ(user.coin, -15) << "the purse has no floor; the shop checks prices first";
  EXPECT_EQ(StoredCoin(), -15);
  user.AddCoins(100);
  user.ResetStar();
  EXPECT_EQ(StoredCoin(), 0);
  user.best_score = 900;
  ShootGameUser::UpdateData();
  Restart();
  EXPECT_EQ(ShootGameUser::User().best_score, 900);
  EXPECT_EQ(ShootGameUser::User().coin, 0);
}

TEST_F(ShootUserTest, GameOverUpdateCountsTheGameAndRecordsANewBest) {
  struct Case {
    int score, best, wantAction, wantBest, wantPreBest;
  };
  for (Case c : {Case{50, 50, 0, 50, 0}, Case{70, 50, 1, 70, 50}, Case{10, 50, 0, 50, 0}}) {
    ShootGameUser& user = ShootGameUser::User();
    user.score = c.score;
    user.best_score = c.best;
    user.pre_best_score = 0;
    int play = user.play;
    user.GameOverUpdate();
    EXPECT_EQ(user.play, play + 1);
    EXPECT_EQ(user.action, c.wantAction);
    EXPECT_EQ(user.best_score, c.wantBest);
    EXPECT_EQ(user.pre_best_score, c.wantPreBest);
  }
}

TEST_F(ShootUserTest, RegisterSignsUserCodeAndGameAndKeepsThePurseAndTheHigherCount) {
  ShootGameUser& user = ShootGameUser::User();
  user.coin = 12;
  user.play = 9;
  user.uid = "555";
  user.music = 0;
  Answer("/api/Parveling", {200, R"({"coin":999,"play":3,"best_score":400,"music":1,"ss_level":2,"uid":"8"})"});
  ShootGameUser* got = nullptr;
  ShootGameUser::Register([&](ShootGameUser* u) { got = u; });
  RunUntilIdle();
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  Value body = Value::Parse(requests[0].body).value();
  EXPECT_EQ(body["uid"], "555") << "registration leaves uid as it was";
  EXPECT_EQ(body["dappid"], "Parvel");
  EXPECT_EQ(body["ucode"], BaseUser::GetActivation());
  EXPECT_EQ(body["sign"], Util::GetAppSign({{"ucode", BaseUser::GetActivation()}, {"dappid", "Parvel"}},
                                           accounttest::kSigningKey));
  EXPECT_EQ(body.Size(), 26u);
  ASSERT_EQ(got, &user);
  EXPECT_EQ(user.coin, 12);
  EXPECT_EQ(user.play, 9);
  EXPECT_EQ(user.best_score, 400);
  EXPECT_EQ(user.ss_level, 2);
  EXPECT_EQ(user.uid, "8");
  EXPECT_EQ(user.music, 0) << "sound switches stay local";
}

}  // namespace
