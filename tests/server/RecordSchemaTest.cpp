#include <gtest/gtest.h>

#include "server/RecordSchema.h"

using namespace Zenmoor::Server;

TEST(RecordSchema, RefusesBodiesThatAreNotTheRecord) {
  struct Case {
    const char* body;
    const char* error;
  };
  const Case cases[] = {
      {"", "not JSON"},
      {"{\"dappid\":", "not JSON"},
      {"null", "not a"},
      {"[1,2]", "not a"},
      {"\"text\"", "not a"},
      {R"({"dappid":5})", "\"dappid\" must be a text"},
      {R"({"playMode":"1"})", "\"playMode\" must be a 32-bit"},
      {R"({"playMode":4294967296})", "\"playMode\" must be a 32-bit"},
      {R"({"playMode":1.5})", "\"playMode\" must be a 32-bit"},
      {R"({"uid":"12"})", "\"uid\" must be a 64-bit"},
      {R"({"s":1})", "\"s\" must be true or false"},
      {R"({"datas":{}})", "\"datas\" must be an array"},
  };
  for (const Case& c : cases) {
    ParsedRecord parsed = ParseRecord(c.body, RankQuerySchema());
    EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.body << " gave: " << parsed.error;
  }
}

TEST(RecordSchema, MatchesKeysIgnoringCaseAndKeepsUnknownOnes) {
  ParsedRecord parsed = ParseRecord(R"({"DAPPID":"Ostrel","PlayMode":-1,"extra":{"a":1},"uid":7})", RankQuerySchema());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  EXPECT_EQ(parsed.record["dappid"], "Ostrel");
  EXPECT_EQ(parsed.record["playMode"], -1);
  EXPECT_EQ(parsed.record["extra"]["a"], 1);
  EXPECT_FALSE(parsed.record.contains("DAPPID"));

  // An exact key wins over a key that differs only in case.
  parsed = ParseRecord(R"({"Dappid":"other","dappid":"Ostrel"})", RankQuerySchema());
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed.record["dappid"], "Ostrel");
}

TEST(RecordSchema, DateTimesAreChecked) {
  EXPECT_TRUE(ParseRecord(R"({"update_time":"2026-12-22T10:00:00.1234567+08:00"})", BattleUserSchema()).ok());
  EXPECT_TRUE(ParseRecord(R"({"create_time":"0001-01-01T00:00:00"})", BattleUserSchema()).ok());
  EXPECT_FALSE(ParseRecord(R"({"update_time":"yesterday"})", BattleUserSchema()).ok());
  EXPECT_FALSE(ParseRecord(R"({"update_time":20261222})", BattleUserSchema()).ok());
}
