/*
 * Gives ParseRecord raw body texts with a schema and checks what comes back: an error naming the
 * fault, or a record whose known fields are held under the schema's spelling. Refusals are matched
 * on part of the message, so the rest of the wording may change. Size cases are built from the
 * header's own limits and follow them when they change. The tests share no state.
 */
#include <gtest/gtest.h>

#include "server/RecordSchema.h"

using namespace Zenmoor::Server;

// 4294967296 is 2^32, one past the largest unsigned 32-bit value, so it must be refused and not
// wrap to 0; 1.5 must not be cut to 1.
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

TEST(RecordSchema, MatchesKeysIgnoringCaseAndKeepsOnlySmallUnknownOnes) {
  ParsedRecord parsed = ParseRecord(
      R"({"DAPPID":"Ostrel","PlayMode":-1,"extra":7,"nested":{"a":[1]},"list":[1],"uid":7,"note":"short"})",
      RankQuerySchema());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // On a json that is not const, operator[] adds a null for a missing key, so absent keys are
  // asked for with contains.
  EXPECT_EQ(parsed.record["dappid"], "Ostrel");
  EXPECT_EQ(parsed.record["playMode"], -1);
  EXPECT_EQ(parsed.record["extra"], 7);
  EXPECT_EQ(parsed.record["note"], "short");
  EXPECT_FALSE(parsed.record.contains("nested"));
  EXPECT_FALSE(parsed.record.contains("list"));
  EXPECT_FALSE(parsed.record.contains("DAPPID"));

  // Long unknown keys or texts, and more unknown keys than a few, are dropped.
  nlohmann::json many = {{"dappid", "Ostrel"}, {std::string(100, 'k'), 1}, {"long", std::string(1000, 'x')}};
  for (int i = 0; i < 50; ++i) many[std::string("u").append(std::to_string(i))] = i;
  parsed = ParseRecord(many.dump(), RankQuerySchema());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  // One known key, dappid, plus the limit. The 50 short keys must be at least as many as
  // kMaxUnknownKeys for this to hold, and the two oversized entries must not use up places.
  EXPECT_EQ(parsed.record.size(), 1 + kMaxUnknownKeys);
  EXPECT_FALSE(parsed.record.contains("long"));

  // An exact key wins over a key that differs only in case.
  parsed = ParseRecord(R"({"Dappid":"other","dappid":"Ostrel"})", RankQuerySchema());
  ASSERT_TRUE(parsed.ok());
  // The other spelling stands first in the text, so taking the first match would give "other".
  EXPECT_EQ(parsed.record["dappid"], "Ostrel");
}

TEST(RecordSchema, DateTimesAreChecked) {
  EXPECT_TRUE(ParseRecord(R"({"update_time":"2026-12-22T10:00:00.1234567+08:00"})", BattleUserSchema()).ok());
  EXPECT_TRUE(ParseRecord(R"({"create_time":"0001-01-01T00:00:00"})", BattleUserSchema()).ok());
  EXPECT_FALSE(ParseRecord(R"({"update_time":"yesterday"})", BattleUserSchema()).ok());
  EXPECT_FALSE(ParseRecord(R"({"update_time":20261222})", BattleUserSchema()).ok());
}

TEST(RecordSchema, RefusesDeepNestingAndOversizedFields) {
  // Balanced brackets are valid JSON and fail for depth alone. The unclosed run in the table must
  // give the same error, not "not JSON", so depth has to be noticed before the missing end.
  const std::string deep = std::string(70000, '[') + std::string(70000, ']');
  const std::string deepInKey = R"({"dappid":"Ostrel","x":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
  // Brackets inside a text do not nest. The escaped quote checks that the text is not taken to end
  // there, which would make the brackets after it count.
  const std::string bracketsInText = R"({"dappid":"[[[[[[[[[[[[[[[[\"[[[[[[[["})";
  struct Case {
    std::string body;
    const char* error;  // empty: accepted
  };
  const Case cases[] = {
      {deep, "nested too deeply"},
      {std::string(70000, '['), "nested too deeply"},
      {deepInKey, "nested too deeply"},
      {bracketsInText, ""},
      {R"({"datas":[{"uid":"a","score":1}]})", ""},
      {nlohmann::json{{"ucode", std::string(kMaxIdBytes, 'u')}}.dump(), ""},
      {nlohmann::json{{"ucode", std::string(kMaxIdBytes + 1, 'u')}}.dump(), "\"ucode\" is longer than"},
      {nlohmann::json{{"acode", std::string(500000, 'a')}}.dump(), "\"acode\" is longer than"},
      {nlohmann::json{{"ver", std::string(kMaxTextBytes + 1, 'v')}}.dump(), "\"ver\" is longer than"},
      {nlohmann::json{{"datas", nlohmann::json::array()}}.dump(), ""},
      {nlohmann::json{{"datas", std::vector<int>(kMaxListItems + 1, 1)}}.dump(), "\"datas\" has more than"},
  };
  for (const Case& c : cases) {
    ParsedRecord parsed = ParseRecord(c.body, RankQuerySchema());
    if (*c.error == 0) {
      EXPECT_TRUE(parsed.ok()) << c.body.substr(0, 80) << ": " << parsed.error;
    } else {
      EXPECT_NE(parsed.error.find(c.error), std::string::npos) << c.body.substr(0, 80) << " gave: " << parsed.error;
    }
  }
  // The feedback question may be longer than other texts, but not without end.
  EXPECT_TRUE(ParseRecord(nlohmann::json{{"q", std::string(4000, 'q')}}.dump(), AdviseUserSchema()).ok());
  // Together the two lines place the limit for q at 4000 bytes or more and below 5000.
  EXPECT_FALSE(ParseRecord(nlohmann::json{{"q", std::string(5000, 'q')}}.dump(), AdviseUserSchema()).ok());
}
