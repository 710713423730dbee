/*
 * Pins down the JSON Value type: which texts Parse accepts, the exact text Dump writes, how values
 * are built, read and compared, and how FindKey looks up a member. Parse reports refusal through
 * an empty optional. Reading a const Value gives null, zero or empty text for something missing or
 * of another kind, while building on a value of the wrong kind throws std::logic_error. Most tests
 * are tables of cases whose expected text is compared byte for byte.
 */
#include "engine/json/Value.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "engine/json/Json.h"

namespace {

using engine::json::Dump;
using engine::json::Value;
using Kind = Value::Kind;

// Text in, the kind it parses to and the text it is written as: the written forms are the ones the
// stored records and the signed wire texts have always had.
TEST(JsonValue, ParsesEveryKindAndWritesItBackInItsFixedForm) {
  struct Case {
    const char* text;
    Kind kind;
    const char* written;
  };
  // The spelling of a number decides its kind: a plain 7 is Unsigned, a minus sign makes it
  // Integer, and a fraction or an exponent makes it Double, so 1E2 is written as 100.0. The
  // integer -0 loses its sign, but the double -0.0 keeps it.
  const Case cases[] = {
      {"null", Kind::Null, "null"},
      {" true ", Kind::Bool, "true"},
      {"false", Kind::Bool, "false"},
      {"-9223372036854775808", Kind::Integer, "-9223372036854775808"},
      {"-0", Kind::Integer, "0"},
      {"7", Kind::Unsigned, "7"},
      {"18446744073709551615", Kind::Unsigned, "18446744073709551615"},
      {"1.0", Kind::Double, "1.0"},
      {"12.50", Kind::Double, "12.5"},
      {"1E2", Kind::Double, "100.0"},
      {"0.1", Kind::Double, "0.1"},
      {"-0.0", Kind::Double, "-0.0"},
      {"1e300", Kind::Double, "1e+300"},
      {"5e-324", Kind::Double, "5e-324"},
      {"1.7976931348623157e308", Kind::Double, "1.7976931348623157e+308"},
      {R"("\u00e4\n\u0001\/")", Kind::String, "\"\xC3\xA4\\n\\u0001/\""},
      {R"("\uD83D\uDE00")", Kind::String, "\"\xF0\x9F\x98\x80\""},
      {"[ ]", Kind::Array, "[]"},
      {"[1,-2,[3.5,\"x\"],{}]", Kind::Array, "[1,-2,[3.5,\"x\"],{}]"},
      {"{ }", Kind::Object, "{}"},
      // Members come out in byte order of their keys; of a key given twice the last value counts.
      {R"({"z":1,"a":{"y":null,"b":[]},"B":2,"ä":3,"a":{"c":true}})", Kind::Object,
       "{\"B\":2,\"a\":{\"c\":true},\"z\":1,\"\xC3\xA4\":3}"},
  };
  for (const Case& c : cases) {
    std::optional<Value> v = Value::Parse(c.text);
    // The lines below dereference the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(v) << c.text;
    EXPECT_EQ(v->kind(), c.kind) << c.text;
    EXPECT_EQ(Dump(*v), c.written) << c.text;
    // Numbers compare by value and not by kind, so -0, which is written as 0, still equals what
    // its written form parses to.
    EXPECT_EQ(Value::Parse(Dump(*v)), v) << c.text;
  }
}

TEST(JsonValue, RefusesTextThatIsNotExactlyOneJsonValue) {
  for (const char* text : {"", " ", "nul", "True", "01", "1.", ".5", "1e999", "-", "NaN", "1 2", "[1,]", "[1", "{\"a\" 1}",
                           "{\"a\":1,}", "{a:1}", "'x'", "\"\\ud800\"", "\"\\x\"", "\"tab\there\"", "\"bad\xFF\"",
                           "/*c*/1", "1 // c", "[1]]"}) {
    EXPECT_FALSE(Value::Parse(text)) << text;
  }
}

// Built values keep what the C++ value was: signedness, whole numbers as integers, doubles in the
// shortest form that reads back.
TEST(JsonValue, BuiltValuesWriteTheirNumbersTextsAndMembersAsGiven) {
  struct Case {
    Value value;
    const char* written;
  };
  // EF BF BD is U+FFFD, the replacement character: the stray 0xFF and the unfinished sequence 0xC3
  // each become one. The text with an embedded NUL is given its length, 6, because a plain C
  // string would end at the NUL. For the repeated key b the last value, 2, counts.
  const Case cases[] = {
      {Value(-1), "-1"},
      {Value(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
      {Value(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
      {Value(std::uint8_t{200}), "200"},
      {Value(0.5f), "0.5"},
      {Value(1.0 / 3), "0.3333333333333333"},
      {Value(100.0), "100.0"},
      {Value(1e21), "1e+21"},
      {Value(std::numeric_limits<double>::infinity()), "null"},
      {Value(std::string("bad\xFF" "x\xC3")), "\"bad\xEF\xBF\xBDx\xEF\xBF\xBD\""},
      {Value(std::string("nul\0in", 6)), "\"nul\\u0000in\""},
      {Value(static_cast<const char*>(nullptr)), "null"},
      {Value(std::vector<int>{3, 1}), "[3,1]"},
      {Value::Array({Value(), true, "t"}), "[null,true,\"t\"]"},
      {Value::Object({{"b", 1}, {"a", Value::Object()}, {"b", 2}}), "{\"a\":{},\"b\":2}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Dump(c.value), c.written);

  // A default Value is null; the first use of a key turns it into an object, and the chained
  // access creates m and then inner.
  Value v;
  v["z"] = 1;
  v["m"]["inner"] = "x";
  v["a"] = Value::Array();
  v["a"].Append(2);
  v["a"].Append(Value::Object({{"k", false}}));
  v["m"] = v["m"]["inner"];  // a member of itself, copied before the old value goes
  EXPECT_EQ(Dump(v), R"({"a":[2,{"k":false}],"m":"x","z":1})");
  EXPECT_TRUE(v.Erase("z"));
  // The first call removed the member, so the second reports that there was nothing to erase.
  EXPECT_FALSE(v.Erase("z"));
  EXPECT_EQ(v.Size(), 2u);
  EXPECT_EQ(v.Members().front().key, "a");
  EXPECT_EQ(v["a"].Elements().size(), 2u);
}

TEST(JsonValue, ReadsNeverThrowAndNumbersCompareByValue) {
  // The value is const, so looking up a missing key below cannot add a member.
  const Value v = Value::Parse(R"({"n":-3,"u":3,"d":3.0,"big":1e30,"s":"3","list":[1]})").value();
  EXPECT_EQ(v["n"].AsInt64(), -3);
  EXPECT_EQ(v["u"].AsUint64(), 3u);
  EXPECT_EQ(v["d"].AsInt64(), 3);
  EXPECT_EQ(v["big"].AsInt64(), std::numeric_limits<std::int64_t>::max()) << "the nearest end, not an undefined cast";
  // The conversion wraps modulo 2^64: -3 reads as 18446744073709551613.
  EXPECT_EQ(v["n"].AsUint64(), static_cast<std::uint64_t>(-3));
  EXPECT_EQ(v["s"].AsInt64(), 0) << "a text is not a number";
  EXPECT_EQ(v["n"].AsString(), "");
  EXPECT_FALSE(v["s"].AsBool());
  EXPECT_TRUE(v["missing"].IsNull());
  EXPECT_TRUE(v["list"][5].IsNull());
  EXPECT_TRUE(v["s"]["x"].IsNull());
  EXPECT_EQ(v.Find("missing"), nullptr);
  EXPECT_EQ(v["s"].Find("x"), nullptr);
  EXPECT_EQ(v["s"].Size(), 0u);
  // IsInteger holds for signed and unsigned whole numbers alike; IsUnsigned tells them apart.
  EXPECT_TRUE(v["n"].IsInteger() && !v["n"].IsUnsigned() && v["u"].IsInteger() && v["u"].IsUnsigned());

  EXPECT_EQ(v["u"], v["d"]);
  EXPECT_EQ(v["u"], Value(3));
  EXPECT_NE(v["u"], v["s"]);
  // Both have the same 64 bits, so comparing after a plain cast would wrongly call them equal.
  EXPECT_NE(Value(-1), Value(std::numeric_limits<std::uint64_t>::max()));
  EXPECT_NE(Value(), Value(false));
  EXPECT_NE(Value::Array(), Value::Object());
  EXPECT_NE(Value::Parse(R"({"a":1})"), Value::Parse(R"({"b":1})"));
}

TEST(JsonValue, BuildingOnAValueOfAnotherKindIsRefused) {
  Value text("x");
  EXPECT_THROW(text["k"] = 1, std::logic_error);
  EXPECT_THROW(text.Append(1), std::logic_error);
  Value list = Value::Array({1});
  // This list is not const and has one element: [1] throws, whereas index 5 of the const list in
  // the previous test reads as null.
  EXPECT_THROW(list[1], std::logic_error);
  EXPECT_EQ(Dump(text), "\"x\"") << "unchanged";
  Value null;
  // Null is the exception to the rule: appending turns it into an array.
  null.Append(1);
  EXPECT_EQ(Dump(null), "[1]");
}

// Untrusted text may nest as deep as it likes: parsing, reading, writing and dropping it never recurse.
TEST(JsonValue, DeepNestingFromUntrustedTextDoesNotOverflowTheStack) {
  // Deep enough to expose recursion: at 100 bytes of stack a level, 100000 levels would need about
  // 10 MB.
  constexpr int kDepth = 100000;
  const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  std::optional<Value> deep = Value::Parse(arrays);
  ASSERT_TRUE(deep);
  // Size counts direct elements only, and the outermost array holds just one.
  EXPECT_EQ(deep->Size(), 1u);
  EXPECT_EQ(Dump(*deep), arrays);
  std::string objects;
  for (int i = 0; i < kDepth; ++i) objects += "{\"a\":";
  // At this point the text ends after the last colon, with every object still open.
  EXPECT_FALSE(Value::Parse(objects)) << "cut short";
  // Supplies the innermost value and one closing brace for each level.
  objects += "1" + std::string(kDepth, '}');
  std::optional<Value> nested = Value::Parse(objects);
  ASSERT_TRUE(nested);
  EXPECT_TRUE((*nested)["a"]["a"].IsObject());
  EXPECT_EQ(Dump(*nested), objects);
}

// A key in another letter case is found when no key matches exactly: the first in key order.
TEST(JsonValue, FindKeyTakesTheExactKeyFirstThenOneEqualIgnoringCase) {
  struct Case {
    const char* object;
    const char* key;
    const char* found;  // the value's text, or nullptr for none
  };
  // ID sorts before Id because D is a smaller byte than d, so iD finds 1. A mere prefix such as i
  // does not match, letters outside ASCII are not folded, and an array has no keys to find.
  const Case cases[] = {
      {R"({"ID":1,"id":2})", "id", "2"},   {R"({"ID":1,"Id":3})", "iD", "1"},
      {R"({"uCode":"x"})", "UCODE", "\"x\""}, {R"({"id":1})", "i", nullptr},
      {R"({"äb":1})", "ÄB", nullptr},      {R"([{"id":1}])", "id", nullptr},
  };
  for (const Case& c : cases) {
    const Value v = Value::Parse(c.object).value();
    const Value* found = engine::json::FindKey(v, c.key);
    if (c.found == nullptr) {
      EXPECT_EQ(found, nullptr) << c.object << " " << c.key;
    } else {
      ASSERT_NE(found, nullptr) << c.object << " " << c.key;
      EXPECT_EQ(Dump(*found), c.found) << c.object << " " << c.key;
    }
  }
}

}  // namespace
