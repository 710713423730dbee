#include <gtest/gtest.h>

#include "account/AppSign.h"
#include "account/BattleGameOver.h"
#include "account/ShootGameOver.h"
#include "engine/core/Log.h"
#include "tests/account/AccountFixture.h"

namespace {

using Zenmoor::Data::BaseUser;
using engine::json::Value;
namespace Battle = Zenmoor::Game::Battle;
namespace Shoot = Zenmoor::Game::Shoot;

class GameOverTest : public accounttest::AccountTest {};

TEST_F(GameOverTest, NothingIsSentWithoutANewBest) {
  Battle::GameUser::User().action = 0;
  Shoot::GameUser::User().action = 0;
  int calls = 0;
  auto seq = engine::LogRing::LastSeq();
  Battle::GameOver::SendGameOver([&](Battle::GameOver* r) { calls += r == nullptr; }, 0);
  Shoot::GameOver::SendGameOver([&](Shoot::GameOver* r) { calls += r == nullptr; }, 0);
  EXPECT_EQ(calls, 2) << "answered at once";
  EXPECT_EQ(engine::net::HttpClient::Get().pending(), 0u);
  EXPECT_TRUE(engine::LogRing::Contains("没有达到最高分，不能提交分数", seq + 1));
  RunUntilIdle();
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(GameOverTest, BattleSubmissionCarriesTheRecordOfTheBattle) {
  Battle::GameUser& user = Battle::GameUser::User();
  user.model = Battle::GAME_MODEL::CHALLENGE;
  user.level = 6;
  user.best_level = 5;
  user.subid = "Wind";
  user.round = 11;
  user.GameOverUpdate();
  ASSERT_EQ(user.action, 1);
  Answer("/api/OstrelGameOver", {200, R"({"error":0,"best_level":6,"Reason":"ok"})"});
  Battle::GameOver* reply = nullptr;
  std::optional<std::string> reason;
  Battle::GameOver::SendGameOver([&](Battle::GameOver* r) {
    reply = r;
    if (r) reason = r->reason;
  }, 0);
  RunUntilIdle();
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  Value body = Value::Parse(requests[0].body).value();
  EXPECT_EQ(body["ucode"], BaseUser::GetActivation());
  EXPECT_EQ(body["uid"], "0");
  EXPECT_TRUE(body["name"].IsNull());
  EXPECT_FALSE(body.Contains("type"));
  EXPECT_EQ(body["best_level"], 6);
  EXPECT_EQ(body["pre_best_level"], 5);
  EXPECT_EQ(body["subid"], "Wind");
  EXPECT_EQ(body["round"], 11);
  EXPECT_EQ(body["model"], 0);
  EXPECT_EQ(body["dappid"], "Ostrel");
  EXPECT_EQ(body.Size(), 32u);
  EXPECT_EQ(body["sign"], Util::GetAppSign({{"ucode", BaseUser::GetActivation()},
                                            {"mobile", ""},
                                            {"dappid", "Ostrel"},
                                            {"score", "0"},
                                            {"best_score", "0"},
                                            {"pre_best_score", "0"},
                                            {"level", "6"},
                                            {"best_level", "6"},
                                            {"pre_best_level", "5"}},
                                           accounttest::kSigningKey));
  ASSERT_NE(reply, nullptr);
  EXPECT_EQ(reason, "ok");
}

TEST_F(GameOverTest, ShootSubmissionKeepsTheAccountCodeAndTheForcedType) {
  Shoot::GameUser& user = Shoot::GameUser::User();
  user.action = 0;
  user.coin = 40;
  user.score = 70;
  Answer("/api/ParvelingGameOver", {500, "down"});
  int calls = 0;
  Shoot::GameOver* reply = reinterpret_cast<Shoot::GameOver*>(&calls);
  Shoot::GameOver::SendGameOver([&](Shoot::GameOver* r) {
    ++calls;
    reply = r;
  }, 2);
  RunUntilIdle();
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u) << "a forced submission goes even without a new best";
  Value body = Value::Parse(requests[0].body).value();
  EXPECT_EQ(body["ucode"], "") << "no activation-code fallback for this record";
  EXPECT_EQ(body["uid"], "0");
  EXPECT_EQ(body["type"], 2);
  EXPECT_EQ(body["stars"], 0);
  EXPECT_EQ(body["coin"], 40);
  EXPECT_EQ(body["dappid"], "Parvel");
  EXPECT_EQ(body.Size(), 23u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(reply, nullptr);
  EXPECT_EQ(user.coin, 40);
}

}  // namespace
