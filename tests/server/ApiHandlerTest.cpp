/*
 * Drives the server's API handler with JSON bodies, without a network, and checks the replies, the
 * rankings and what reached the store. The tests on the Api fixture run over both kinds of store;
 * those on SqliteApi need the embedded one, and the GameStore tests open database files directly.
 * Helpers build complete records and sign them last, since a signature covers the values at that
 * moment: a test that changes a signed field has to sign again or expect a refusal.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>

#include "server/ApiHandler.h"
#include "server/RecordSchema.h"
#include "server/GameStore.h"
#include "server/SqliteStore.h"
#include "tests/server/ServerTestUtil.h"
#include "tests/server/StoreUnderTest.h"

using namespace Zenmoor::Server;
using nlohmann::json;
using zmtest::Sign;

namespace {

// The API over each store: what a client sees must not depend on where the data lives.
class Api : public ::testing::TestWithParam<std::string> {
 protected:
  // Sends one request, checks its status and returns the parsed reply. Refusals must be JSON
  // objects too, so that check applies whatever the status.
  json Call(const char* method, const char* path, const json& body, int expectStatus = 200) {
    ApiResponse r = api.Handle(method, path, body.dump());
    EXPECT_EQ(r.status, expectStatus) << path << ": " << r.body;
    // With exceptions off, a reply that is not JSON becomes a discarded value and fails the next
    // check instead of throwing out of the test.
    json parsed = json::parse(r.body, nullptr, false);
    EXPECT_TRUE(parsed.is_object()) << r.body;
    return parsed;
  }
  // Builds a signed game-over. In the rankings below, model 1 counts by score and model 0 by best
  // level. The level and the score each fill both the current and the best field.
  json BattleGameOver(const std::string& ucode, int model, int score, int bestLevel, const char* subid = nullptr) {
    json r = {{"ucode", ucode}, {"error", 0}, {"reason", nullptr}, {"uid", "0"}, {"mobile", ""},
              {"acode", "a"}, {"dappid", "Ostrel"}, {"action", 1}, {"play", 1}, {"sign", nullptr},
              {"device", "d"}, {"level", bestLevel}, {"best_level", bestLevel}, {"pre_best_level", 0},
              {"pre_total_completed", 0}, {"total_completed", 0}, {"total", 0}, {"completed", false},
              {"data", nullptr}, {"ver", "0.1.0"}, {"ch", "Ostrel"}, {"ver_code", "16"}, {"score", score},
              {"best_score", score}, {"pre_best_score", 0}, {"cur_level", 1}, {"honor", nullptr},
              {"round", 3}, {"wind", 3}, {"model", model}, {"name", nullptr}};
    // No subid means the plain classic ranking "Ostrel_"; "Wind" leads to "Ostrel_Wind".
    r["subid"] = subid ? json(subid) : json(nullptr);
    Sign(r, zmtest::kBattleSigned);
    return r;
  }
  // dappid chooses the ranking and ucode the player whose place is wanted. The query carries no
  // signature.
  json RankQuery(const std::string& dappid, const std::string& ucode = "") {
    return {{"error", 0}, {"reason", nullptr}, {"sign", nullptr}, {"uid", 0}, {"ucode", ucode},
            {"mobile", ""}, {"acode", "x"}, {"dappid", dappid}, {"ver", "0.1.0"}, {"ch", "Ostrel"},
            {"ver_code", "16"}, {"s", false}, {"t", 0}, {"time", 0}, {"myRanking", 0}, {"total", 0},
            {"playMode", -1}, {"datas", nullptr}};
  }
  // ucode is empty here, so the message is stored under the acode.
  json Feedback(const std::string& question) {
    json r = {{"error", 0}, {"reason", nullptr}, {"uid", 0}, {"ucode", ""}, {"mobile", ""},
              {"acode", "acode1"}, {"dappid", "message"}, {"ver", "0.1.0"}, {"ch", "Ostrel"},
              {"ver_code", "16"}, {"s", false}, {"t", 0}, {"ask", "建议"}, {"q", question},
              {"contact", "qq 123"}};
    Sign(r, {"ucode", "dappid"});
    return r;
  }

  // Members are built in this order and destroyed in reverse: the handler needs the store first,
  // and the store must outlive it.
  std::unique_ptr<Store> owned = zmtest::MakeStore(GetParam());
  Store& store = *owned;
  ApiHandler api{store, zmtest::kSigningKey};
};

// What only the embedded store does: its in-memory index and its clock for the limits.
class SqliteApi : public Api {};

}  // namespace

TEST_P(Api, RegistrationStoresTheRecordAndMergesWithTheServersCopy) {
  json first = Call("POST", "/api/Ostrel", zmtest::BattleUser("u1", 5, 12, "小明"));
  EXPECT_GT(first["id"].get<long long>(), 0);
  EXPECT_EQ(first["error"], 0);
  EXPECT_TRUE(first["sign"].is_null());
  EXPECT_EQ(first["wind"], 3);

  // A reinstalled game: fresh progress and no nickname. The server keeps the best and the name.
  json again = zmtest::BattleUser("u1", 1, 2, "");
  // The record came signed from the helper; after the edit it is signed again.
  again["sex"] = 0;
  Sign(again, zmtest::kBattleSigned);
  json merged = Call("POST", "/api/Ostrel", again);
  EXPECT_EQ(merged["id"], first["id"]);
  // The larger value wins field by field: 5 against 1 here, and 12 plays against 2 below. The
  // empty name does not replace the stored one.
  EXPECT_EQ(merged["best_level"], 5);
  EXPECT_EQ(merged["play"], 12);
  EXPECT_EQ(merged["name"], "小明");
  EXPECT_EQ(merged["sex"], 0);  // the client's own choice
  EXPECT_EQ(merged["level"], 2);

  // A better copy from the client wins, and a new name replaces the old one.
  json better = zmtest::BattleUser("u1", 9, 30, "Ann");
  json reply = Call("POST", "/api/Ostrel", better);
  EXPECT_EQ(reply["best_level"], 9);
  EXPECT_EQ(reply["play"], 30);
  EXPECT_EQ(reply["name"], "Ann");
}

TEST_P(Api, PlayersWithoutAnAccountAreKnownByTheirActivationCode) {
  json record = zmtest::BattleUser("", 2, 1, "Bo");
  Sign(record, zmtest::kBattleSigned);
  Call("POST", "/api/Ostrel", record);
  // With an empty ucode the record is found under its acode.
  ASSERT_TRUE(store.FindUser("battle", "acode-").has_value());

  // With both codes empty there is nothing to store the player under, so the request is refused.
  record["acode"] = "";
  Sign(record, zmtest::kBattleSigned);
  Call("POST", "/api/Ostrel", record, 400);
}

TEST_P(Api, RefusesWhatTheClientWouldNeverSend) {
  json good = zmtest::BattleUser("u1", 1, 1, "x");
  json badSign = good;
  // The signature still belongs to the old level, so this is the one case in the table refused
  // with 403.
  badSign["best_level"] = 99;  // raised after signing
  json wrongType = good;
  // A number sent as a string is refused, not converted.
  wrongType["play"] = "12";
  struct Case {
    const char* method;
    const char* path;
    std::string body;
    int status;
  };
  // 403 is a wrong signature, 405 a known path with the wrong method, 404 an unknown path and 400
  // a body that cannot be used. The blank question is properly signed, so it fails for its content
  // alone.
  const Case cases[] = {
      {"POST", "/api/Ostrel", badSign.dump(), 403},
      {"POST", "/api/Ostrel", wrongType.dump(), 400},
      {"POST", "/api/Ostrel", "{not json", 400},
      {"POST", "/api/Ostrel", "null", 400},
      {"GET", "/api/Ostrel", good.dump(), 405},
      {"POST", "/api/QueryRanking", RankQuery("Ostrel").dump(), 405},
      {"POST", "/api/RankAsc", good.dump(), 404},
      {"POST", "/Ostrel", good.dump(), 404},
      {"GET", "/api/QueryRanking", RankQuery("").dump(), 400},
      {"POST", "/api/Message", Feedback("   ").dump(), 400},
  };
  for (const Case& c : cases) {
    // Goes to the handler directly, because some of these bodies are not JSON and Call takes a
    // JSON value.
    ApiResponse r = api.Handle(c.method, c.path, c.body);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.path << ": " << r.body;
    json body = json::parse(r.body, nullptr, false);
    ASSERT_TRUE(body.is_object()) << r.body;
    // The status is repeated inside the body, next to a readable reason.
    EXPECT_EQ(body["error"], c.status);
    EXPECT_TRUE(body["reason"].is_string());
  }
  EXPECT_FALSE(store.FindUser("battle", "u1").has_value());  // nothing refused was stored
}

TEST_P(Api, RankingsListTheBestFirstWithNamesAndThePlayersPlace) {
  // Only alice registers with a name here, and her best level is 0.
  Call("POST", "/api/Ostrel", zmtest::BattleUser("alice", 0, 1, "Alice"));
  Call("POST", "/api/OstrelGameOver", BattleGameOver("alice", 1, 900, 0));
  Call("POST", "/api/OstrelGameOver", BattleGameOver("bob", 1, 1234567, 0));
  Call("POST", "/api/OstrelGameOver", BattleGameOver("carol", 1, 50, 0));
  Call("POST", "/api/OstrelGameOver", BattleGameOver("carol", 1, 40, 0));  // a lower score keeps the best
  Call("POST", "/api/OstrelGameOver", BattleGameOver("dave", 1, 5000, 0, "Wind"));
  Call("POST", "/api/OstrelGameOver", BattleGameOver("erin", 0, 0, 7));    // challenge: by level

  // "Ostrel_" ranks by score: bob 1234567, alice 900, carol 50, which puts carol in place 3.
  // dave's variant and erin's level belong to other rankings.
  json classic = Call("GET", "/api/IndieQueryRanking", RankQuery("Ostrel_", "carol"));
  ASSERT_EQ(classic["datas"].size(), 3u);
  EXPECT_EQ(classic["datas"][0]["uid"], "bob");
  EXPECT_EQ(classic["datas"][0]["score"], 1234567.0);
  // bob has only sent a game-over and never a name, so the field is null.
  EXPECT_TRUE(classic["datas"][0]["name"].is_null());
  EXPECT_EQ(classic["datas"][1]["uid"], "alice");
  EXPECT_EQ(classic["datas"][1]["name"], "Alice");
  EXPECT_EQ(classic["datas"][2]["score"], 50.0);
  EXPECT_EQ(classic["total"], 3);
  EXPECT_EQ(classic["myRanking"], 3);
  EXPECT_EQ(classic["dappid"], "Ostrel_");

  json wind = Call("GET", "/api/QueryRanking", RankQuery("Ostrel_Wind"));
  ASSERT_EQ(wind["datas"].size(), 1u);
  EXPECT_EQ(wind["datas"][0]["uid"], "dave");
  // The query names no player, and 0 stands for no place.
  EXPECT_EQ(wind["myRanking"], 0);

  json levels = Call("GET", "/api/QueryRanking", RankQuery("Ostrel"));
  ASSERT_EQ(levels["datas"].size(), 1u);  // alice registered with best level 0: not ranked
  EXPECT_EQ(levels["datas"][0]["uid"], "erin");
  EXPECT_EQ(levels["datas"][0]["score"], 7.0);

  // An unknown ranking is an empty list with status 200, not an error.
  EXPECT_EQ(Call("GET", "/api/QueryRanking", RankQuery("nobody"))["datas"].size(), 0u);
  // Each of the six is kept, also carol's lower score, which did not change a ranking.
  EXPECT_EQ(store.GameOverCount("battle"), 6);
}

TEST_P(Api, ShootingRecordsRankUnderParvel) {
  json user = {{"id", 0}, {"ucode", "s1"}, {"acode", "a"}, {"mobile", ""}, {"dappid", "Parvel"},
               {"play", 4}, {"score", 10}, {"best_score", 80}, {"pre_best_score", 0}, {"coin", 7},
               {"ss_level", 2}, {"bp_level", 1}, {"sign", nullptr}};
  // Only these two fields are covered, so the best_score of 80 could be changed without breaking
  // the signature.
  Sign(user, {"ucode", "dappid"});
  EXPECT_EQ(Call("POST", "/api/Parveling", user)["coin"], 7);
  // The shooting registration's best is not signed: it stays out of the ranking.
  EXPECT_EQ(Call("GET", "/api/IndieQueryRanking", RankQuery("Parvel"))["total"], 0);
  json over = {{"ucode", "s2"}, {"acode", "b"}, {"mobile", ""}, {"dappid", "Parvel"}, {"type", 0},
               {"score", 120}, {"best_score", 120}, {"pre_best_score", 0}, {"coin", 3}, {"stars", 0}};
  // This signature does cover the scores, which is why s2 enters the ranking and s1 does not.
  Sign(over, {"ucode", "mobile", "dappid", "score", "best_score", "pre_best_score"});
  Call("POST", "/api/ParvelingGameOver", over);
  json ranks = Call("GET", "/api/IndieQueryRanking", RankQuery("Parvel"));
  ASSERT_EQ(ranks["datas"].size(), 1u);
  EXPECT_EQ(ranks["datas"][0]["uid"], "s2");

  // The shooter's game-over signs six pairs: a record signed like the user record is refused.
  Sign(over, {"ucode", "dappid"});
  // The values are the same as in the accepted record; only the set of signed fields differs.
  Call("POST", "/api/ParvelingGameOver", over, 403);
}

TEST_P(Api, FeedbackIsStoredAsTyped) {
  // The quote and the SQL in the text must arrive in the store as plain characters.
  const std::string question = "Robert'); DROP TABLE messages;-- 好玩吗？";
  json reply = Call("POST", "/api/Message", Feedback(question));
  EXPECT_EQ(reply["q"], question);
  EXPECT_EQ(reply["error"], 0);
  auto messages = store.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].question, question);
  EXPECT_EQ(messages[0].ask, "建议");
  EXPECT_EQ(messages[0].contact, "qq 123");
  // The fallback to the acode, as for players without an account.
  EXPECT_EQ(messages[0].ucode, "acode1");
}

TEST_P(Api, NoBodyBringsTheServerDown) {
  // 70000 opened brackets would exhaust the stack of a parser that recurses without a limit; the
  // handler has to answer 400 instead.
  const std::string deep = std::string(70000, '[');
  for (const char* path : {"/api/Ostrel", "/api/Parveling", "/api/OstrelGameOver", "/api/ParvelingGameOver",
                           "/api/Message"}) {
    EXPECT_EQ(api.Handle("POST", path, deep).status, 400) << path;
  }
  EXPECT_EQ(api.Handle("GET", "/api/QueryRanking", deep).status, 400);

  // A signed game-over carrying a deeply nested key it does not have: refused, nothing stored.
  json over = BattleGameOver("deep", 1, 10, 0);
  std::string body = over.dump();
  // Position 1 is right after the opening brace, so the key becomes the object's first. Working on
  // the text avoids building the nested value in the test itself.
  body.insert(1, "\"junk\":" + std::string(70000, '[') + std::string(70000, ']') + ",");
  EXPECT_EQ(api.Handle("POST", "/api/OstrelGameOver", body).status, 400);
  // Nested a little: accepted, and the unknown key is not kept.
  over["junk"] = {{"a", {{"b", 1}}}};
  json reply = Call("POST", "/api/OstrelGameOver", over);
  EXPECT_FALSE(reply.contains("junk"));
  // Only the second body was stored; the deeply nested one left nothing behind.
  EXPECT_EQ(store.GameOverCount("battle"), 1);
}

TEST_P(Api, RankingsMoveOnlyBySignedGameOversUnderTheGamesIds) {
  // The shooting registration signs no score: its best does not rank.
  json shoot = {{"ucode", "s"}, {"acode", "a"}, {"dappid", "Parvel"}, {"best_score", 2147483647}, {"sign", nullptr}};
  // The signature is valid and the registration is accepted, so the empty ranking below comes from
  // the score being unsigned, not from a refusal.
  Sign(shoot, {"ucode", "dappid"});
  Call("POST", "/api/Parveling", shoot);
  EXPECT_EQ(Call("GET", "/api/QueryRanking", RankQuery("Parvel"))["total"], 0);
  // The battle registration signs its bests: they rank, but the level rises by one at a time there too.
  Call("POST", "/api/Ostrel", zmtest::BattleUser("b", 4, 1, "B"));
  Call("POST", "/api/Ostrel", zmtest::BattleUser("b", 40, 2, "B"));
  // The entry starts at 4, and the claim of 40 raises it by one step to 5.
  EXPECT_EQ(Call("GET", "/api/QueryRanking", RankQuery("Ostrel"))["datas"][0]["score"], 5.0);

  // The unsigned variant picks among the game's classic rankings only.
  Call("POST", "/api/OstrelGameOver", BattleGameOver("c", 1, 100, 0, "Nowhere"), 400);
  // The same values as in the refused request, now with a variant the game has.
  Call("POST", "/api/OstrelGameOver", BattleGameOver("c", 1, 100, 0, "Wind"));
  EXPECT_EQ(Call("GET", "/api/QueryRanking", RankQuery("Ostrel_Nowhere"))["total"], 0);
  EXPECT_EQ(Call("GET", "/api/QueryRanking", RankQuery("Ostrel_Wind"))["total"], 1);
  // The refused variant did not count as a game either.
  EXPECT_EQ(store.GameOverCount("battle"), 1);
}

TEST_P(Api, AReplayedBodyCountsOnce) {
  json over = BattleGameOver("r", 1, 300, 0);
  const ApiResponse first = api.Handle("POST", "/api/OstrelGameOver", over.dump());
  ASSERT_EQ(first.status, 200);
  json padded = over;
  padded["extra"] = 1;             // unsigned additions do not make it another game
  padded["device"] = "elsewhere";
  // The same bytes, the same JSON with other spacing, and the same signed values with unsigned
  // fields added or changed. A replay therefore cannot be recognised by comparing raw bodies.
  const std::string bodies[] = {over.dump(), over.dump(2), padded.dump()};
  for (const std::string& body : bodies) {
    const ApiResponse again = api.Handle("POST", "/api/OstrelGameOver", body);
    EXPECT_EQ(again.status, 200);
    // A replay gets the first answer again, byte for byte, so a client that lost the reply and
    // sends again sees nothing unusual.
    EXPECT_EQ(again.body, first.body);
  }
  EXPECT_EQ(store.GameOverCount("battle"), 1);

  // A registration replayed after a rename does not rename the player back.
  const json asAnn = zmtest::BattleUser("p", 2, 3, "Ann");
  const ApiResponse annReply = api.Handle("POST", "/api/Ostrel", asAnn.dump());
  Call("POST", "/api/Ostrel", zmtest::BattleUser("p", 2, 3, "Bea"));
  const ApiResponse replayed = api.Handle("POST", "/api/Ostrel", asAnn.dump());
  // The reply is the old one, with the old name, while the stored record keeps the newer name.
  EXPECT_EQ(replayed.body, annReply.body);
  EXPECT_EQ((*store.FindUser("battle", "p"))["name"], "Bea");

  // The same feedback sent twice is one message.
  Call("POST", "/api/Message", Feedback("once"));
  Call("POST", "/api/Message", Feedback("once"));
  EXPECT_EQ(store.Messages().size(), 1u);
}

TEST_P(Api, ABestLevelRisesByOnePerGameOver) {
  // Reads the first entry of the level ranking; l is the only player in it.
  auto level = [&] { return Call("GET", "/api/QueryRanking", RankQuery("Ostrel"))["datas"][0]["score"]; };
  Call("POST", "/api/OstrelGameOver", BattleGameOver("l", 0, 0, 2));  // the first won battle
  EXPECT_EQ(level(), 2.0);
  Call("POST", "/api/OstrelGameOver", BattleGameOver("l", 0, 0, 3));
  EXPECT_EQ(level(), 3.0);
  // The largest 32-bit value moves the entry only from 3 to 4, and the 900 after it only from 4 to
  // 5. The claims differ from each other, so none of them is taken for a replay.
  Call("POST", "/api/OstrelGameOver", BattleGameOver("l", 0, 0, 2147483647));
  EXPECT_EQ(level(), 4.0);
  Call("POST", "/api/OstrelGameOver", BattleGameOver("l", 0, 0, 900));
  EXPECT_EQ(level(), 5.0);
}

TEST_P(SqliteApi, RankingPlacesAndTotalsComeFromTheIndexNotTheDatabase) {
  // Gives 300 players the scores 1 to 300, so p0 is last and p299 first. A player for each write
  // also keeps the limit per player out of the way. The lambda is called at once and only builds
  // the signed body.
  for (int i = 0; i < 300; ++i) Call("POST", "/api/ParvelingGameOver", [&] {
      json over = {{"ucode", "p" + std::to_string(i)}, {"acode", "a"}, {"mobile", ""}, {"dappid", "Parvel"},
                   {"score", i + 1}, {"best_score", i + 1}, {"pre_best_score", 0}};
      Sign(over, {"ucode", "mobile", "dappid", "score", "best_score", "pre_best_score"});
      return over;
    }());
  Call("GET", "/api/QueryRanking", RankQuery("Parvel"));  // the top rows and their names are read once
  // The cast is valid because this suite runs with the "sqlite" store only.
  auto& sqlite = static_cast<SqliteStore&>(store);
  const long long before = sqlite.statementsRun();
  json reply = Call("GET", "/api/QueryRanking", RankQuery("Parvel", "p0"));
  // The earlier query asked for nobody's place, so this also shows that finding p0's place needs
  // no statement.
  EXPECT_EQ(sqlite.statementsRun(), before);
  EXPECT_EQ(reply["total"], 300);
  EXPECT_EQ(reply["myRanking"], 300);
  // The list is cut at the limit, while the total and the place still count the whole ranking.
  EXPECT_EQ(reply["datas"].size(), static_cast<size_t>(ApiHandler::kMaxRankRows));
  EXPECT_EQ(reply["datas"][0]["uid"], "p299");
  EXPECT_EQ(Call("GET", "/api/QueryRanking", RankQuery("Parvel", "p299"))["myRanking"], 1);
}

// Two stores on one file act as two server instances. The first reads a level and writes it back
// raised by one; if the other could write in between, its value would be lost or the raise would
// start from an old number.
TEST(GameStoreTransaction, ARegistrationsReadAndSaveHoldTheWriteLock) {
  zmtest::TempFolder folder;
  GameStore one, other;
  std::string error;
  ASSERT_TRUE(one.Open(folder.File("d.db"), error)) << error;
  ASSERT_TRUE(other.Open(folder.File("d.db"), error)) << error;
  // Both stores run on this thread, so waiting for the lock could not help: the holder goes on
  // only after the other returns. With no waiting time the blocked write fails at once.
  other.SetBusyTimeout(0);
  ASSERT_GT(one.SaveUser("battle", "u", "", {{"best_level", 20}}), 0);
  const bool committed = one.Transaction([&] {
    auto read = one.FindUser("battle", "u");
    // Between this read and the save, another instance cannot write the player.
    EXPECT_FALSE(other.Transaction([&] { return other.SaveUser("battle", "u", "", {{"best_level", 10}}) != 0; }));
    // The callback's result decides whether the transaction commits, so a failed save must return
    // false.
    return one.SaveUser("battle", "u", "", {{"best_level", IntField(read->record, "best_level") + 1}}) != 0;
  });
  EXPECT_TRUE(committed);
  // 20 + 1, read through the other connection, which shows that the raise was committed and the
  // write of 10 left no trace.
  EXPECT_EQ(other.FindUser("battle", "u")->record["best_level"], 21);
}

TEST(GameStoreFiles, ANewDatabaseIsTheOwnersAloneAndAnOldOneStillOpens) {
  zmtest::TempFolder folder;
  const std::string path = folder.File("d.db");
  {
    // The scope closes the store before the files are checked.
    GameStore store;
    std::string error;
    ASSERT_TRUE(store.Open(path, error)) << error;
    ASSERT_GT(store.SaveUser("battle", "u", "", {{"a", 1}}), 0);
  }
  for (const std::string& file : {path, path + "-wal", path + "-shm"}) {
    std::error_code ec;
    // SQLite removes the -wal and -shm files when the last connection closes, so they may be gone;
    // if they are there, they must be private too.
    if (!std::filesystem::exists(file, ec)) continue;
    const auto perms = std::filesystem::status(file).permissions();
    EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none)
        << file;
  }

  // A file from before replay keys existed opens, keeps its rows and takes new ones.
  const std::string old = folder.File("old.db");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(old.c_str(), &db), SQLITE_OK);
    // This table has no column for a replay key, so opening the file has to make up for it without
    // losing the row.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE game_overs(id INTEGER PRIMARY KEY AUTOINCREMENT, game TEXT NOT NULL, "
                           "ucode TEXT NOT NULL, record TEXT NOT NULL, received INTEGER NOT NULL DEFAULT 0);"
                           "INSERT INTO game_overs(game, ucode, record) VALUES('battle', 'x', '{}');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // Closed before the store opens the same file, so that no second connection is in the way.
    sqlite3_close(db);
  }
  GameStore store;
  std::string error;
  ASSERT_TRUE(store.Open(old, error)) << error;
  EXPECT_EQ(store.GameOverCount("battle"), 1);
  // The first use of a key adds a row and the second is reported as a replay. With the row from
  // the old file that makes two.
  EXPECT_EQ(store.AddGameOver("battle", "x", json::object(), "k"), GameStore::Added::New);
  EXPECT_EQ(store.AddGameOver("battle", "x", json::object(), "k"), GameStore::Added::Replay);
  EXPECT_EQ(store.GameOverCount("battle"), 2);
}

TEST(GameStoreFiles, AnOnlineBackupIsACompleteCopyForTheOwnerAlone) {
  zmtest::TempFolder folder;
  GameStore store, writer;
  std::string error;
  ASSERT_TRUE(store.Open(folder.File("live.db"), error)) << error;
  ASSERT_TRUE(writer.Open(folder.File("live.db"), error)) << error;
  // Written through one connection and backed up through another while both are open, so the copy
  // must also hold what the writer has just committed.
  ASSERT_GT(writer.SaveUser("battle", "u", "Ann", {{"best_level", 3}}), 0);
  ASSERT_TRUE(writer.RaiseRank("Ostrel", "u", 3, 1));
  ASSERT_TRUE(store.Backup(folder.File("copy.db"), error)) << error;
  EXPECT_FALSE(store.Backup(folder.File("copy.db"), error)) << "an existing file is not overwritten";

  const auto perms = std::filesystem::status(folder.File("copy.db")).permissions();
  EXPECT_EQ(perms & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  GameStore copy;
  ASSERT_TRUE(copy.Open(folder.File("copy.db"), error)) << error;
  // The copy is opened as a store of its own, which shows that it is a usable database and not
  // just a file that exists.
  EXPECT_EQ(copy.FindUser("battle", "u")->record["best_level"], 3);
  ASSERT_EQ(copy.Ranks("Ostrel", 10).size(), 1u);
  // The ranking entry was raised without a name; "Ann" comes from the user record, so both had to
  // be copied.
  EXPECT_EQ(copy.Ranks("Ostrel", 10)[0].name, "Ann");
}

TEST_P(SqliteApi, WritesAreLimitedPerPlayerAndRequestsPerAddress) {
  auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  // The lambda holds a reference to now, so adding to now moves the handler's clock. Until then
  // time stands still and no allowance comes back.
  api.SetClock([&] { return now; });
  int stored = 0, limited = 0;
  for (int i = 0; i < 40; ++i) {
    // The score differs each time, so these are 40 separate games and not replays.
    const ApiResponse r = api.Handle("POST", "/api/OstrelGameOver", BattleGameOver("fast", 1, 100 + i, 0).dump());
    stored += r.status == 200;
    limited += r.status == 429;
  }
  // With the clock stopped, exactly the burst gets through and the rest must be 429, not some
  // other refusal.
  EXPECT_EQ(stored, static_cast<int>(ApiHandler::kPlayerWritesBurst));
  EXPECT_EQ(limited, 40 - stored);
  Call("POST", "/api/OstrelGameOver", BattleGameOver("other", 1, 5, 0));  // another player is not held back
  for (int i = 0; i < 40; ++i)  // a home screen opened again and again registers each time
    Call("POST", "/api/Ostrel", zmtest::BattleUser("fast", 1, i, "F"));
  // Two seconds have to give back at least one write, which the next call uses.
  now += std::chrono::seconds(2);
  Call("POST", "/api/OstrelGameOver", BattleGameOver("fast", 1, 999, 0));

  int answered = 0;
  for (int i = 0; i < 300; ++i)
    answered += api.Handle("GET", "/api/QueryRanking", RankQuery("Parvel").dump(), "192.0.2.7").status == 200;
  // 300 queries from one address at a single moment: only the burst is answered. The request after
  // this comes from a second address and shows that each has an allowance of its own.
  EXPECT_EQ(answered, static_cast<int>(ApiHandler::kAddressBurst));
  EXPECT_EQ(api.Handle("GET", "/api/QueryRanking", RankQuery("Parvel").dump(), "192.0.2.8").status, 200);
}

TEST_P(Api, ABarredPlayerLosesItsEntriesAndIsRefused) {
  Call("POST", "/api/OstrelGameOver", BattleGameOver("cheat", 1, 2000000000, 0));
  Call("POST", "/api/OstrelGameOver", BattleGameOver("cheat", 0, 0, 5));
  Call("POST", "/api/OstrelGameOver", BattleGameOver("fair", 1, 300, 0));
  // Returns how many entries were removed; fair has one. Removing scores is not barring, and the
  // last line shows that fair may still play.
  EXPECT_EQ(store.RemoveScores("fair"), 1);
  ASSERT_TRUE(store.Bar("cheat"));
  // The store was changed behind the handler's back, so the handler has to load its rankings again
  // to match.
  api.LoadRankings();  // what the server does at start
  for (const char* id : {"Ostrel_", "Ostrel"}) EXPECT_EQ(Call("GET", "/api/QueryRanking", RankQuery(id))["total"], 0);
  Call("POST", "/api/OstrelGameOver", BattleGameOver("cheat", 1, 10, 0), 403);
  Call("POST", "/api/Ostrel", zmtest::BattleUser("cheat", 1, 1, "c"), 403);
  // 301 and not 300, because the same game-over again would count as a replay and prove nothing
  // about new games.
  Call("POST", "/api/OstrelGameOver", BattleGameOver("fair", 1, 301, 0));
}

INSTANTIATE_TEST_SUITE_P(Stores, Api, ::testing::Values("sqlite", "cluster"), zmtest::StoreName);
// SqliteApi inherits the fixture but gets only the embedded store, which its cast to SqliteStore
// relies on.
INSTANTIATE_TEST_SUITE_P(Stores, SqliteApi, ::testing::Values("sqlite"), zmtest::StoreName);
