// Every button a player can see on every screen of the board game leads somewhere: pressed as a
// person presses it, it loads a scene, opens or closes a panel or an overlay, shows a notice or
// changes what the screen shows. Each press starts from the screen built afresh.
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "account/BattleGameUser.h"
#include "battle/GameController.h"
#include "battle/GuideController.h"
#include "battle/UIController.h"
#include "engine/core/SceneManager.h"
#include "engine/input/Input.h"
#include "engine/net/HttpClient.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "app/AdviseController.h"
#include "account/Constant.h"
#include "app/Loading.h"
#include "ranks/RanksControl.h"
#include "tests/e2e/InProcessFixture.h"
#include "tests/engine/net/support/TestHttpsServer.h"

using Zenmoor::Game::Battle::GameController;
using Zenmoor::Game::Battle::GameState;
using Zenmoor::Game::Battle::GameUser;
using Zenmoor::Game::Battle::GuideController;
using Zenmoor::Game::Battle::UIController;
using zme2e::InProcess;

namespace {

// What a player can tell about the screen.
struct Look {
  const void* controller = nullptr;  // a reloaded scene has a new one
  std::string scene;
  std::set<std::string> shown;
  std::map<std::string, std::string> texts;
  std::string toast;
  bool operator==(const Look&) const = default;
};

class BoardButtons : public InProcess {
 protected:
  void Home() {
    GameUser& user = GameUser::User();
    user.name = "Mia";
    user.update_time = DateTime::Now();
    user.level = 12;
    user.best_level = 30;  // both level arrows and their tens shown
    GuideController::SetPlay(1);
    GameUser::replay = false;
    engine::SceneManager::LoadScene("BattleMain");
    engine.RunFrames(3);
  }
  void Battle(bool classic) {
    Home();
    UIController* ui = UIController::instance();
    if (classic) ui->OnPlayClassics2();
    else ui->OnPlayChallenge();
    engine.RunFrames(3);
  }
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 1 / 60.f) engine.Step(1 / 60.f);
  }
  static void CloseOverlays() {
    if (auto* panel = Zenmoor::Game::Ranks::RanksControl::instance()) engine::Destroy(panel->gameObject());
    if (auto* toast = Zenmoor::Base::Show::instance()) engine::Destroy(toast->gameObject());
  }

  Look LookNow() {
    Look look;
    look.controller = UIController::instance();
    look.scene = engine::SceneManager::GetActiveScene().name;
    for (const auto& obj : engine.objects()) {
      if (!obj->activeInHierarchy() || !obj->GetComponent<engine::ui::RectTransform>()) continue;
      const std::string path = obj->path();
      look.shown.insert(path);
      if (auto* text = obj->GetComponent<engine::ui::Text>()) look.texts[path] = text->text();
    }
    look.toast = Toast();
    return look;
  }
  // The buttons on show that take a press at their own place.
  std::vector<std::string> VisibleButtons() {
    std::vector<std::string> paths;
    for (const auto& obj : engine.objects()) {
      auto* button = obj->GetComponent<engine::ui::Button>();
      if (!button || !obj->activeInHierarchy() || !button->interactable()) continue;
      paths.push_back(obj->path());
    }
    return paths;
  }

  // Presses each visible button of the screen that `reach` builds, each time on a fresh screen.
  void EveryButtonLeadsSomewhere(const char* screen, const std::function<void()>& reach, size_t atLeast) {
    CloseOverlays();
    reach();
    std::vector<std::string> buttons = VisibleButtons();
    // The press that ends the app comes last: nothing opens after it.
    std::stable_partition(buttons.begin(), buttons.end(),
                          [](const std::string& p) { return !p.ends_with("/QuitButton"); });
    size_t pressed = 0;
    for (const std::string& path : buttons) {
      // What the last press asked of the server is answered first (that takes real time, which a
      // loaded machine stretches), so that its busy overlay or notice does not fall on this press.
      ASSERT_TRUE(RunUntil([] { return engine::net::HttpClient::Get().pending() == 0; }))
          << screen << ": a request to the server is still open";
      CloseOverlays();
      engine.Step(1 / 60.f);
      reach();
      engine::GameObject* obj = engine::GameObject::Find(path);
      ASSERT_NE(obj, nullptr) << screen << ": " << path << " is gone when the screen is built again";
      const Look before = LookNow();
      auto click = engine::ui::EventSystem::Get().Click(obj);
      // Under another panel: not a button the player sees.
      if (click.error.find("is covered by") != std::string::npos) continue;
      if (!click.clicked) {
        ADD_FAILURE() << screen << ": " << path << " cannot be pressed: " << click.error;
        continue;
      }
      ++pressed;
      Run(0.3f);
      EXPECT_FALSE(LookNow() == before) << screen << ": " << path << " leads nowhere";
      engine::Time::setTimeScale(1);
    }
    EXPECT_GE(pressed, atLeast) << screen;
  }
};

TEST_F(BoardButtons, EveryVisibleButtonOnEveryBoardGameScreenLeadsSomewhere) {
  EveryButtonLeadsSomewhere("home", [&] { Home(); }, 9);
  EveryButtonLeadsSomewhere("challenge battle", [&] { Battle(false); }, 3);
  EveryButtonLeadsSomewhere("classic battle", [&] { Battle(true); }, 3);
  EveryButtonLeadsSomewhere("pause", [&] {
    Battle(false);
    UIController::instance()->OnPause();
    engine.RunFrames(2);
  }, 5);
  EveryButtonLeadsSomewhere("guide of the first battle", [&] {
    Home();
    GuideController::SetPlay(0);
    UIController::instance()->OnPlayChallenge();
    engine.RunFrames(2);
  }, 1);
  EveryButtonLeadsSomewhere("victory", [&] {
    Battle(false);
    UIController::instance()->OnShowGameover(true);
    Run(6);  // the banner, the slow motion, then the buttons
  }, 3);
  EveryButtonLeadsSomewhere("defeat", [&] {
    Battle(false);
    UIController::instance()->OnShowGameover(false);
    engine.RunFrames(2);
  }, 3);
  EveryButtonLeadsSomewhere("ranking", [&] {
    Home();
    UIController::instance()->OnRank();
    ASSERT_TRUE(RunUntil([] { return Zenmoor::Base::Loading::instance() == nullptr; }));
  }, 1);
  EveryButtonLeadsSomewhere("quit dialog", [&] {
    Battle(false);
    engine::InputSystem::Get().InjectKey(engine::KeyCode::Escape, true);
    engine.Step(1 / 60.f);
    engine::InputSystem::Get().InjectKey(engine::KeyCode::Escape, false);
    engine.RunFrames(2);
  }, 3);
}

// The feedback dialog of the home screen sends its record as a "message", whatever identifier the
// dialog was opened with.
TEST_F(BoardButtons, FeedbackFromTheHomeScreenIsSentAsAMessage) {
  using Zenmoor::Base::AdviseController;
  testsupport::TestHttpsServer capture([](const testsupport::RecordedRequest&) {
    return testsupport::CannedReply{200, R"({"code":0,"msg":"ok"})"};
  });
  for (const char* key : {"server.api2", "server.api3", "server.api4"}) engine::Config::Set(key, capture.origin() + "/api/");
  engine::Config::Set("net.ca_file", capture.caFile());
  Home();
  for (const char* opened : {"", "other-id"}) {
    if (*opened) {
      AdviseController::Get()->Show(opened);
    } else {
      auto click = engine::ui::EventSystem::Get().Click(engine::GameObject::Find("Canvas/login/Tools/FeedbackButton"));
      ASSERT_TRUE(click.clicked) << click.error;
    }
    engine.RunFrames(2);
    AdviseController* dialog = AdviseController::instance();
    ASSERT_NE(dialog, nullptr);
    dialog->qu->setText("能不能加一个更大的棋盘？");
    // The feedback's own request, among the check-ins the scene sends.
    const std::string target = Constant::Message().substr(capture.origin().size());
    auto messages = [&] {
      std::vector<testsupport::RecordedRequest> out;
      for (const auto& r : capture.requests()) {
        if (r.target == target) out.push_back(r);
      }
      return out;
    };
    const size_t before = messages().size();
    dialog->OnSubmit();
    ASSERT_TRUE(RunUntil([&] { return messages().size() > before; })) << target;
    const auto request = messages().back();
    const nlohmann::json record = nlohmann::json::parse(request.body, nullptr, false);
    ASSERT_FALSE(record.is_discarded()) << request.body;
    EXPECT_EQ(record.value("dappid", ""), "message") << "opened with \"" << opened << "\"";
    EXPECT_EQ(record.value("q", ""), "能不能加一个更大的棋盘？");
    ASSERT_TRUE(RunUntil([] { return Toast() == AdviseController::kSent; })) << Toast();
    dialog->gameObject()->SetActive(false);
  }
}

}  // namespace
