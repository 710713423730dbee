// The ranking panel inside one engine, filled from the real game server.
#include "account/Constant.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Transform.h"
#include "app/Loading.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ListView.h"
#include "ranks/RanksControl.h"
#include "ranks/RanksItem.h"
#include "ranks/UIButtonRankEx.h"
#include "tests/e2e/InProcessFixture.h"

using nlohmann::json;
using Zenmoor::Game::Battle::GameUser;
using Zenmoor::Game::Ranks::RanksControl;
using Zenmoor::Game::Ranks::RanksItem;
using zme2e::InProcess;

namespace {

// Checks the ranking panel against a game server handled in the same process. Scores go in as
// signed game-over posts, the panel then queries for them, and the tests run frames until the
// reply has filled the list view. Only the first test also registers the player, through the
// shared GameUser, so the row count to expect depends on the test. Rows are read straight from the
// list view, and the panel's singleton tells whether it is open.
class RankingPanel : public InProcess {
 protected:
  void PostGameOver(const std::string& ucode, int score) {
    json over = {{"ucode", ucode}, {"acode", "a"}, {"mobile", ""}, {"dappid", "Ostrel"}, {"model", 1},
                 {"score", score}, {"best_score", score}, {"pre_best_score", 0}, {"level", 1},
                 {"best_level", 1}, {"pre_best_level", 0}};
    // Signing works on the finished object and must come before dump(), so that the posted body
    // carries the signature.
    zmtest::Sign(over, zmtest::kBattleSigned);
    // ASSERT_EQ needs a void function and returns from this helper alone; the calling test runs
    // on.
    ASSERT_EQ(handler.Handle("POST", "/api/OstrelGameOver", over.dump()).status, 200);
  }
  static RanksItem* Row(RanksControl* panel, int index) {
    // dynamic_cast gives null for a null item as well as for one of another type, so callers
    // assert on the result before using it.
    return dynamic_cast<RanksItem*>(panel->listView->GetShownItemByItemIndex(index));
  }
};

}  // namespace

TEST_F(RankingPanel, ListsTheServersRowsWithMedalsAndThePlayersRow) {
  json alice = zmtest::BattleUser("alice", 0, 1, "111111_Alice");
  ASSERT_EQ(handler.Handle("POST", "/api/Ostrel", alice.dump()).status, 200);
  PostGameOver("bob", 1234567);
  PostGameOver("alice", 900);
  PostGameOver("dave-with-a-very-long-code", 80);
  for (int i = 0; i < 3; ++i) PostGameOver("p" + std::to_string(i), 10 - i);

  // The player (no account: known by the activation code) registers a classic best of 50.
  GameUser& me = GameUser::User();
  // The reference is to the shared user, so both values must be in place before Register is
  // called.
  me.best_score = 50;
  me.model = Zenmoor::Game::Battle::GAME_MODEL::CLASSICS;
  bool registered = false;
  GameUser::Register([&](GameUser* reply) { registered = reply != nullptr; }, 0);
  ASSERT_TRUE(RunUntil([&] { return registered; }));

  RanksControl* panel = RanksControl::Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(RanksControl::Get(), panel);
  panel->Show(RanksControl::BattleRankingId("", true, ""), true, Constant::IndieQueryRanking());
  EXPECT_NE(Zenmoor::Base::Loading::instance(), nullptr);
  // Six posted codes plus the player make seven rows.
  ASSERT_TRUE(RunUntil([&] { return panel->listView->itemCount() == 7; })) << panel->listView->itemCount();
  engine.RunFrames(2);
  EXPECT_EQ(Zenmoor::Base::Loading::instance(), nullptr) << "the overlay hides when the rows arrive";
  EXPECT_FALSE(panel->emptyText->gameObject()->activeSelf());

  struct Want {
    bool medal;
    const char* number;
    const char* name;
    const char* score;
  };
  // Rows go by falling score, so the player's 50 lands between 80 and 10. The first three wear a
  // medal and hide the number; after them the number is the index plus one, so index 3 shows "4".
  // The long code is cut to 13 characters and "...".
  const Want want[] = {{true, "", "bob", "1,234,567"},
                       {true, "", "Alice", "900"},
                       {true, "", "dave-with-a-v...", "80"},
                       {false, "4", "我", "50"},
                       {false, "5", "p0", "10"}};
  for (int i = 0; i < 5; ++i) {
    RanksItem* row = Row(panel, i);
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->logo->gameObject()->activeSelf(), want[i].medal) << i;
    EXPECT_EQ(row->nmuber->gameObject()->activeSelf(), !want[i].medal) << i;
    if (want[i].medal) {
      EXPECT_EQ(row->logo->sprite, panel->dataSource.GetMedal(i)) << i;
    } else {
      EXPECT_EQ(row->nmuber->text(), want[i].number) << i;
    }
    EXPECT_EQ(row->userName->text(), want[i].name) << i;
    EXPECT_EQ(row->score->text(), want[i].score) << i;
  }

  // The panel outlives a scene switch (under the new scene's canvas) until it is closed.
  engine::Ref<engine::GameObject> obj(panel->gameObject());
  // These references turn false once their object is destroyed, which raw pointers could not show.
  // The old canvas must be gone before the parent check means that the panel moved to the new one.
  engine::Ref<engine::GameObject> oldCanvas(engine::GameObject::Find("Canvas"));
  engine::SceneManager::LoadScene("Guide");
  engine.RunFrames(3);
  ASSERT_FALSE(oldCanvas);
  ASSERT_TRUE(obj);
  EXPECT_EQ(obj->transform()->parent()->gameObject(), engine::GameObject::Find("Canvas"));
  EXPECT_EQ(RanksControl::Get(), panel);
  panel->onClose();
  engine.RunFrames(1);
  EXPECT_FALSE(obj);
  EXPECT_EQ(RanksControl::instance(), nullptr);
}

TEST_F(RankingPanel, WithoutTheServerTheListStaysEmptyAndTheOverlayHides) {
  // Stopped before Show, so the panel's very first request already fails.
  StopServer();
  RanksControl* panel = RanksControl::Get();
  ASSERT_NE(panel, nullptr);
  panel->Show("Ostrel", 0, true);
  ASSERT_TRUE(RunUntil([&] { return Zenmoor::Base::Loading::instance() == nullptr; }));
  EXPECT_EQ(panel->listView->itemCount(), 0);
  EXPECT_EQ(panel->emptyText->text(), RanksControl::kNoServer) << "not \"no rankings yet\"";
  EXPECT_TRUE(engine::LogRing::Contains(" GetLimitlessRanks response == null"));
}

TEST_F(RankingPanel, NoCanvasNoPanel) {
  engine::Destroy(engine::GameObject::Find("Canvas"));
  engine.RunFrames(1);
  EXPECT_EQ(RanksControl::Get(), nullptr);
}

TEST_F(RankingPanel, TheRankButtonComponentAsksTheDefaultQueryWithItsMode) {
  PostGameOver("carol", 70);
  auto* button = engine::GameObject::Create("RankEx")->AddComponent<Zenmoor::Game::Ranks::UIButtonRankEx>();
  // Taken before OnShow, so that only log lines written from here on can satisfy the checks below.
  const uint64_t since = engine::LogRing::LastSeq();
  button->OnShow("Ostrel_");
  // Unlike Get(), instance() does not create a panel, so a non-null result proves that the button
  // opened it.
  RanksControl* panel = RanksControl::instance();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(RunUntil([&] { return panel->listView->itemCount() == 1; }));
  EXPECT_TRUE(engine::LogRing::Contains("string dappid =Ostrel_, int playMode,=0 ", since));
  EXPECT_TRUE(engine::LogRing::Contains("/api/QueryRanking", since));
}
