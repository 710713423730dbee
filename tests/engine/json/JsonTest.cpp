/*
 * Checks the JSON record reader and writer on small record types: writing a whole record, strict
 * reading, integer range checks and field-by-field reading. Each struct has a SchemaOf
 * specialisation that pairs JSON keys with member pointers, and the tests then go through Read,
 * Write or ReadEachField. Strict reading is all or nothing, while field-by-field reading stores
 * what fits and reports the keys of the rest. The integer test bypasses the schemas and calls the
 * codecs directly.
 */
#include "engine/json/Json.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

enum class Mode : int { A = 0, B = 1 };

struct Row {
  int rank = 0;
  std::optional<std::string> name;
};

// These fields reach Rec's JSON through Fields(SchemaOf<BaseRec>()), so they sit beside Rec's own
// keys and not in a nested object.
struct BaseRec {
  virtual ~BaseRec() = default;
  std::int64_t id = 0;
  std::optional<std::string> ucode;
};

struct Rec : BaseRec {
  int wind = 3;  // a constructor value that absent keys keep
  float infect = 0;
  bool main = false;
  Mode model = Mode::A;
  std::optional<std::string> subid;
  std::string text;
  std::vector<Row> rows;
};

}  // namespace

// A specialisation must be declared before the first use that would instantiate it, so these stand
// after the structs and ahead of the tests.
template <>
const engine::json::Schema<Row>& engine::json::SchemaOf<Row>() {
  // The function-local static builds the table once, on the first call, and keeps the returned
  // reference valid afterwards.
  static const Schema<Row> s = Schema<Row>().Field("rank", &Row::rank).Field("name", &Row::name);
  return s;
}
template <>
const engine::json::Schema<BaseRec>& engine::json::SchemaOf<BaseRec>() {
  static const Schema<BaseRec> s = Schema<BaseRec>().Field("id", &BaseRec::id).Field("ucode", &BaseRec::ucode);
  return s;
}
template <>
const engine::json::Schema<Rec>& engine::json::SchemaOf<Rec>() {
  // Registration order does not show in the written text: the first test expects the keys sorted,
  // with the base's id first and its ucode between text and wind.
  static const Schema<Rec> s = Schema<Rec>()
                                   .Fields(SchemaOf<BaseRec>())
                                   .Field("wind", &Rec::wind)
                                   .Field("infect", &Rec::infect)
                                   .Field("main", &Rec::main)
                                   .Field("model", &Rec::model)
                                   .Field("subid", &Rec::subid)
                                   .Field("text", &Rec::text)
                                   .Field("rows", &Rec::rows);
  return s;
}

namespace {

using engine::json::Read;
using engine::json::ReadStatus;

TEST(Json, WritesEveryFieldCompactlyWithNullsAndEnumIntegers) {
  Rec r;
  // 2^40 is 1099511627776, too large for 32 bits, so a narrowed id would show in the output.
  r.id = 1LL << 40;
  r.model = Mode::B;
  r.rows = {{1, "甲"}, {2, std::nullopt}};
  EXPECT_EQ(engine::json::Write(r),
            "{\"id\":1099511627776,\"infect\":0.0,\"main\":false,\"model\":1,\"rows\":[{\"name\":\"甲\",\"rank\":1},"
            "{\"name\":null,\"rank\":2}],\"subid\":null,\"text\":\"\",\"ucode\":null,\"wind\":3}");
  // The byte 0xFF never occurs in valid UTF-8 and JSON has no infinity, yet writing must not throw
  // and the result must pass a strict read.
  r.text = std::string("bad\xff utf8");
  r.infect = std::numeric_limits<float>::infinity();
  std::string text;
  EXPECT_NO_THROW(text = engine::json::Write(r));
  Rec back;
  ASSERT_EQ(Read(text, back), ReadStatus::Record);
  EXPECT_EQ(back.infect, 0.0f);
}

TEST(Json, ReadsExactKeysThenIgnoringCaseAndKeepsAbsentFields) {
  Rec r;
  std::string error;
  // ID and UCode have no exact match and are found ignoring case, the unknown key is skipped, and
  // null is accepted for subid because it is optional.
  ASSERT_EQ(Read(R"({"ID":7,"UCode":"u","Wind":1,"wind":2,"unknown":{"x":[1]},"SUBID":null,"model":1})", r, &error),
            ReadStatus::Record)
      << error;
  EXPECT_EQ(r.id, 7);
  EXPECT_EQ(r.ucode, "u");
  EXPECT_EQ(r.wind, 2) << "the exact key wins over one in another case";
  EXPECT_EQ(r.subid, std::nullopt);
  EXPECT_EQ(r.model, Mode::B);

  Rec fresh;
  ASSERT_EQ(Read(R"({"id":5})", fresh), ReadStatus::Record);
  EXPECT_EQ(fresh.wind, 3);
  // Numbers in text form and texts from numbers, as the server sometimes sends them.
  ASSERT_EQ(Read(R"({"id":"12","text":42,"wind":4.0})", fresh), ReadStatus::Record);
  EXPECT_EQ(fresh.id, 12);
  EXPECT_EQ(fresh.text, "42");
  // 4.0 is a whole number, so an int field takes it; 1.5 is refused in the next test.
  EXPECT_EQ(fresh.wind, 4);
}

TEST(Json, RefusesTextThatIsNotARecordWithoutTouchingTheRecord) {
  struct Case {
    const char* text;
    ReadStatus status;
  };
  // 4294967296 is 2^32, which would turn into 0 if cut to 32 bits. A single bad rank inside rows
  // refuses the whole record.
  for (Case c : {Case{"null", ReadStatus::Null}, Case{"", ReadStatus::Invalid}, Case{"{\"id\":", ReadStatus::Invalid},
                 Case{"[1,2]", ReadStatus::Invalid}, Case{"\"text\"", ReadStatus::Invalid},
                 Case{R"({"wind":"many"})", ReadStatus::Invalid}, Case{R"({"wind":4294967296})", ReadStatus::Invalid},
                 Case{R"({"wind":1.5})", ReadStatus::Invalid}, Case{R"({"wind":null})", ReadStatus::Invalid},
                 Case{R"({"main":1})", ReadStatus::Invalid}, Case{R"({"text":null})", ReadStatus::Invalid},
                 Case{R"({"rows":[{"rank":"x"}]})", ReadStatus::Invalid}, Case{R"({"id":1} trailing)", ReadStatus::Invalid},
                 Case{R"({"infect":1e300})", ReadStatus::Invalid}}) {
    Rec r;
    // 99 differs from the default id, so both a partial read and a reset of the record would be
    // noticed.
    r.id = 99;
    EXPECT_EQ(Read(c.text, r), c.status) << c.text;
    EXPECT_EQ(r.id, 99) << c.text;
    EXPECT_EQ(r.wind, 3) << c.text;
  }
}

TEST(Json, IntegerFieldsTakeOnlyNumbersTheyCanHold) {
  struct Wide {
    std::int64_t s = 7;
    std::uint64_t u = 7;
    std::int32_t i = 7;
  };
  struct Case {
    const char* text;
    bool fits;
  };
  // 2^63 and 2^64 as floats are one past the largest value; -2^63 is the smallest.
  const Case cases[] = {{R"({"s":9.223372036854775808e18})", false}, {R"({"s":-9.223372036854775808e18})", true},
                        {R"({"u":1.8446744073709551616e19})", false}, {R"({"u":-1.0})", false},
                        {R"({"i":2147483648.0})", false},          {R"({"i":-2147483648.0})", true},
                        {R"({"i":2147483648})", false},            {R"({"i":"2147483648"})", false},
                        {R"({"s":9223372036854775807})", true},    {R"({"u":18446744073709551615})", true}};
  // Each text holds one key, so exactly one of the three lookups below finds a field and sets
  // fits.
  for (const Case& c : cases) {
    engine::json::Value v = engine::json::Value::Parse(c.text).value();
    Wide w;
    bool fits = true;
    if (auto* f = engine::json::FindKey(v, "s")) fits = engine::json::Codec<std::int64_t>::Read(*f, w.s);
    if (auto* f = engine::json::FindKey(v, "u")) fits = engine::json::Codec<std::uint64_t>::Read(*f, w.u);
    if (auto* f = engine::json::FindKey(v, "i")) fits = engine::json::Codec<std::int32_t>::Read(*f, w.i);
    EXPECT_EQ(fits, c.fits) << c.text;
    // A refused read must leave its target alone, which the starting value 7 shows.
    if (!c.fits) {
      EXPECT_TRUE(w.s == 7 && w.u == 7 && w.i == 7) << c.text;
    }
  }
}

TEST(Json, ReadingEachFieldKeepsWhatFitsAndGivesTheRestTheirPreviousValues) {
  Rec r;
  r.id = 99;
  r.rows = {{5, "kept"}};
  std::vector<std::string> bad;
  // 2147483648 is 2^31 and fits the 64-bit id, while 1e30 is beyond an int. The second row's rank
  // is a text, so the whole list is refused, its good first row included, and the row set above
  // stays.
  const char* text = R"({"id":2147483648,"wind":1e30,"text":"yes","main":true,"rows":[{"rank":1},{"rank":"x"}],"infect":0.5})";
  ASSERT_EQ(engine::json::ReadEachField(text, r, bad), ReadStatus::Record);
  EXPECT_EQ(r.id, 2147483648);
  EXPECT_EQ(r.wind, 3);
  EXPECT_EQ(r.text, "yes");
  EXPECT_TRUE(r.main);
  EXPECT_EQ(r.infect, 0.5f);
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].name, "kept");
  // Keys are reported in schema order, where wind is registered before rows.
  EXPECT_EQ(bad, (std::vector<std::string>{"wind", "rows"}));
  bad.clear();
  for (const char* notARecord : {"[1]", "{", "\"x\""}) EXPECT_EQ(engine::json::ReadEachField(notARecord, r, bad), ReadStatus::Invalid);
  EXPECT_EQ(engine::json::ReadEachField("null", r, bad), ReadStatus::Null);
  // Text that is not a record at all adds no keys to the list.
  EXPECT_TRUE(bad.empty());
}

}  // namespace
