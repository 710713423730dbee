/*
 * Checks the general helpers: conversions, label widths, angles, random draws, file reading,
 * delayed calls, scene reload and one stored flag. Conversions are compared with tables of
 * expected values. The delay and scene tests create an engine and advance it by hand, since their
 * effects appear only as frames run. Tests that write files work in the temporary directory and
 * remove what they made.
 */
#include "util/Util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/store/Prefs.h"

TEST(UtilConversionTest, TextToNumbers) {
  EXPECT_EQ(Util::stringToInt(""), 0);
  EXPECT_EQ(Util::stringToInt("12a"), 0);
  EXPECT_EQ(Util::stringToInt(" -31 "), -31);
  EXPECT_EQ(Util::stringToInt("99999999999"), 0);

  struct Case { const char* text; float value; };
  // Dots are dropped before the text is read, so 2.5 becomes 25 and 1.0.3 becomes 103, while an
  // exponent still works.
  const Case floats[] = {{"1.0.3", 103}, {"", 0}, {"1.2.3", 123}, {"2.5", 25}, {"abc", 0}, {"-4", -4}, {"1e2", 100}};
  for (const auto& c : floats) EXPECT_FLOAT_EQ(Util::StringToFloat(c.text), c.value) << c.text;
}

TEST(UtilConversionTest, ObjectsToNumbersAndText) {
  EXPECT_EQ(Util::ObjectToInt(nullptr), 0);
  EXPECT_EQ(Util::ObjectToInt(""), 0);
  EXPECT_EQ(Util::ObjectToInt("77"), 77);
  EXPECT_EQ(Util::ObjectToInt(12), 12);
  EXPECT_EQ(Util::ObjectToInt(2.5), 0);  // "2.5" is not an integer
  EXPECT_EQ(Util::ObjectToInt("x"), 0);

  EXPECT_EQ(Util::objectToString(nullptr), "");
  EXPECT_EQ(Util::objectToString(std::optional<std::string>{}), "");
  EXPECT_EQ(Util::objectToString(true), "True");
  EXPECT_EQ(Util::objectToString(0.1f), "0.1");
  EXPECT_EQ(Util::objectToString(-8LL), "-8");

  EXPECT_FLOAT_EQ(Util::ObjectToFloat(nullptr), 0);
  EXPECT_FLOAT_EQ(Util::ObjectToFloat(""), 0);
  EXPECT_FLOAT_EQ(Util::ObjectToFloat("2.5"), 2.5f);
  EXPECT_FLOAT_EQ(Util::ObjectToFloat(3), 3);
  // Unlike the int and decimal conversions, which fall back to 0, the float one throws on text
  // that is no number.
  EXPECT_THROW(Util::ObjectToFloat("two"), std::invalid_argument);

  EXPECT_EQ(Util::ObjToDecimal(nullptr), 0);
  EXPECT_EQ(Util::ObjToDecimal("bad"), 0);
  EXPECT_DOUBLE_EQ(static_cast<double>(Util::ObjToDecimal("12.75")), 12.75);

  EXPECT_EQ(Util::boolToInt(true), 1);
  EXPECT_EQ(Util::boolToInt(false), 0);
}

TEST(UtilConversionTest, LabelWidthsForNumbers) {
  EXPECT_EQ(Util::getNumberLength(12345), 5);
  // The minus sign counts; in the next case characters count, not the six UTF-8 bytes.
  EXPECT_EQ(Util::getNumberLength(-12), 3);
  EXPECT_EQ(Util::getNumberLength("中文"), 2);
  // The width is 32 plus 12 for each character: 44 for one, 56 for two, 92 for five. Null is given
  // the width of one character.
  EXPECT_EQ(Util::getRtLength(7), 44);
  EXPECT_EQ(Util::getRtLength(nullptr), 44);
  EXPECT_EQ(Util::getRtLength(12), 56);
  EXPECT_EQ(Util::getRtLength(12345), 92);
}

TEST(UtilConversionTest, AngleFromPointToPoint) {
  struct Case { float x1, y1, x2, y2; double degrees; };
  // Angles run anticlockwise from the positive x axis, from 0 to below 360, so (-1, -1) gives 225
  // rather than -135. Two equal points give 0.
  const Case cases[] = {
      {0, 0, 1, 0, 0},     {0, 0, 1, 1, 45},     {0, 0, 0, 1, 90},   {0, 0, -1, 1, 135}, {0, 0, -1, 0, 180},
      {0, 0, -1, -1, 225}, {0, 0, 0, -1, 270},   {0, 0, 1, -1, 315}, {2, 3, 2, 3, 0},    {5, 5, 2, 5, 180},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(Util::getAngle(c.x1, c.y1, c.x2, c.y2), c.degrees, 1e-9) << c.x2 << "," << c.y2;
  }
}

TEST(UtilRandomTest, DrawsComeFromTheSharedSeed) {
  engine::Random::InitSeed(1234);
  std::vector<float> first;
  for (int i = 0; i < 5; ++i) first.push_back(Util::RandomRange(-2.0f, 3.0f));
  // The same seed must replay the same draws, hence the exact comparison.
  engine::Random::InitSeed(1234);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Util::RandomRange(-2.0f, 3.0f), first[i]);

  // The int range excludes its upper bound. With 2000 draws over four values, missing either end
  // is practically impossible.
  bool sawMin = false, sawMaxMinusOne = false;
  for (int i = 0; i < 2000; ++i) {
    float v = Util::RandomValue();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
    int n = Util::RandomRange(2, 6);
    ASSERT_GE(n, 2);
    ASSERT_LT(n, 6);
    sawMin |= n == 2;
    sawMaxMinusOne |= n == 5;
  }
  EXPECT_TRUE(sawMin && sawMaxMinusOne);
  // An empty range returns its bound.
  EXPECT_EQ(Util::RandomRange(3, 3), 3);
  EXPECT_FLOAT_EQ(Util::RandomRange(4.0f, 4.0f), 4.0f);
}

TEST(UtilFileTest, ReadsLinesByNumber) {
  // The process id keeps test runs in parallel from sharing a file.
  auto path = std::filesystem::temp_directory_path() / ("zm_util_read_" + std::to_string(::getpid()) + ".txt");
  {
    std::ofstream out(path, std::ios::binary);
    // Mixes all three line ends, CRLF, LF and a lone CR, plus an empty line. Binary mode writes
    // them unchanged, and the enclosing block closes the file before it is read.
    out << "first\r\nsecond\n\nfourth 中文\rfifth";
  }
  auto lines = Util::ReadFile(path.string());
  std::filesystem::remove(path);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "first");
  EXPECT_EQ(lines[1], "second");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "fourth 中文");
  EXPECT_EQ(lines[4], "fifth");

  {
    std::ofstream out(path, std::ios::binary);
    out << "only\n";
  }
  EXPECT_EQ(Util::ReadFile(path.string()).size(), 1u);  // a final line end starts no extra line
  std::filesystem::remove(path);
  // A file that does not exist reads as no lines.
  EXPECT_TRUE(Util::ReadFile(path.string()).empty());
}

TEST(UtilDelayTest, CallsOnceAfterGameTimeAndDiesWithItsHost) {
  engine::Engine engine;
  auto* host = engine::GameObject::Create("Host")->AddComponent<engine::Behaviour>();
  int calls = 0;
  host->StartRoutine(Util::DelayToInvokeDo([&] { ++calls; }, 0.5f));
  // Adding 10 instead of 1 lets the total tell which callback ran.
  host->StartRoutine(Util::DelayCallback([&] { calls += 10; }, 1.0f));

  engine::Time::setTimeScale(0);
  engine.RunFrames(120);  // frozen game time: nothing is due
  EXPECT_EQ(calls, 0);
  engine::Time::setTimeScale(1);
  // 29 frames stay short of the half second and two more pass it, with a frame to spare for
  // rounding.
  engine.RunFrames(29);
  EXPECT_EQ(calls, 0);
  engine.RunFrames(2);
  EXPECT_EQ(calls, 1);

  engine::Destroy(host->gameObject());
  engine.RunFrames(60);
  EXPECT_EQ(calls, 1);  // the second delay died with its host
}

TEST(UtilSceneTest, RefreshReloadsTheActiveScene) {
  engine::Engine engine;
  int builds = 0;
  engine.scenes().Register("One", 0, [&] {
    ++builds;
    engine::GameObject::Create("Marker");
  });
  engine::SceneManager::LoadScene("One");
  engine.Step(1 / 60.f);
  ASSERT_EQ(builds, 1);
  // The rename marks the old object: after a real reload only a freshly built Marker may be found.
  engine::GameObject::Find("Marker")->setName("Changed");
  Util::Refresh();
  // The reload shows after a step, as the first load did.
  engine.Step(1 / 60.f);
  EXPECT_EQ(builds, 2);
  EXPECT_NE(engine::GameObject::Find("Marker"), nullptr);
  EXPECT_EQ(engine::GameObject::Find("Changed"), nullptr);
}

TEST(UtilPrefsTest, IsNewShopKingIsStoredWithDefaultZero) {
  // mkdtemp replaces the XXXXXX in place, so the string must be writable and then holds the real
  // folder name.
  std::string folder = (std::filesystem::temp_directory_path() / "zm-util-XXXXXX").string();
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  ASSERT_TRUE(engine::Prefs::Open(folder + "/prefs.db"));
  EXPECT_EQ(Util::IsNewShopKing(), 0);
  Util::SetIsNewShopKing(1);
  EXPECT_EQ(engine::Prefs::GetInt("IsNewShopKing"), 1);
  EXPECT_EQ(Util::IsNewShopKing(), 1);
  // The store is closed before its folder is deleted.
  engine::Prefs::Close();
  std::filesystem::remove_all(folder);
}
