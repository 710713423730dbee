// An engine and the real game server on a thread of the test, on 127.0.0.1, with the game's
// configuration pointing at it and every template registered.
#pragma once

#include <gtest/gtest.h>

#include <thread>

#include "app/AdviseController.h"
#include "account/BaseUser.h"
#include "account/BattleGameUser.h"
#include "battle/UpdateController.h"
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
#include "server/SqliteStore.h"
#include "server/HttpsServer.h"
#include "tests/server/ServerTestUtil.h"

namespace zme2e {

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
    Zenmoor::Game::Battle::GameUser::ForgetUser();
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
  Zenmoor::Server::SqliteStore store;
  Zenmoor::Server::ApiHandler handler{store, zmtest::kSigningKey};
  Zenmoor::Server::HttpsServer server{handler};
  std::thread thread;
};


}  // namespace zme2e
