#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/driver/Driver.h"
#include "engine/store/Prefs.h"

using namespace engine;
using nlohmann::json;

namespace {
json Send(std::string_view line) {
  json reply = json::parse(Driver::Execute(line), nullptr, false);
  EXPECT_FALSE(reply.is_discarded());
  return reply;
}
}  // namespace

TEST(Driver, RunsFramesAndReportsTheClock) {
  Engine engine;
  json r = Send(R"({"cmd":"frames","n":10})");
  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["frame"], 10);
  r = Send(R"({"cmd":"seconds","s":1})");
  EXPECT_EQ(r["frame"], 70);
  EXPECT_EQ(Send(R"({"cmd":"frames","n":-3})")["ok"], false);
}

TEST(Driver, BadInputGetsAnErrorReply) {
  Engine engine;
  for (const char* line : {"not json", "[1,2]", R"({"n":1})", R"({"cmd":42})", R"({"cmd":"no.such"})", "{\"cmd\":\"fr"}) {
    json r = Send(line);
    EXPECT_EQ(r["ok"], false) << line;
    EXPECT_TRUE(r["error"].is_string()) << line;
  }
}

TEST(Driver, FindsObjectsIncludingInactiveOnesAndExtensionsAddFields) {
  Engine engine;
  auto* canvas = GameObject::Create("Canvas");
  auto* panel = GameObject::Create("Panel", canvas->transform());
  panel->transform()->setLocalPosition({3, 4, 0});
  panel->SetActive(false);
  Driver::AddFindExtension([](GameObject& o, Driver::Reply& r) { r.Set("extra", o.name() + "!"); });
  json r = Send(R"({"cmd":"find","path":"Canvas/Panel"})");
  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["active"], false);
  EXPECT_EQ(r["position"], json::array({3.0, 4.0, 0.0}));
  EXPECT_EQ(r["extra"], "Panel!");
  EXPECT_EQ(Send(R"({"cmd":"find","path":"Canvas/None"})")["ok"], false);
}

TEST(Driver, RegisteredQueriesAnswerAndTheirFailuresAreContained) {
  Engine engine;
  Driver::RegisterQuery("test.echo", [](const Driver::Request& q, Driver::Reply& r) {
    r.Set("twice", q.Int("n") * 2);
    r.Set("list", std::vector<int>{1, 2});
  });
  Driver::RegisterQuery("test.throws", [](const Driver::Request&, Driver::Reply&) { throw std::runtime_error("x"); });
  json r = Send(R"({"cmd":"test.echo","n":21})");
  EXPECT_EQ(r["twice"], 42);
  EXPECT_EQ(r["list"], json::array({1, 2}));
  r = Send(R"({"cmd":"test.throws"})");
  EXPECT_EQ(r["ok"], false);
}

TEST(Driver, LoadsScenesAndReadsTheLog) {
  Engine engine;
  engine.scenes().Register("Home", 0, [] { GameObject::Create("home"); });
  json r = Send(R"({"cmd":"load","scene":"Home"})");
  EXPECT_EQ(r["scene"], "Home");
  EXPECT_EQ(Send(R"({"cmd":"scene"})")["index"], 0);
  EXPECT_EQ(Send(R"({"cmd":"load","scene":"Elsewhere"})")["ok"], false);
  uint64_t since = LogRing::LastSeq();
  Debug::LogError("driver sees this");
  r = Send(R"({"cmd":"log","since":)" + std::to_string(since) + "}");
  ASSERT_EQ(r["lines"].size(), 1u);
  EXPECT_EQ(r["lines"][0]["text"], "driver sees this");
  EXPECT_EQ(r["lines"][0]["level"], "error");
}

TEST(Driver, ReadsAndWritesStoredSettings) {
  Engine engine;
  Prefs::Open(":memory:");
  Driver::RegisterPrefsCommands();
  EXPECT_EQ(Send(R"({"cmd":"prefs.set","key":"SliderCount","value":3})")["ok"], true);
  EXPECT_EQ(Send(R"({"cmd":"prefs.set","key":"Name","value":"小明"})")["ok"], true);
  EXPECT_EQ(Send(R"({"cmd":"prefs.set","key":"Speed","value":2,"type":"float"})")["ok"], true);
  json r = Send(R"({"cmd":"prefs.get","key":"SliderCount"})");
  EXPECT_EQ(r["type"], "int");
  EXPECT_EQ(r["value"], 3);
  EXPECT_EQ(Send(R"({"cmd":"prefs.get","key":"Name"})")["value"], "小明");
  EXPECT_EQ(Send(R"({"cmd":"prefs.get","key":"Speed"})")["type"], "float");
  EXPECT_EQ(Send(R"({"cmd":"prefs.get","key":"Absent"})")["exists"], false);
  EXPECT_EQ(Send(R"({"cmd":"prefs.set","key":"X","value":[1]})")["ok"], false);
  Prefs::Close();
}

TEST(Driver, LoadWaitsForEarlierLoadsToSwitchFirst) {
  Engine engine;
  engine.scenes().Register("Start", 0, [] { GameObject::Create("start"); });
  engine.scenes().Register("Battle", 1, [] { GameObject::Create("board"); });
  SceneManager::LoadScene("Start");
  json r = Send(R"({"cmd":"load","scene":"Battle"})");
  EXPECT_EQ(r["scene"], "Battle");
  EXPECT_NE(GameObject::Find("board"), nullptr);
}

TEST(Driver, LoadDoesNotWaitForABackgroundLoadHeldByItsOwner) {
  Engine engine;
  engine.scenes().Register("Start", 0, [] {});
  engine.scenes().Register("Home", 1, [] {});
  engine.scenes().Register("Battle", 2, [] {});
  auto held = SceneManager::LoadSceneAsync("Home");
  held->allowSceneActivation = false;
  json r = Send(R"({"cmd":"load","scene":"Battle"})");
  EXPECT_EQ(r["scene"], "Battle");
  EXPECT_EQ(engine.time().frameCount, 1u);
}
