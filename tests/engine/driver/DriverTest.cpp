/*
 * Sends JSON command lines to the driver as text and checks the JSON replies, together with the
 * engine state the commands leave behind. Each test builds an Engine, registers the scenes or
 * commands it needs, and then goes through Send, which runs a line and parses the answer. Failures
 * are expected as replies with "ok" false, not as exceptions. Several tests also check the frame
 * count, because commands such as loads advance the engine themselves.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/driver/Driver.h"
#include "engine/json/Json.h"
#include "engine/store/Prefs.h"

using namespace engine;
using engine::json::Value;

namespace {
// A reply that does not parse fails the expectation, and the caller then gets a default Value, so
// its own checks can run without reading an empty optional.
Value Send(std::string_view line) {
  std::optional<Value> reply = Value::Parse(Driver::Execute(line));
  EXPECT_TRUE(reply);
  return reply.value_or(Value());
}
}  // namespace

TEST(Driver, RunsFramesAndReportsTheClock) {
  Engine engine;
  Value r = Send(R"({"cmd":"frames","n":10})");
  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["frame"], 10);
  r = Send(R"({"cmd":"seconds","s":1})");
  // One second is 60 frames, added to the 10 already run: 10 + 60 = 70.
  EXPECT_EQ(r["frame"], 70);
  EXPECT_EQ(Send(R"({"cmd":"frames","n":-3})")["ok"], false);
}

TEST(Driver, BadInputGetsAnErrorReply) {
  Engine engine;
  // In order: not JSON, JSON that is no object, no command, a command that is not text, an unknown
  // name, and a line cut off in the middle.
  for (const char* line : {"not json", "[1,2]", R"({"n":1})", R"({"cmd":42})", R"({"cmd":"no.such"})", "{\"cmd\":\"fr"}) {
    Value r = Send(line);
    EXPECT_EQ(r["ok"], false) << line;
    EXPECT_TRUE(r["error"].IsString()) << line;
  }
}

TEST(Driver, FindsObjectsIncludingInactiveOnesAndExtensionsAddFields) {
  Engine engine;
  auto* canvas = GameObject::Create("Canvas");
  auto* panel = GameObject::Create("Panel", canvas->transform());
  panel->transform()->setLocalPosition({3, 4, 0});
  panel->SetActive(false);
  Driver::AddFindExtension([](GameObject& o, Driver::Reply& r) { r.Set("extra", o.name() + "!"); });
  Value r = Send(R"({"cmd":"find","path":"Canvas/Panel"})");
  EXPECT_EQ(r["ok"], true);
  EXPECT_EQ(r["active"], false);
  // The canvas sits at the origin, so the panel's local and world positions are the same here.
  EXPECT_EQ(r["position"], Value::Array({3.0, 4.0, 0.0}));
  EXPECT_EQ(r["extra"], "Panel!");
  EXPECT_EQ(Send(R"({"cmd":"find","path":"Canvas/None"})")["ok"], false);
}

TEST(Driver, RegisteredQueriesAnswerAndTheirFailuresAreContained) {
  Engine engine;
  Driver::RegisterQuery("test.echo", [](const Driver::Request& q, Driver::Reply& r) {
    r.Set("twice", q.Int("n") * 2);
    r.Set("list", std::vector<int>{1, 2});
  });
  // The exception has to end inside Execute and become a reply; if it escaped, Send would never
  // return and the test would fail.
  Driver::RegisterQuery("test.throws", [](const Driver::Request&, Driver::Reply&) { throw std::runtime_error("x"); });
  Value r = Send(R"({"cmd":"test.echo","n":21})");
  EXPECT_EQ(r["twice"], 42);
  EXPECT_EQ(r["list"], Value::Array({1, 2}));
  r = Send(R"({"cmd":"test.throws"})");
  EXPECT_EQ(r["ok"], false);
}

TEST(Driver, LoadsScenesAndReadsTheLog) {
  Engine engine;
  engine.scenes().Register("Home", 0, [] { GameObject::Create("home"); });
  Value r = Send(R"({"cmd":"load","scene":"Home"})");
  EXPECT_EQ(r["scene"], "Home");
  EXPECT_EQ(Send(R"({"cmd":"scene"})")["index"], 0);
  EXPECT_EQ(Send(R"({"cmd":"load","scene":"Elsewhere"})")["ok"], false);
  // Taken before the error is logged, so the command returns just what came later: one line,
  // whatever was logged earlier.
  uint64_t since = LogRing::LastSeq();
  Debug::LogError("driver sees this");
  r = Send(R"({"cmd":"log","since":)" + std::to_string(since) + "}");
  ASSERT_EQ(r["lines"].Size(), 1u);
  EXPECT_EQ(r["lines"][0]["text"], "driver sees this");
  EXPECT_EQ(r["lines"][0]["level"], "error");
}

TEST(Driver, ReadsAndWritesStoredSettings) {
  Engine engine;
  Prefs::Open(":memory:");
  Driver::RegisterPrefsCommands();
  EXPECT_EQ(Send(R"({"cmd":"prefs.set","key":"SliderCount","value":3})")["ok"], true);
  EXPECT_EQ(Send(R"({"cmd":"prefs.set","key":"Name","value":"小明"})")["ok"], true);
  // The explicit type matters because 2 is a whole number, and a whole number without it is stored
  // as an int, as SliderCount shows.
  EXPECT_EQ(Send(R"({"cmd":"prefs.set","key":"Speed","value":2,"type":"float"})")["ok"], true);
  Value r = Send(R"({"cmd":"prefs.get","key":"SliderCount"})");
  EXPECT_EQ(r["type"], "int");
  EXPECT_EQ(r["value"], 3);
  EXPECT_EQ(Send(R"({"cmd":"prefs.get","key":"Name"})")["value"], "小明");
  EXPECT_EQ(Send(R"({"cmd":"prefs.get","key":"Speed"})")["type"], "float");
  EXPECT_EQ(Send(R"({"cmd":"prefs.get","key":"Absent"})")["exists"], false);
  // An array has no stored form among the settings, so the write is refused.
  EXPECT_EQ(Send(R"({"cmd":"prefs.set","key":"X","value":[1]})")["ok"], false);
  // Prefs is reached through static calls, so it is closed here to keep these values from later
  // tests.
  Prefs::Close();
}

TEST(Driver, LoadWaitsForEarlierLoadsToSwitchFirst) {
  Engine engine;
  engine.scenes().Register("Start", 0, [] { GameObject::Create("start"); });
  engine.scenes().Register("Battle", 1, [] { GameObject::Create("board"); });
  // Still pending when the command arrives. A command that stopped at the first scene switch would
  // answer "Start" instead of "Battle".
  SceneManager::LoadScene("Start");
  Value r = Send(R"({"cmd":"load","scene":"Battle"})");
  EXPECT_EQ(r["scene"], "Battle");
  EXPECT_NE(GameObject::Find("board"), nullptr);
}

TEST(Driver, LoadDoesNotWaitForABackgroundLoadHeldByItsOwner) {
  Engine engine;
  engine.scenes().Register("Start", 0, [] {});
  engine.scenes().Register("Home", 1, [] {});
  engine.scenes().Register("Battle", 2, [] {});
  auto held = SceneManager::LoadSceneAsync("Home");
  // Home can't switch in while this is false, so a load command that waited for all earlier loads
  // would never finish.
  held->allowSceneActivation = false;
  Value r = Send(R"({"cmd":"load","scene":"Battle"})");
  EXPECT_EQ(r["scene"], "Battle");
  // One frame is enough for the switch, which shows that no frames were spent waiting on Home.
  EXPECT_EQ(engine.time().frameCount, 1u);
}

// A field of the wrong type or out of range ends the command before it acts: the handler below
// counts only the commands that got past their reads.
TEST(Driver, AFieldOfTheWrongTypeOrOutOfRangeIsRefusedBeforeTheCommandActs) {
  Engine engine;
  int acted = 0;
  // The handler holds acted by reference, so this command may be sent only while the test is
  // running. All reads come before the increment, so a refused field leaves the count alone.
  Driver::RegisterCommand("test.fields", [&](const Driver::Request& q, Driver::Reply& r) {
    const long long n = q.Int("n", 1);
    const double x = q.Float("x", 0);
    const bool on = q.Bool("on", false);
    const std::string name = q.String("name", "-");
    const auto at = q.Numbers("at");
    ++acted;
    r.Set("n", n);
    r.Set("x", x);
    r.Set("on", on);
    r.Set("name", name);
    r.Set("at", at);
  });
  struct Case {
    // Members without braces: the loop below puts them into the request after "cmd".
    const char* fields;
    bool ok;
  } cases[] = {
      {R"("n":10,"x":1.5,"on":true,"name":"a","at":[1,2])", true},
      {R"("n":10.0,"at":{"x":1,"y":2})", true},  // a whole float is a whole number
      {R"("n":null)", true},                      // null reads as absent
      {R"("n":"10")", false},
      {R"("n":2.5)", false},
      {R"("n":9223372036854775808)", false},  // 2^63 does not fit
      {R"("n":9.3e18)", false},
      {R"("x":"1")", false},
      {R"("on":1)", false},
      {R"("name":3)", false},
      {R"("at":[1,"2"])", false},
      {R"("at":5)", false},
  };
  for (const Case& c : cases) {
    const int before = acted;
    Value r = Send(std::string(R"({"cmd":"test.fields",)") + c.fields + "}");
    EXPECT_EQ(r["ok"], c.ok) << c.fields << " -> " << engine::json::Dump(r);
    // Compares the difference, not the total, so each row is judged by itself: 1 if the handler
    // got past its reads, 0 if it was stopped.
    EXPECT_EQ(acted - before, c.ok ? 1 : 0) << c.fields;
    if (!c.ok) {
      EXPECT_NE(r["error"].AsString().find("field"), std::string::npos) << engine::json::Dump(r);
    }
  }
  // The same rule holds for a built-in command: the text "10" is not converted to a number.
  EXPECT_EQ(Send(R"({"cmd":"frames","n":"10"})")["ok"], false);
  EXPECT_EQ(engine.time().frameCount, 0u) << "a refused frames command runs no frame";
}
