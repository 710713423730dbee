// A fresh data folder, settings, credential store and HTTPS game server on 127.0.0.1 per test, with
// the configuration pointing the API hosts at that server.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "account/BaseUser.h"
#include "account/BattleGameUser.h"
#include "account/DeviceInfo.h"
#include "account/ShootGameUser.h"
#include "engine/core/Config.h"
#include "engine/core/Engine.h"
#include "engine/net/HttpClient.h"
#include "engine/store/CredentialStore.h"
#include "engine/store/Prefs.h"
#include "tests/engine/net/support/RunUntilIdle.h"
#include "tests/engine/net/support/TestHttpsServer.h"

namespace accounttest {

// SetUp configures this key and the tests recompute the expected signature with it, so both sides
// must use this one constant.
inline constexpr const char* kSigningKey = "0123456789abcdef0123456789abcdef";

// mkdtemp writes the unique name over the six X's in place, so it needs the string's own writable
// buffer. The returned pointer aims into that buffer and is copied into the path before the string
// goes.
inline std::filesystem::path MakeTempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zm-account-XXXXXX").string();
  return mkdtemp(pattern.data());
}

inline engine::EngineOptions Options(const std::filesystem::path& dir) {
  engine::EngineOptions o;
  o.dataDir = dir.string();
  o.version = "1.2.3";
  return o;
}

class AccountTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: the folder has to exist before the engine takes its
  // path.
  std::filesystem::path folder = MakeTempFolder();
  engine::Engine engine{Options(folder)};
  testsupport::TestHttpsServer server{[this](const testsupport::RecordedRequest& r) { return Reply(r); }};

  void SetUp() override {
    // Configuration is shared by the whole process, so values set by an earlier test are cleared
    // first.
    engine::Config::Reset();
    for (const char* key : {"server.api2", "server.api3", "server.api4"})
      engine::Config::Set(key, server.origin() + "/api/");
    engine::Config::Set("server.api1", server.origin() + "/");
    // The client checks the test server's HTTPS certificate against this file.
    engine::Config::Set("net.ca_file", server.caFile());
    engine::Config::Set("server.sign_key", kSigningKey);
    OpenStores();
  }

  void TearDown() override {
    // The cached records are static and would otherwise carry over into the next test.
    ForgetCaches();
    engine::Prefs::Close();
    engine::CredentialStore::Close();
    engine::Config::Reset();
    std::error_code ec;
    // With the error code overload a folder that can't be removed doesn't throw out of the
    // teardown.
    std::filesystem::remove_all(folder, ec);
  }

  void OpenStores() {
    // A failed ASSERT_TRUE leaves only this function. When SetUp made the call, gtest then skips
    // the test body; after Restart the body goes on.
    ASSERT_TRUE(engine::Prefs::Open((folder / engine::Prefs::kFileName).string()));
    ASSERT_TRUE(engine::CredentialStore::Open(folder.string()));
  }
  // Drops only what is held in memory; the stored rows stay, so the next User() call reads them
  // again.
  static void ForgetCaches() {
    Zenmoor::Game::Battle::GameUser::ForgetUser();
    Zenmoor::Game::Shoot::GameUser::ForgetUser();
    Zenmoor::Data::BaseUser::ForgetUser();
    Util::ResetDeviceInfo();
  }
  // What a new run of the game sees: the stores closed and reopened, nothing cached in memory.
  void Restart() {
    // Tests fetch their records anew after this call, since references taken earlier point into
    // the dropped caches.
    engine::Prefs::Close();
    engine::CredentialStore::Close();
    ForgetCaches();
    OpenStores();
  }

  // Canned replies by request path; anything else is a 404.
  void Answer(const std::string& path, testsupport::CannedReply reply) {
    // The lock covers the map shared with Reply, which the server calls for its requests. A second
    // answer for a path replaces the first, so a test can change the reply midway.
    std::lock_guard lock(mutex_);
    replies_[path] = std::move(reply);
  }
  testsupport::CannedReply Reply(const testsupport::RecordedRequest& r) {
    std::lock_guard lock(mutex_);
    // The whole target must match; there is no prefix search.
    auto it = replies_.find(r.target);
    return it == replies_.end() ? testsupport::CannedReply{404, "{}"} : it->second;
  }

  void RunUntilIdle() { testsupport::RunUntilIdle(engine); }

 private:
  std::mutex mutex_;
  std::map<std::string, testsupport::CannedReply> replies_;
};

}  // namespace accounttest
