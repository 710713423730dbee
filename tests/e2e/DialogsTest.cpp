// The profile and feedback dialogs and the ranking panel inside one engine, against the real game
// server running on a thread of this test on 127.0.0.1.
#include <gtest/gtest.h>

#include <thread>

#include "account/AdviseController.h"
#include "account/BaseUser.h"
#include "account/BattleGameUser.h"
#include "account/UpdateController.h"
#include "app/Show.h"
#include "content/Content.h"
#include "engine/core/Config.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "server/ApiHandler.h"
#include "server/GameStore.h"
#include "server/HttpsServer.h"
#include "tests/server/ServerTestUtil.h"

using nlohmann::json;
using Zenmoor::Game::Battle::GameUser;
using Zenmoor::Game::Battle::UpdateController;

namespace {

// The game server on a thread, and an engine whose configuration points at it.
class InProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(Zenmoor::Server::EnsureSelfSigned(folder.File("tls"), tls, error)) << error;
    ASSERT_TRUE(store.Open(folder.File("server.db"), error)) << error;
    ASSERT_TRUE(server.Start("127.0.0.1", 0, tls, error)) << error;
    thread = std::thread([this] { server.Run(); });
    const std::string api = "https://127.0.0.1:" + std::to_string(server.port()) + "/api/";
    for (const char* key : {"server.api2", "server.api3", "server.api4"}) engine::Config::Set(key, api);
    engine::Config::Set("server.indie_ranking", api + "IndieQueryRanking");
    engine::Config::Set("server.sign_key", zmtest::kSigningKey);
    engine::Config::Set("net.ca_file", tls.certificate);
    engine::Prefs::Open(folder.File("prefs.db"));
    content::RegisterAll();
    engine::ui::Canvas::Create("Canvas");
  }
  void TearDown() override {
    StopServer();
    GameUser::ForgetUser();
    engine::Prefs::Close();
    engine::Config::Reset();
  }
  void StopServer() {
    if (!thread.joinable()) return;
    server.Stop();
    thread.join();
  }
  // Runs frames until `done` holds or 10 s of real time have passed.
  bool RunUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
      engine.Step(1 / 60.f);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  }
  static std::string Toast() {
    auto* toast = Zenmoor::Base::Show::instance();
    return toast && toast->messagesText ? toast->messagesText->text() : "";
  }

  zmtest::TempFolder folder;
  engine::Engine engine{engine::EngineOptions{.headless = true, .dataDir = folder.File("data")}};
  Zenmoor::Server::TlsFiles tls;
  Zenmoor::Server::GameStore store;
  Zenmoor::Server::ApiHandler handler{store, zmtest::kSigningKey};
  Zenmoor::Server::HttpsServer server{handler};
  std::thread thread;
};

}  // namespace

TEST_F(InProcess, ProfileDialogChecksItsInputAndRegistersTheNickname) {
  UpdateController* dialog = UpdateController::Get();
  ASSERT_NE(dialog, nullptr);
  dialog->Show();
  engine.Step(1 / 60.f);

  dialog->nickName->setText("小明");
  dialog->OnUpdate();  // no sex chosen yet
  EXPECT_EQ(Toast(), "请选择性别！");

  dialog->OnSex(1);
  dialog->OnSex(0);
  EXPECT_EQ(dialog->sex, 0);
  auto face = [](engine::ui::Button* b) { return b->gameObject()->GetComponent<engine::ui::Image>()->color(); };
  EXPECT_EQ(face(dialog->girl.get()), dialog->active);
  EXPECT_EQ(face(dialog->boy.get()), dialog->normal);

  dialog->nickName->setText("  \u3000 ");
  dialog->OnUpdate();
  EXPECT_EQ(Toast(), "请输入昵称！");
  EXPECT_EQ(dialog->messages->text(), "请输入昵！");

  dialog->nickName->setText("A");
  dialog->OnRegister();
  EXPECT_EQ(Toast(), "请输入3位以上昵称！");

  dialog->nickName->setText(" 小明同学 ");
  engine::Ref<UpdateController> open(dialog);
  dialog->OnUpdate();
  EXPECT_EQ(GameUser::User().name, "小明同学");
  EXPECT_EQ(GameUser::User().sex, 0);
  ASSERT_TRUE(RunUntil([&] { return !open; })) << "the dialog closes when the registration completes";
  EXPECT_EQ(UpdateController::instance(), nullptr);
  StopServer();
  std::optional<Zenmoor::Server::GameStore::StoredUser> stored =
      store.FindUser("battle", Zenmoor::Data::BaseUser::GetActivation());
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->record["name"], "小明同学");
  EXPECT_EQ(stored->record["sex"], 0);
  EXPECT_EQ(stored->record["action"], 1);
}

TEST_F(InProcess, ProfileDialogClosesAlsoWhenTheServerIsGone) {
  StopServer();
  UpdateController* dialog = UpdateController::Get();
  ASSERT_NE(dialog, nullptr);
  engine::Ref<UpdateController> open(dialog);
  dialog->nickName->setText("Bob");
  dialog->OnSex(1);
  dialog->OnUpdate();
  ASSERT_TRUE(RunUntil([&] { return !open; }));
  EXPECT_EQ(GameUser::User().name, "Bob");  // kept for the next registration
}

TEST_F(InProcess, FeedbackSaysSentOnlyWhenTheServerTookIt) {
  using Zenmoor::Base::AdviseController;
  AdviseController* dialog = AdviseController::Get();
  ASSERT_NE(dialog, nullptr);
  dialog->Show("other-id");
  dialog->OnSubmit();
  EXPECT_EQ(Toast(), "问题不能为空！");

  dialog->cat1->setValue(1);
  dialog->qu->setText("棋盘太小了，能不能更大？");
  dialog->contact->setText("qq 12345");
  dialog->OnSubmit();
  dialog->OnSubmit();  // a second press while the first is on its way sends nothing
  ASSERT_TRUE(RunUntil([&] { return Toast() == AdviseController::kSent; })) << Toast();
  EXPECT_EQ(dialog->qu->text(), "");
  auto messages = store.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].question, "棋盘太小了，能不能更大？");
  EXPECT_EQ(messages[0].ask, "遇到问题");
  EXPECT_EQ(messages[0].contact, "qq 12345");

  // Without the server the notice says so and the question stays for another try.
  StopServer();
  dialog->qu->setText("第二个问题");
  dialog->OnSubmit();
  ASSERT_TRUE(RunUntil([&] { return Toast() == AdviseController::kNotSent; })) << Toast();
  EXPECT_EQ(dialog->qu->text(), "第二个问题");
  EXPECT_FALSE(dialog->sending());
}

TEST_F(InProcess, FeedbackRefusedByTheServerIsNotReportedAsSent) {
  using Zenmoor::Base::AdviseController;
  engine::Config::Set("server.sign_key", "ffffffffffffffffffffffffffffffff");  // the server answers 403
  AdviseController* dialog = AdviseController::Get();
  ASSERT_NE(dialog, nullptr);
  dialog->qu->setText("hello");
  dialog->OnSubmit();
  ASSERT_TRUE(RunUntil([&] { return Toast() == AdviseController::kNotSent; })) << Toast();
  EXPECT_EQ(dialog->qu->text(), "hello");
  EXPECT_TRUE(store.Messages().empty());
}
