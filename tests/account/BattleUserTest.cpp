/*
 * Checks the stored player record of the battle game, from its creation through saving, repair of
 * unreadable rows and game-over bookkeeping to registration with the server. GameUser::User()
 * hands out one shared record, which the tests change directly and then save, restart or register.
 * What was stored is read back from the raw "OstrelUser" row, and what was sent from the requests
 * the test server recorded. Replies are set before RunUntilIdle, which lets the queued requests
 * and their callbacks finish.
 */
#include "account/BattleGameUser.h"

#include <gtest/gtest.h>

#include "account/AppSign.h"
#include "engine/core/Log.h"
#include "tests/account/AccountFixture.h"
#include "util/TimeHelper.h"

namespace {

using Zenmoor::Game::Battle::GAME_MODEL;
using Zenmoor::Game::Battle::GameUser;
using Zenmoor::Data::BaseUser;
using engine::json::Value;

class BattleUserTest : public accounttest::AccountTest {};

TEST_F(BattleUserTest, FirstStartCreatesAndStoresARecordThatRegistersAtOnce) {
  DateTime before = DateTime::Now();
  GameUser& user = GameUser::User();
  EXPECT_EQ(user.sound, 1);
  EXPECT_EQ(user.music, 1);
  EXPECT_EQ(user.wind, 3);
  EXPECT_EQ(user.model, GAME_MODEL::CHALLENGE);
  EXPECT_GE(user.create_time, before);
  // The save time of a new record lies 100 days back, so a check on its age finds it long overdue.
  // The tolerance of 0.01 day is 14.4 minutes.
  EXPECT_NEAR((user.create_time - user.update_time).TotalDays(), 100.0, 0.01);
  EXPECT_EQ(user.uid, "0");
  EXPECT_EQ(user.ucode, "");
  EXPECT_EQ(user.ver, "1.2.3");
  EXPECT_EQ(user.ch, "Ostrel");
  EXPECT_EQ(user.ver_code, "16");
  EXPECT_EQ(user.acode, BaseUser::GetActivation());
  EXPECT_TRUE(engine::Prefs::HasKey("OstrelUser"));

  // A new record reports level 1 through both getters, though its best_level field starts at 0.
  EXPECT_EQ(GameUser::GetLevel(), 1);
  EXPECT_EQ(user.level, 1);
  EXPECT_EQ(GameUser::GetBestLevel(), 1);
}

TEST_F(BattleUserTest, RecordAndPowerCountersSurviveARestart) {
  // Without an argument these read the counter, with one they set it.
  EXPECT_EQ(GameUser::Backtrack(), 3);
  EXPECT_EQ(GameUser::Wind(), 3);
  GameUser::Backtrack(2);
  // Zero is a real value here: after the restart it must come back as 0, not as the starting 3.
  GameUser::Wind(0);
  GameUser& user = GameUser::User();
  user.best_level = 12;
  user.name = "阿青";
  user.model = GAME_MODEL::CLASSICS;
  // 0.25 is exact in binary, so the comparison after the trip through text can be exact as well.
  user.infect = 0.25f;
  GameUser::UpdateData();
  // Copied by value, because the restart drops the record that user refers to.
  DateTime created = user.create_time;

  Restart();
  // Asked before User(), which would load the record again.
  EXPECT_FALSE(GameUser::HasUser());
  GameUser& back = GameUser::User();
  EXPECT_EQ(back.best_level, 12);
  EXPECT_EQ(back.name, "阿青");
  EXPECT_EQ(back.model, GAME_MODEL::CLASSICS);
  EXPECT_EQ(back.infect, 0.25f);
  EXPECT_EQ(back.create_time, created);
  EXPECT_EQ(GameUser::Backtrack(), 2);
  EXPECT_EQ(GameUser::Wind(), 0);
}

TEST_F(BattleUserTest, UnreadableStoredRecordIsKeptBeforeANewOneReplacesIt) {
  // The closing brace is missing, so the text as a whole can't be parsed and best_level 40 isn't
  // salvaged either.
  const std::string broken = R"({"best_level":40,"play":"lots")";
  engine::Prefs::SetString("OstrelUser", broken);
  // Remembers where the log stood; searching from seq + 1 finds only lines written after this
  // point.
  auto seq = engine::LogRing::LastSeq();
  GameUser& user = GameUser::User();
  EXPECT_EQ(user.best_level, 0);
  EXPECT_EQ(engine::Prefs::GetString("OstrelUser.unreadable"), broken);
  EXPECT_TRUE(engine::LogRing::Contains("OstrelUser.unreadable", seq + 1));
  Value stored = Value::Parse(engine::Prefs::GetString("OstrelUser")).value();
  // The main row now holds the constructor's wind of 3, so the new record was stored and not just
  // kept in memory.
  EXPECT_EQ(stored["wind"], 3);
}

TEST_F(BattleUserTest, EveryUnreadableStoredRowIsKeptAsItWasUnderItsOwnNumber) {
  // Each run finds a row it cannot read: an integer, a text column of another kind, broken text.
  const std::string broken = R"({"best_level":40,"play":"lots")";
  engine::Prefs::SetInt("OstrelUser", 41);
  ASSERT_TRUE(engine::Prefs::Save());
  // Reading is what sets the bad row aside; the new record then takes its place until the test
  // overwrites it for the next run.
  GameUser::User();
  Restart();
  engine::Prefs::SetString("OstrelUser", broken);
  GameUser::User();
  Restart();
  engine::Prefs::SetFloat("OstrelUser", 42.5f);
  // Taken just before the third read, so the log check below can't be met by a line about the
  // first two rows.
  auto seq = engine::LogRing::LastSeq();
  GameUser& user = GameUser::User();

  EXPECT_EQ(user.best_level, 0);
  EXPECT_EQ(engine::Prefs::KindOf("OstrelUser.unreadable"), engine::Prefs::Kind::Int);
  // The first copy still has its own kind and value, so later rows took new names and did not
  // overwrite it.
  EXPECT_EQ(engine::Prefs::GetInt("OstrelUser.unreadable"), 41);
  EXPECT_EQ(engine::Prefs::GetString("OstrelUser.unreadable.2"), broken);
  EXPECT_EQ(engine::Prefs::GetFloat("OstrelUser.unreadable.3"), 42.5f);
  // Three bad rows give three names. The fresh records stored in between were readable and aren't
  // set aside.
  EXPECT_FALSE(engine::Prefs::HasKey("OstrelUser.unreadable.4"));
  EXPECT_TRUE(engine::LogRing::Contains("kept under OstrelUser.unreadable.3", seq + 1));
  EXPECT_EQ(engine::Prefs::KindOf("OstrelUser"), engine::Prefs::Kind::String) << "the new record is stored";
}

TEST_F(BattleUserTest, AFieldThatDoesNotFitStartsFromItsDefaultAndTheRestIsLoaded) {
  // 2147483648 is one more than a 32-bit int can hold, and 1.5 is no whole number. The other three
  // fields fit and must load.
  const std::string stored = R"({"best_level":2147483648,"best_score":900,"play":17,"name":"阿青","wind":1.5})";
  engine::Prefs::SetString("OstrelUser", stored);
  auto seq = engine::LogRing::LastSeq();
  GameUser& user = GameUser::User();
  EXPECT_EQ(user.best_level, 0);
  EXPECT_EQ(user.wind, 3);
  EXPECT_EQ(user.best_score, 900);
  EXPECT_EQ(user.play, 17);
  EXPECT_EQ(user.name, "阿青");
  // The full original text is kept even though most of it was usable, since the repaired record
  // replaces the row.
  EXPECT_EQ(engine::Prefs::GetString("OstrelUser.unreadable"), stored);
  EXPECT_TRUE(engine::LogRing::Contains("best_level", seq + 1));
  EXPECT_TRUE(engine::LogRing::Contains("wind", seq + 1));

  Restart();
  EXPECT_EQ(GameUser::User().best_score, 900) << "the mended record was stored";
  EXPECT_EQ(GameUser::User().play, 17);
}

TEST_F(BattleUserTest, SavingStampsUpdateTimeOnlyOnceTheRecordIsAMinuteOld) {
  GameUser& user = GameUser::User();
  DateTime stale = user.update_time;
  // The record is only moments old, so this save leaves the update time 100 days back and the
  // record still looks overdue.
  GameUser::UpdateData();
  EXPECT_EQ(user.update_time, stale);
  // Moving the creation time back two minutes passes the one-minute limit without waiting.
  user.create_time = DateTime::Now().AddMinutes(-2);
  GameUser::UpdateData();
  EXPECT_LT(TimeHelper::GetDateDiffSpan(user.update_time, DateTime::Now()), TimeSpan::FromSeconds(5));
}

TEST_F(BattleUserTest, GameOverUpdateInBothModes) {
  struct Case {
    GAME_MODEL model;
    int level, best_level, score, best_score;
    int wantAction, wantBestLevel, wantPreBestLevel, wantBestScore, wantPreBestScore;
  };
  // CLASSICS goes by the score: 120 over 80 makes 120 the best and 80 the previous one. CHALLENGE
  // goes by the level: 6 over 5 gives 6 and 5. Level 0 is raised to 1 first, which beats a best of
  // 0. Only a beaten best sets action to 1.
  const Case cases[] = {
      {GAME_MODEL::CLASSICS, 3, 5, 80, 80, 0, 5, 0, 80, 0},    // equal score: counted only
      {GAME_MODEL::CLASSICS, 3, 5, 120, 80, 1, 5, 0, 120, 80},  // new best score
      {GAME_MODEL::CHALLENGE, 6, 5, 0, 0, 1, 6, 5, 0, 0},      // a new level
      {GAME_MODEL::CHALLENGE, 4, 5, 0, 0, 0, 5, 0, 0, 0},      // below the best
      {GAME_MODEL::CHALLENGE, 0, 0, 0, 0, 1, 1, 0, 0, 0},      // level 0 counts as 1
  };
  for (const Case& c : cases) {
    GameUser& user = GameUser::User();
    user.model = c.model;
    user.level = c.level;
    user.best_level = c.best_level;
    // Cleared in each round because the record is shared: a value other than 0 afterwards was
    // written by this round's update.
    user.pre_best_level = 0;
    user.score = c.score;
    user.best_score = c.best_score;
    user.pre_best_score = 0;
    // Neither outcome yields 7, so the check shows that the update sets the action in both cases.
    user.action = 7;
    // The play count runs on from case to case, so it is compared with its value just before the
    // update.
    int play = user.play;
    user.GameOverUpdate();
    EXPECT_EQ(user.play, play + 1);
    EXPECT_EQ(user.action, c.wantAction);
    EXPECT_EQ(user.best_level, c.wantBestLevel);
    EXPECT_EQ(user.pre_best_level, c.wantPreBestLevel);
    EXPECT_EQ(user.best_score, c.wantBestScore);
    EXPECT_EQ(user.pre_best_score, c.wantPreBestScore);
    // Nothing here calls UpdateData, so the stored count shows that GameOverUpdate saves by
    // itself.
    Value stored = Value::Parse(engine::Prefs::GetString("OstrelUser")).value();
    EXPECT_EQ(stored["play"], play + 1) << "saved at once";
  }
  GameUser::ResetAll();
  // The last case left action at 1, so this 0 comes from ResetAll.
  EXPECT_EQ(GameUser::User().action, 0);
}

TEST_F(BattleUserTest, RegisterSendsTheSignedRecordAndMergesTheReply) {
  GameUser& user = GameUser::User();
  user.play = 5;
  user.score = 33;
  user.level = 8;
  user.best_level = 7;
  user.pre_best_level = 6;
  user.cur_level = 8;
  user.round = 4;
  user.model = GAME_MODEL::CLASSICS;
  user.subid = "Wind";
  user.name = "Neo";
  // Differs from the constructor's 3, so the check after the merge can tell the two sources apart.
  user.wind = 1;
  // The server's copy: lower play count, empty name, sound off, no wind, keys in other cases,
  // a key the client does not know.
  Answer("/api/Ostrel", {200, R"({"id":77,"play":2,"name":"","sound":0,"Best_Level":9,"LEVEL":1,
                                  "honor":"将军","infect":0.5,"model":0,"score":1,"extra":[1,2]})"});
  GameUser* got = nullptr;
  int calls = 0;
  auto seq = engine::LogRing::LastSeq();
  GameUser::Register([&](GameUser* u) {
    ++calls;
    got = u;
  }, 1);
  // The reply has to merge into the record as it stands on arrival: were an older copy put back,
  // this move would be lost.
  user.round = 5;  // a move made while the request is away
  RunUntilIdle();

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& r = requests[0];
  EXPECT_EQ(r.method, "POST");
  EXPECT_EQ(r.target, "/api/Ostrel");
  EXPECT_EQ(r.header("content-type"), "application/json; charset=UTF-8");
  // Without an account the header carries the text "null", as GetAccessToken returns it.
  EXPECT_EQ(r.header("authorization"), "null");
  Value body = Value::Parse(r.body).value();
  EXPECT_EQ(body["ucode"], BaseUser::GetActivation()) << "without an account the activation code stands in";
  EXPECT_EQ(body["acode"], BaseUser::GetActivation());
  EXPECT_EQ(body["uid"], "0");
  EXPECT_EQ(body["mobile"], "");
  EXPECT_EQ(body["dappid"], "Ostrel");
  EXPECT_EQ(body["action"], 1);
  EXPECT_EQ(body["model"], 1);
  EXPECT_TRUE(body["name"].IsString());
  // An honor that was not set travels as JSON null, not as an empty string.
  EXPECT_TRUE(body["honor"].IsNull());
  EXPECT_TRUE(body["infect"].IsNumber());
  EXPECT_TRUE(body["completed"].IsBool());
  EXPECT_TRUE(body["id"].IsInteger());
  EXPECT_TRUE(body["update_time"].IsString());
  EXPECT_TRUE(DateTime::ParseIso(body["update_time"].AsString()));
  // A field added to the record or its base changes this count, so the number has to change with
  // it.
  EXPECT_EQ(body.Size(), 48u) << "every field of the record and its base, nothing else";
  // The signature covers these nine values as text, taken from the record as it was at Register.
  // The test recomputes it with the key from the configuration, so a change to the list must be
  // made on both sides.
  EXPECT_EQ(body["sign"], Util::GetAppSign({{"ucode", BaseUser::GetActivation()},
                                            {"mobile", ""},
                                            {"dappid", "Ostrel"},
                                            {"score", "33"},
                                            {"best_score", "0"},
                                            {"pre_best_score", "0"},
                                            {"level", "8"},
                                            {"best_level", "7"},
                                            {"pre_best_level", "6"}},
                                           accounttest::kSigningKey));

  ASSERT_EQ(calls, 1);
  // The callback receives the shared record itself, not a copy of the reply.
  ASSERT_EQ(got, &GameUser::User());
  // References such as user stay valid because the reply is merged in place.
  EXPECT_EQ(&GameUser::User(), &user) << "the shared record keeps its address";
  EXPECT_EQ(user.id, 77);
  // The player's 5 stays over the server's lower 2. In the same way the empty name and the sound
  // setting in the reply don't replace the local ones.
  EXPECT_EQ(user.play, 5);
  EXPECT_EQ(user.name, "Neo");
  EXPECT_EQ(user.sound, 1);
  EXPECT_EQ(user.wind, 3) << "absent from the reply: the constructor's value";
  // The reply spells it "Best_Level", so keys are matched without regard to case, and the server's
  // 9 replaces the local 7.
  EXPECT_EQ(user.best_level, 9);
  EXPECT_EQ(user.honor, "将军");
  EXPECT_EQ(user.infect, 0.5f);
  // Level, score and model stay local although the reply carries other values for them: they
  // belong to the game in progress.
  EXPECT_EQ(user.level, 8);
  EXPECT_EQ(user.score, 33);
  EXPECT_EQ(user.model, GAME_MODEL::CLASSICS);
  EXPECT_EQ(user.subid, "Wind");
  EXPECT_EQ(user.round, 5);
  Value stored = Value::Parse(engine::Prefs::GetString("OstrelUser")).value();
  // The merged record is written back too, so a restart would find the server's 9.
  EXPECT_EQ(stored["best_level"], 9);
  EXPECT_FALSE(engine::LogRing::Contains(accounttest::kSigningKey, seq));
}

TEST_F(BattleUserTest, FailedRegistrationLeavesProgressAndCallsBackWithNothing) {
  // The case without a response ends only by timeout, so the limit is kept short.
  engine::Config::Set("server.timeout_seconds", "0.3");
  struct Case {
    const char* name;
    testsupport::CannedReply reply;
  };
  // The cases fail at different stages: the status, the connection, the parsing, the shape of the
  // body, or the kind of one field. The last is valid JSON, but a text can't fill best_level.
  const Case cases[] = {
      {"404", {404, R"({"best_level":99})"}},
      {"500", {500, "error"}},
      {"no response", {200, "", "", true}},
      {"null body", {200, "null"}},
      {"malformed", {200, R"({"best_level":99,)"}},
      {"not an object", {200, "[1,2,3]"}},
      {"wrong kind", {200, R"({"best_level":"many"})"}},
  };
  for (const Case& c : cases) {
    Answer("/api/Ostrel", c.reply);
    GameUser& user = GameUser::User();
    // Set anew in each round, so a change left by one failure can't hide in the next; 99 in a
    // reply must not get through.
    user.best_level = 4;
    user.play = 2;
    int calls = 0;
    // Starts non-null, so the null checked below must have come from the callback.
    GameUser* got = &user;
    GameUser::Register([&](GameUser* u) {
      ++calls;
      got = u;
    }, 0);
    RunUntilIdle();
    EXPECT_EQ(calls, 1) << c.name;
    EXPECT_EQ(got, nullptr) << c.name;
    EXPECT_EQ(user.best_level, 4) << c.name;
    EXPECT_EQ(user.play, 2) << c.name;
  }
}

TEST_F(BattleUserTest, RegistrationsGoOutOneAtATimeInTheOrderTheyWereMade) {
  // The first launch registers with action 0 and the profile dialog with action 1; were both away at
  // once, the server could store the older one last. Each is sent only after the one before it has
  // its answer, a failed one included, and one made in a callback goes after those already waiting.
  Answer("/api/Ostrel", {500, "busy"});
  // Collects the callbacks in the order they run, with success and failure told apart by the text.
  std::vector<std::string> calls;
  GameUser::Register([&](GameUser* u) {
    calls.push_back(u ? "first" : "first failed");
    // The first callback runs before the next request is sent, so this new reply already serves
    // the waiting profile registration.
    Answer("/api/Ostrel", {200, R"({"id":5})"});
    // Made inside a callback while the profile's registration is waiting, so it must come third.
    GameUser::Register([&](GameUser* v) { calls.push_back(v ? "from a callback" : "from a callback failed"); }, 0);
  }, 0);
  // Changed after the first Register and before the second, so the name has to appear in the
  // second request.
  GameUser::User().name = "小明同学";
  GameUser::Register([&](GameUser* u) { calls.push_back(u ? "profile" : "profile failed"); }, 1);
  EXPECT_EQ(engine::net::HttpClient::Get().pending(), 1u) << "the profile's registration waits for the first";
  RunUntilIdle();

  EXPECT_EQ(calls, (std::vector<std::string>{"first failed", "profile", "from a callback"}));
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  std::vector<std::int64_t> actions;
  // The bodies are read in order of arrival; the action number tells which registration each one
  // was.
  for (const auto& r : requests) actions.push_back(Value::Parse(r.body).value()["action"].AsInt64());
  EXPECT_EQ(actions, (std::vector<std::int64_t>{0, 1, 0}));
  EXPECT_EQ(Value::Parse(requests[1].body).value()["name"], "小明同学") << "the record as it was when registered";
  EXPECT_EQ(GameUser::User().id, 5);
}

TEST_F(BattleUserTest, AccountIdentityAndTokenGoWithTheRequestButNeverIntoTheLog) {
  auto account = std::make_unique<BaseUser>();
  account->uid = 31;
  account->ucode = "U-31";
  account->mobile = "139";
  account->token = "secret-token-xyz";
  BaseUser::UpdateUser(std::move(account));
  Answer("/api/Ostrel", {200, R"({"id":1})"});
  // Taken after the account was saved, so the token search covers the registration and its reply.
  auto seq = engine::LogRing::LastSeq();
  // A registration needs no callback; the reply is merged all the same, as the id of 1 shows at
  // the end.
  GameUser::Register(nullptr, 0);
  RunUntilIdle();
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].header("authorization"), "secret-token-xyz");
  Value body = Value::Parse(requests[0].body).value();
  EXPECT_EQ(body["ucode"], "U-31");
  // The account's number 31 travels as decimal text in this record.
  EXPECT_EQ(body["uid"], "31");
  EXPECT_EQ(body["mobile"], "139");
  EXPECT_FALSE(engine::LogRing::Contains("secret-token-xyz", seq));
  EXPECT_EQ(GameUser::User().id, 1);
}

}  // namespace
