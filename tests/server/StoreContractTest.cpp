// The contract every store keeps, run against the embedded SQLite store and the PostgreSQL + Redis
// store alike; then what only the deployment store has (schema versions, rebuilding Redis).
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <functional>
#include <random>
#include <thread>

#include "server/ApiHandler.h"
#include "server/PostgresPool.h"
#include "server/RecordSchema.h"
#include "tests/server/StoreUnderTest.h"

using namespace Zenmoor::Server;
using nlohmann::json;

namespace {

std::string MakeReplyText(json merged, long long id) {
  merged["id"] = id;
  return merged.dump();
}

class StoreContract : public ::testing::TestWithParam<std::string> {
 protected:
  Store::Saved Register(const std::string& game, const std::string& ucode, const json& record,
                        const std::string& key, const std::vector<RankMove>& moves = {}, long long time = 1000) {
    return store->Register(game, ucode, record, game == "battle" ? BattleUserMerge() : ShootUserMerge(), key, moves,
                           time, MakeReplyText);
  }
  Store::Added GameOver(const std::string& ucode, const std::string& rankId, long long value, const std::string& key,
                        long long time, json* original = nullptr) {
    return store->AddGameOver("battle", ucode, json{{"score", value}, {"key", key}}, key, RankMove{rankId, value},
                              time, original);
  }
  std::optional<ClusterSettings> cluster =
      GetParam() == "cluster" ? std::optional(zmtest::FreshClusterSettings()) : std::nullopt;
  std::unique_ptr<Store> store = cluster ? zmtest::OpenCluster(*cluster) : zmtest::MakeStore(GetParam());
};

TEST_P(StoreContract, ARegistrationMergesWithTheStoredCopyByTheGamesRules) {
  struct Case {
    const char* what;
    const char* game;
    json stored, incoming, expected;  // `expected`: the fields checked in the merged record
  };
  const Case cases[] = {
      {"a reinstalled game keeps the server's progress", "battle",
       {{"best_level", 20}, {"pre_best_level", 19}, {"play", 40}, {"name", "小明"}, {"honor", "gold"}},
       {{"best_level", 1}, {"pre_best_level", 0}, {"play", 2}, {"name", ""}, {"honor", nullptr}, {"sex", 0}},
       {{"best_level", 20}, {"pre_best_level", 19}, {"play", 40}, {"name", "小明"}, {"honor", "gold"}, {"sex", 0}}},
      {"a better copy from the client wins whole", "battle",
       {{"best_level", 3}, {"pre_best_level", 2}, {"best_score", 100}, {"pre_best_score", 50}, {"name", "a"}},
       {{"best_level", 9}, {"pre_best_level", 8}, {"best_score", 300}, {"pre_best_score", 100}, {"name", "b"}},
       {{"best_level", 9}, {"pre_best_level", 8}, {"best_score", 300}, {"pre_best_score", 100}, {"name", "b"}}},
      {"each best on its own, the before value with its best", "battle",
       {{"best_level", 3}, {"best_score", 900}, {"pre_best_score", 700}},
       {{"best_level", 4}, {"best_score", 10}, {"pre_best_score", 0}},
       {{"best_level", 4}, {"best_score", 900}, {"pre_best_score", 700}}},
      {"a field missing from the new copy is taken from the stored one", "battle",
       {{"name", "kept"}, {"play", 5}},
       {{"best_level", 1}},
       {{"name", "kept"}, {"play", 5}}},
      {"the earliest creation time wins; the minimum date-time is unset", "battle",
       {{"create_time", "2026-01-02T00:00:00"}},
       {{"create_time", "0001-01-01T00:00:00"}},
       {{"create_time", "2026-01-02T00:00:00"}}},
      {"a later stored creation time does not replace an earlier one", "battle",
       {{"create_time", "2026-05-01T00:00:00"}},
       {{"create_time", "2026-01-02T00:00:00"}},
       {{"create_time", "2026-01-02T00:00:00"}}},
      {"an unset stored creation time is not taken", "battle",
       {{"create_time", "0001-01-01T00:00:00"}},
       {{"create_time", "2026-03-03T00:00:00"}},
       {{"create_time", "2026-03-03T00:00:00"}}},
      {"the shooter keeps its best and its upgrade levels", "shoot",
       {{"best_score", 500}, {"pre_best_score", 400}, {"play", 9}, {"ss_level", 4}, {"bp_level", 2}, {"coin", 10}},
       {{"best_score", 100}, {"pre_best_score", 0}, {"play", 1}, {"ss_level", 1}, {"bp_level", 3}, {"coin", 3}},
       {{"best_score", 500}, {"pre_best_score", 400}, {"play", 9}, {"ss_level", 4}, {"bp_level", 3}, {"coin", 3}}},
      {"a field of another type counts as 0", "shoot",
       {{"best_score", "999"}, {"play", 2.75}},
       {{"best_score", 5}, {"play", 1}},
       {{"best_score", 5}, {"play", 2}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string ucode = "m" + std::to_string(++n);
    ASSERT_TRUE(Register(c.game, ucode, c.stored, "first " + ucode).ok) << c.what;
    const Store::Saved saved = Register(c.game, ucode, c.incoming, "second " + ucode);
    ASSERT_TRUE(saved.ok) << c.what;
    const json merged = json::parse(saved.reply);
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ(merged[key], value) << c.what << ": " << key;
    const auto stored = store->FindUser(c.game, ucode);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ((*stored)["id"], merged["id"]) << "the row keeps its id";
    for (const auto& [key, value] : c.expected.items()) EXPECT_EQ((*stored)[key], value) << c.what << ": " << key;
  }
}

TEST_P(StoreContract, AReplayKeyCountsOnceWithTheFirstReply) {
  const Store::Saved first = Register("battle", "r", {{"best_level", 2}, {"name", "Ann"}}, "k1");
  ASSERT_TRUE(first.ok);
  EXPECT_FALSE(first.replay);
  Register("battle", "r", {{"best_level", 3}, {"name", "Bea"}}, "k2");
  const Store::Saved again = Register("battle", "r", {{"best_level", 2}, {"name", "Ann"}}, "k1");
  EXPECT_TRUE(again.ok);
  EXPECT_TRUE(again.replay);
  EXPECT_EQ(again.reply, first.reply);
  EXPECT_EQ((*store->FindUser("battle", "r"))["name"], "Bea") << "a replay changes nothing";

  EXPECT_EQ(GameOver("g", "Parvel", 10, "over", 1), Store::Added::New);
  json original;
  EXPECT_EQ(GameOver("g", "Parvel", 99, "over", 2, &original), Store::Added::Replay);
  EXPECT_EQ(original["score"], 10);
  EXPECT_EQ(store->GameOverCount("battle"), 1);
  EXPECT_EQ(*store->HeldScore("Parvel", "g"), 10.0);

  const StoredMessage message{"u", "建议", "好玩", "qq"};
  const json record{{"q", "好玩"}};
  const auto sent = store->AddMessage(message, record, "m", MakeReplyText);
  const auto resent = store->AddMessage(message, record, "m", MakeReplyText);
  EXPECT_TRUE(sent.ok && resent.ok && resent.replay);
  EXPECT_EQ(resent.reply, sent.reply);
  ASSERT_EQ(store->Messages().size(), 1u);
  EXPECT_EQ(store->Messages()[0].question, "好玩");
}

TEST_P(StoreContract, RankingsOnlyRiseAndListTheBestFirst) {
  // Late writes arrive after better ones: none of them lowers an entry.
  int key = 0;
  for (long long value : {10, 50, 20, 50, 5}) {
    ++key;
    GameOver("a", "Parvel", value, "a" + std::to_string(key), 100 + key);
  }
  GameOver("b", "Parvel", 70, "b1", 200);
  GameOver("c", "Parvel", 50, "c1", 90);  // reached 50 before a did
  GameOver("d", "Parvel", 50, "d1", 300);
  Register("battle", "b", {{"name", "Bob"}}, "name-b");

  EXPECT_EQ(*store->HeldScore("Parvel", "a"), 50.0);
  EXPECT_FALSE(store->HeldScore("Parvel", "nobody").has_value());
  const RankingPage page = store->Ranking("Parvel", "d", 100);
  ASSERT_EQ(page.Rows().size(), 4u);
  const char* order[] = {"b", "c", "a", "d"};  // equal values in the order they were reached
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(page.Rows()[i].ucode, order[i]) << i;
  EXPECT_EQ(page.Rows()[0].score, 70.0);
  EXPECT_EQ(page.Rows()[0].name, "Bob");
  EXPECT_FALSE(page.Rows()[1].name.has_value());
  EXPECT_EQ(page.Rows()[1].time, 90);
  EXPECT_EQ(page.Rows()[2].time, 102) << "the time of the rise to 50, not of the later equal value";
  EXPECT_EQ(page.total, 4);
  EXPECT_EQ(page.place, 4);
  EXPECT_EQ(store->RankedCount("Parvel"), 4);
  EXPECT_EQ(store->Ranking("Parvel", "", 2).Rows().size(), 2u);
  EXPECT_EQ(store->Ranking("Parvel", "", 2).place, 0);
  EXPECT_EQ(store->Ranking("Ostrel", "a", 100).total, 0);

  // A registration's moves rise the same way.
  Register("battle", "e", {{"best_level", 7}}, "e1", {{"Ostrel", 7}});
  Register("battle", "e", {{"best_level", 3}}, "e2", {{"Ostrel", 3}});
  EXPECT_EQ(*store->HeldScore("Ostrel", "e"), 7.0);
}

TEST_P(StoreContract, ABarredPlayerLeavesEveryRanking) {
  GameOver("x", "Parvel", 10, "x1", 1);
  GameOver("x", "Ostrel_", 20, "x2", 2);
  GameOver("y", "Parvel", 5, "y1", 3);
  EXPECT_EQ(store->RemoveScores("y"), 1);
  EXPECT_EQ(store->RemoveScores("y"), 0);
  EXPECT_FALSE(store->IsBarred("x"));
  ASSERT_TRUE(store->Bar("x"));
  EXPECT_TRUE(store->IsBarred("x"));
  EXPECT_EQ(store->RankedCount("Parvel"), 0);
  EXPECT_EQ(store->RankedCount("Ostrel_"), 0);
  EXPECT_FALSE(store->HeldScore("Ostrel_", "x").has_value());
}

TEST_P(StoreContract, RateLimitsLetABurstThroughPerKey) {
  const RateLimit limit{"test", 0.001, 5};  // refills once in 1000 s: nothing comes back during the test
  const auto now = std::chrono::steady_clock::now();
  int passed = 0;
  for (int i = 0; i < 8; ++i) passed += store->Allow(limit, "k", now);
  EXPECT_EQ(passed, 5);
  EXPECT_TRUE(store->Allow(limit, "other", now));
  EXPECT_TRUE(store->Allow(RateLimit{"another", 0.001, 1}, "k", now)) << "limits are counted apart";
}

TEST_P(StoreContract, ConcurrentWritersKeepTheMaximumAndEveryAcknowledgedWrite) {
  // Several handlers at once (for PostgreSQL + Redis: two stores, as two server instances would be)
  // write the same few players: registrations with rising and falling bests, and game-overs.
  std::vector<std::unique_ptr<Store>> extra;
  std::vector<Store*> stores = {store.get()};
  if (cluster) {
    extra.push_back(zmtest::OpenCluster(*cluster));  // a second instance on the same database and keys
    stores.push_back(extra.back().get());
  }
  constexpr int kThreads = 6, kWrites = 60, kPlayers = 5;
  std::vector<std::vector<long long>> maxLevel(kThreads, std::vector<long long>(kPlayers, 0));
  std::vector<std::vector<long long>> maxScore(kThreads, std::vector<long long>(kPlayers, 0));
  std::atomic<int> acknowledged{0}, failed{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      std::mt19937 random(static_cast<unsigned>(t + 1));
      Store& target = *stores[static_cast<size_t>(t) % stores.size()];
      for (int i = 0; i < kWrites; ++i) {
        const int p = static_cast<int>(random() % kPlayers);
        const std::string ucode = std::string("p").append(std::to_string(p));
        const long long value = 1 + static_cast<long long>(random() % 1000);
        const std::string key = std::to_string(t) + "/" + std::to_string(i);
        if (i % 2 == 0) {
          const auto saved = target.Register("battle", ucode, json{{"best_level", value}, {"play", i}},
                                             BattleUserMerge(), "reg " + key, {}, 1000 + i, MakeReplyText);
          if (!saved.ok) {
            ++failed;
          } else {
            maxLevel[t][p] = std::max(maxLevel[t][p], value);
          }
        } else {
          const auto added = target.AddGameOver("shoot", ucode, json{{"score", value}}, "over " + key,
                                                RankMove{"Parvel", value}, 1000 + i, nullptr);
          if (added != Store::Added::New) {
            ++failed;
          } else {
            ++acknowledged;
            maxScore[t][p] = std::max(maxScore[t][p], value);
          }
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(store->GameOverCount("shoot"), acknowledged.load());
  for (int p = 0; p < kPlayers; ++p) {
    long long level = 0, score = 0;
    for (int t = 0; t < kThreads; ++t) {
      level = std::max(level, maxLevel[t][p]);
      score = std::max(score, maxScore[t][p]);
    }
    const std::string ucode = std::string("p").append(std::to_string(p));
    if (level > 0) {
      EXPECT_EQ(IntField(*store->FindUser("battle", ucode), "best_level"), level) << ucode;
    }
    if (score > 0) {
      EXPECT_EQ(*store->HeldScore("Parvel", ucode), static_cast<double>(score)) << ucode;
    }
  }
}

TEST_P(StoreContract, RepliesOlderThanTheAgeAreForgottenAndNewerOnesKept) {
  // A store of its own, on a file or database the test can also reach with plain SQL.
  zmtest::TempFolder folder;
  std::unique_ptr<Store> own;
  std::function<void(const std::string&)> backdateTwoDays;
  if (cluster) {
    own = zmtest::OpenCluster(*cluster);
    backdateTwoDays = [&](const std::string& key) {
      pqxx::connection c(cluster->postgres);
      pqxx::nontransaction(c).exec_params(
          "UPDATE replies SET received = received - interval '2 days' WHERE replay_key = $1", key);
    };
  } else {
    auto sqlite = std::make_unique<SqliteStore>();
    std::string error;
    ASSERT_TRUE(sqlite->Open(folder.File("d.db"), error)) << error;
    own = std::move(sqlite);
    backdateTwoDays = [&](const std::string& key) {
      sqlite3* db = nullptr;
      ASSERT_EQ(sqlite3_open(folder.File("d.db").c_str(), &db), SQLITE_OK);
      sqlite3_stmt* update = nullptr;
      sqlite3_prepare_v2(db, "UPDATE replies SET received = received - 172800 WHERE replay_key = ?1", -1, &update,
                         nullptr);
      sqlite3_bind_text(update, 1, key.c_str(), -1, SQLITE_TRANSIENT);
      EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
      sqlite3_finalize(update);
      sqlite3_close(db);
    };
  }
  auto registration = [&](const std::string& key) {
    return own->Register("battle", "q", json{{"best_level", 2}}, BattleUserMerge(), key, {}, 1, MakeReplyText);
  };
  ASSERT_TRUE(registration("old").ok);
  ASSERT_TRUE(registration("recent").ok);
  backdateTwoDays("old");
  EXPECT_EQ(own->PruneReplies(std::chrono::hours(24)), 1);
  EXPECT_EQ(own->PruneReplies(std::chrono::hours(24)), 0);
  EXPECT_TRUE(registration("recent").replay);
  EXPECT_FALSE(registration("old").replay) << "forgotten: the record is taken as new";
  EXPECT_EQ(IntField(*own->FindUser("battle", "q"), "best_level"), 2);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values("sqlite", "cluster"), zmtest::StoreName);

// ---- What only the PostgreSQL + Redis store has.

TEST(ClusterStore, TwoInstancesWritingTheSamePlayersLoseNoRise) {
  const ClusterSettings settings = zmtest::FreshClusterSettings();
  auto one = zmtest::OpenCluster(settings), two = zmtest::OpenCluster(settings);
  constexpr int kPlayers = 40;
  // Each instance registers every player with its own best; whichever commits last, the best stays.
  auto run = [&](Store& store, int base) {
    for (int p = 0; p < kPlayers; ++p) {
      const std::string ucode = std::string("u").append(std::to_string(p));
      const long long level = base + (p % 2 == 0 ? 10 : -10);
      ASSERT_TRUE(store.Register("battle", ucode, json{{"best_level", level}}, BattleUserMerge(),
                                 "reg " + std::to_string(base) + ucode, {}, 1, MakeReplyText)
                      .ok);
    }
  };
  std::thread a([&] { run(*one, 20); }), b([&] { run(*two, 30); });
  a.join();
  b.join();
  for (int p = 0; p < kPlayers; ++p) {
    const std::string ucode = std::string("u").append(std::to_string(p));
    EXPECT_EQ(IntField(*one->FindUser("battle", ucode), "best_level"), p % 2 == 0 ? 40 : 20) << ucode;
  }
}

TEST(ClusterStore, RedisEmptiedAndRebuiltFromPostgresGivesTheSameRankings) {
  const ClusterSettings settings = zmtest::FreshClusterSettings();
  auto store = zmtest::OpenCluster(settings);
  std::mt19937 random(7);
  for (int i = 0; i < 300; ++i) {
    const std::string ucode = std::string("r").append(std::to_string(random() % 120));
    const long long value = static_cast<long long>(random() % 500);
    const char* ids[] = {"Parvel", "Ostrel", "Ostrel_", "Ostrel_Wind"};
    store->AddGameOver("battle", ucode, json::object(), std::string("k").append(std::to_string(i)), RankMove{ids[i % 4], value + 1},
                       1000 + static_cast<long long>(random() % 50), nullptr);
    if (i % 10 == 0)
      store->Register("battle", ucode, json{{"name", std::string("名").append(std::to_string(i))}}, BattleUserMerge(),
                      std::string("n").append(std::to_string(i)), {}, 1, MakeReplyText);
  }
  store->Bar("r3");
  auto snapshot = [&] {
    std::vector<std::string> pages;
    for (const char* id : {"Parvel", "Ostrel", "Ostrel_", "Ostrel_Wind"}) {
      const RankingPage page = store->Ranking(id, "r5", 1000);
      std::string text = std::to_string(page.total) + " " + std::to_string(page.place);
      for (const auto& row : page.Rows())
        text += "|" + row.ucode + " " + std::to_string(row.score) + " " + std::to_string(row.time) + " " +
                row.name.value_or("-");
      pages.push_back(text);
    }
    return pages;
  };
  const auto before = snapshot();
  ASSERT_GT(store->RankedCount("Parvel"), 50);
  // Every key of this deployment goes, as after a Redis restart without persistence.
  zmtest::SharedServices::Get().redis.DeleteKeys(settings.redisPrefix);
  EXPECT_EQ(store->RankedCount("Parvel"), 0);
  EXPECT_GT(store->RebuildRankings(), 0);
  EXPECT_EQ(snapshot(), before);

  // Lost again: the instance finds out on its next health check, serves on, and fills them itself.
  const long long ranked = store->RankedCount("Parvel");
  zmtest::SharedServices::Get().redis.DeleteKeys(settings.redisPrefix);
  EXPECT_TRUE(store->Healthy());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (store->RankedCount("Parvel") != ranked && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  store.reset();  // waits for the rebuild to end
  store = zmtest::OpenCluster(settings);
  EXPECT_EQ(snapshot(), before);
}

TEST(ClusterStore, AReplayAfterALostRankingUpdateRestoresIt) {
  // An instance that committed a game-over but died before Redis saw the rise: the client sends the
  // same record again, and the replay brings Redis up to PostgreSQL.
  const ClusterSettings settings = zmtest::FreshClusterSettings();
  auto store = zmtest::OpenCluster(settings);
  ASSERT_EQ(store->AddGameOver("shoot", "z", json::object(), "once", RankMove{"Parvel", 42}, 5, nullptr),
            Store::Added::New);
  zmtest::SharedServices::Get().redis.Command(
      {"DEL", settings.redisPrefix + "rank:Parvel", settings.redisPrefix + "rank-members:Parvel"});
  EXPECT_FALSE(store->HeldScore("Parvel", "z").has_value());
  ASSERT_EQ(store->AddGameOver("shoot", "z", json::object(), "once", RankMove{"Parvel", 42}, 5, nullptr),
            Store::Added::Replay);
  EXPECT_EQ(*store->HeldScore("Parvel", "z"), 42.0);
}

TEST(ClusterStore, TheSchemaIsMigratedOnceAndANewerOneIsRefused) {
  const ClusterSettings settings = zmtest::FreshClusterSettings();
  auto first = zmtest::OpenCluster(settings);
  auto second = zmtest::OpenCluster(settings);  // a second instance starting: nothing applied twice
  pqxx::connection c(settings.postgres);
  pqxx::work w(c);
  EXPECT_EQ(w.exec("SELECT count(*) FROM zm_schema")[0][0].as<int>(), PostgresPool::SchemaVersion());
  w.exec("INSERT INTO zm_schema(version) VALUES(999)");
  w.commit();
  ClusterStore newer(settings);
  std::string error;
  EXPECT_FALSE(newer.Open(error));
  EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

TEST(ClusterStore, ConnectionStringsCarryNoPasswordAndRequireTlsWhenRemote) {
  struct Case {
    const char* conninfo;
    const char* password;
    bool accepted;
    const char* contains;  // in the built string
    const char* absent;
  };
  const Case cases[] = {
      {"host=/tmp dbname=zm", "", true, "dbname='zm'", "sslmode"},
      {"host=127.0.0.1 dbname=zm", "s3cret", true, "password='s3cret'", "sslmode"},
      {"host=db.example dbname=zm", "", true, "sslmode='verify-full'", nullptr},
      {"host=db.example sslmode=require", "", true, "sslmode='require'", "verify-full"},
      {"postgresql://zm@db.example:5433/zm", "", true, "port='5433'", nullptr},
      {"host=localhost password=x", "", false, nullptr, nullptr},
      {"postgresql://zm:secret@db.example/zm", "", false, nullptr, nullptr},
      {"host='unterminated", "", false, nullptr, nullptr},
      {"host=127.0.0.1 application_name='it\\'s'", "a'b\\c", true, "password='a\\'b\\\\c'", nullptr},
  };
  for (const Case& c : cases) {
    std::string out, error;
    EXPECT_EQ(BuildConnectionString(c.conninfo, c.password, out, error), c.accepted) << c.conninfo << ": " << error;
    if (!c.accepted) continue;
    if (c.contains) {
      EXPECT_NE(out.find(c.contains), std::string::npos) << out;
    }
    if (c.absent) {
      EXPECT_EQ(out.find(c.absent), std::string::npos) << out;
    }
    EXPECT_EQ(MaskedConnectionString(out).find(c.password[0] ? c.password : "\x01"), std::string::npos) << out;
  }
  const std::pair<const char*, const char*> masked[] = {
      {"postgresql://zm:pw@h/db", "postgresql://zm:****@h/db"},
      {"postgresql://zm@h/db?password=pw", "postgresql://zm@h/db?password=****"},
      {"host=h password='a b' user=u", "host=h password=**** user=u"},
      {"PassWord = 'it\\'s' user=u", "PassWord = **** user=u"},
      {"password='open user=u", "password=**** user=u"},
      {"password=a password=b", "password=**** password=****"},
      {"password= ", "password= "},
      {"host=/tmp/pw@x user=u", "host=/tmp/pw@x user=u"},
  };
  for (const auto& [text, shown] : masked) EXPECT_EQ(MaskedConnectionString(text), shown) << text;
}

}  // namespace
