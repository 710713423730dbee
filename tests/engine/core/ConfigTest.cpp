/*
 * Checks how declared defaults, loaded JSON text and call-site fallbacks combine when a setting is
 * read.
 */
#include <gtest/gtest.h>

#include "engine/core/Config.h"

using namespace engine;

TEST(Config, DeclaredDefaultsFillWhatTheFileLeavesOut) {
  // Settings are static, so the test clears them before and after itself.
  Config::Reset();
  // Defaults are JSON text, so a string needs its own inner quotes while 30 stands bare.
  Config::Declare("test.host", "\"https://127.0.0.1:8443\"", "a host");
  Config::Declare("test.timeout", "30", "seconds");
  Config::Declare("test.key", "\"\"", "a secret", /*secret=*/true);
  ASSERT_TRUE(Config::LoadText(R"({"test":{"timeout":5,"key":"s3cr3t"}})"));
  EXPECT_EQ(Config::GetString("test.host"), "https://127.0.0.1:8443");
  EXPECT_EQ(Config::GetInt("test.timeout"), 5);
  EXPECT_EQ(Config::GetString("test.key"), "s3cr3t");
  EXPECT_EQ(Config::GetString("test.absent", "fallback"), "fallback");
  std::string described = Config::Describe();
  EXPECT_EQ(described.find("s3cr3t"), std::string::npos) << "secrets are never shown";
  EXPECT_NE(described.find("<set>"), std::string::npos);
  // Valid JSON whose top level is not an object is refused like broken text.
  EXPECT_FALSE(Config::LoadText("[1,2]"));
  EXPECT_FALSE(Config::LoadText("{broken"));
  EXPECT_EQ(Config::GetInt("test.timeout"), 5) << "a bad text leaves the last good values";
  Config::Reset();
}
