/*
 * Turns a JSON text into a checked record and reads single fields back out of records. A schema is
 * a named list of fields with a kind each. ParseRecord measures the nesting, parses, matches keys
 * to fields, checks kind and size, and returns either a record under the schema's own spelling or
 * an error text. IntField and TextField then read records without failing on a missing or wrongly
 * typed field, which lets the merge rules compare copies that lack a key.
 */
#include "server/RecordSchema.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace Zenmoor::Server {
namespace {

using K = FieldKind;

// `base` is taken by value, so the shared list of common fields is copied and never grows.
std::vector<Field> Join(std::vector<Field> base, const std::vector<Field>& own) {
  base.insert(base.end(), own.begin(), own.end());
  return base;
}

// Here `uid` is a 64-bit integer, while the user and game-over schemas take it as text; a schema
// joined from this list refuses a quoted uid.
const std::vector<Field>& ModelBaseFields() {
  static const std::vector<Field> fields = {
      {"error", K::Int32}, {"reason", K::Text}, {"sign", K::Text},   {"uid", K::Int64},
      {"ucode", K::Text},  {"mobile", K::Text}, {"acode", K::Text},  {"dappid", K::Text},
      {"ver", K::Text},    {"ch", K::Text},     {"ver_code", K::Text}, {"s", K::Bool},
      {"t", K::Int64}};
  return fields;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast is needed because tolower is undefined for a negative char, which a byte above 127
    // can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// "yyyy-MM-ddTHH:mm:ss" followed by an optional fraction and offset.
bool LooksLikeDateTime(const std::string& text) {
  static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd";
  if (text.size() < sizeof(kShape) - 1) return false;
  // In the shape a 'd' stands for a digit and anything else for itself; the bound leaves out the
  // closing zero, so 19 characters are compared. Only the shape is checked, not the calendar, so
  // "0001-01-01T00:00:00" passes and reaches the merge, which reads it as never set.
  for (size_t i = 0; i + 1 < sizeof(kShape); ++i) {
    const char want = kShape[i];
    const char got = text[i];
    if (want == 'd' ? !std::isdigit(static_cast<unsigned char>(got)) : got != want) return false;
  }
  return true;
}

// Completes the sentence `field "..." must be ...` in ParseRecord's error.
const char* KindName(FieldKind kind) {
  switch (kind) {
    case K::Int32: return "a 32-bit integer";
    case K::Int64: return "a 64-bit integer";
    case K::Text: return "a text or null";
    case K::Bool: return "true or false";
    case K::Number: return "a number";
    case K::DateTime: return "a date-time text";
    case K::List: return "an array or null";
  }
  return "a value";
}

bool Fits(const nlohmann::json& v, FieldKind kind) {
  switch (kind) {
    case K::Int32:
      // The parser holds non-negative integers as unsigned, so these are tested first and compared
      // unsigned: 2147483648 is refused for 32 bits. A number written with a fraction, such as
      // 1.0, is a floating-point value and fits neither integer kind.
      if (v.is_number_unsigned()) return v.get<unsigned long long>() <= std::numeric_limits<int32_t>::max();
      if (!v.is_number_integer()) return false;
      return v.get<long long>() >= std::numeric_limits<int32_t>::min() &&
             v.get<long long>() <= std::numeric_limits<int32_t>::max();
    case K::Int64:
      // Without this test, a value above the signed maximum would pass as an integer and turn
      // negative when read as a signed one.
      if (v.is_number_unsigned()) return v.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<int64_t>::max());
      return v.is_number_integer();
    case K::Text: return v.is_string() || v.is_null();
    // Null is refused here and for the numeric kinds, but accepted for texts, date-times and
    // lists.
    case K::Bool: return v.is_boolean();
    case K::Number: return v.is_number();
    case K::DateTime: return v.is_null() || (v.is_string() && LooksLikeDateTime(v.get<std::string>()));
    case K::List: return v.is_array() || v.is_null();
  }
  return false;
}

// Longest text a field may hold, in bytes. Identifiers are short hexadecimal or platform codes, names
// and device descriptions are a few dozen characters; only the feedback texts are longer.
size_t MaxTextBytes(std::string_view field) {
  struct Limit {
    std::string_view field;
    size_t bytes;
  };
  static constexpr Limit kLimits[] = {
      {"ucode", kMaxIdBytes}, {"acode", kMaxIdBytes}, {"mobile", 32}, {"uid", 32},   {"dappid", 64},
      {"subid", 64},          {"name", 128},         {"device", 128}, {"q", 4096},   {"contact", 256},
      {"data", 4096},         {"info", 1024}};
  // The limits go by field name alone, so a name means the same limit in every schema. They count
  // bytes of UTF-8: 128 bytes of `name` hold 42 characters of three bytes each.
  for (const Limit& limit : kLimits) {
    if (limit.field == field) return limit.bytes;
  }
  return kMaxTextBytes;
}

// The deepest nesting of arrays and objects in a JSON text (strings skipped), counted without
// building anything, so that a body nested thousands deep is refused before it is parsed.
size_t NestingDepth(std::string_view text) {
  size_t depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (const char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The opening bracket counts itself, so a flat object has depth 1.
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // `depth` is unsigned, so a surplus closing bracket must not take it below zero. Whether
      // brackets match is left to the parser.
      --depth;
    }
  }
  return deepest;
}

// An unknown key is kept when it is short and holds a short scalar; anything else is dropped.
bool KeepUnknown(const std::string& key, const nlohmann::json& value) {
  if (key.size() > kMaxUnknownKeyBytes) return false;
  // The text limit applies to strings only; numbers, booleans and null pass, arrays and objects do
  // not.
  if (value.is_string()) return value.get_ref<const std::string&>().size() <= kMaxUnknownTextBytes;
  return value.is_primitive();
}

}  // namespace

// The list is built on the first call and the reference stays good for the rest of the program.
// Leaving a field off does not make a body invalid: its key is then handled as an unknown one,
// without a check of its kind. The fields named in BattleUserMerge are listed here, so their kinds
// are checked before a merge reads them.
const RecordSchema& BattleUserSchema() {
  static const RecordSchema schema{
      "battle user",
      {{"id", K::Int64}, {"ucode", K::Text}, {"error", K::Int32}, {"reason", K::Text},
       {"uid", K::Text}, {"mobile", K::Text}, {"acode", K::Text}, {"dappid", K::Text},
       {"sound", K::Int32}, {"music", K::Int32}, {"action", K::Int32}, {"play", K::Int32},
       {"data", K::Text}, {"level", K::Int32}, {"best_level", K::Int32},
       {"pre_best_level", K::Int32}, {"pre_total_completed", K::Int32},
       {"total_completed", K::Int32}, {"total", K::Int32}, {"completed", K::Bool},
       {"sign", K::Text}, {"device", K::Text}, {"ver", K::Text}, {"ch", K::Text},
       {"ver_code", K::Text},
       {"score", K::Int32}, {"best_score", K::Int32}, {"pre_best_score", K::Int32},
       {"cur_level", K::Int32}, {"honor", K::Text}, {"round", K::Int32}, {"wind", K::Int32},
       {"infect", K::Number}, {"breed", K::Number}, {"subid", K::Text}, {"model", K::Int32},
       {"name", K::Text}, {"age", K::Int64}, {"sex", K::Int32}, {"tk", K::Text},
       {"info", K::Text}, {"ios_url", K::Text}, {"android_url", K::Text}, {"ad", K::Text},
       {"main", K::Bool}, {"shoot", K::Bool}, {"update_time", K::DateTime},
       {"create_time", K::DateTime}}};
  return schema;
}

// Also lists the fields that ShootUserMerge compares; they are 32-bit integers here, so a number
// with a fraction never gets as far as the merge from a parsed body.
const RecordSchema& ShootUserSchema() {
  static const RecordSchema schema{
      "shooting user",
      {{"id", K::Int64}, {"ucode", K::Text}, {"error", K::Int32}, {"reason", K::Text},
       {"uid", K::Text}, {"mobile", K::Text}, {"acode", K::Text}, {"dappid", K::Text},
       {"sound", K::Int32}, {"music", K::Int32}, {"action", K::Int32}, {"play", K::Int32},
       {"device", K::Text}, {"data", K::Text}, {"score", K::Int32}, {"best_score", K::Int32},
       {"pre_best_score", K::Int32}, {"sign", K::Text}, {"ver", K::Text}, {"ch", K::Text},
       {"ver_code", K::Text},
       {"coin", K::Int32}, {"ss_level", K::Int32}, {"bp_level", K::Int32},
       {"update_time", K::DateTime}, {"create_time", K::DateTime}}};
  return schema;
}

// A game-over has neither `id` nor the two date-times of the user record.
const RecordSchema& BattleGameOverSchema() {
  static const RecordSchema schema{
      "battle game-over",
      {{"ucode", K::Text}, {"error", K::Int32}, {"reason", K::Text}, {"uid", K::Text},
       {"mobile", K::Text}, {"acode", K::Text}, {"dappid", K::Text}, {"action", K::Int32},
       {"play", K::Int32}, {"sign", K::Text}, {"device", K::Text}, {"level", K::Int32},
       {"best_level", K::Int32}, {"pre_best_level", K::Int32},
       {"pre_total_completed", K::Int32}, {"total_completed", K::Int32}, {"total", K::Int32},
       {"completed", K::Bool}, {"data", K::Text}, {"ver", K::Text}, {"ch", K::Text},
       {"ver_code", K::Text},
       {"score", K::Int32}, {"best_score", K::Int32}, {"pre_best_score", K::Int32},
       {"cur_level", K::Int32}, {"honor", K::Text}, {"round", K::Int32}, {"wind", K::Int32},
       {"model", K::Int32}, {"subid", K::Text}, {"name", K::Text}}};
  return schema;
}

// Adds `type` and `stars` to what the shooting user record knows; the fields shared with it have
// the same kinds.
const RecordSchema& ShootGameOverSchema() {
  static const RecordSchema schema{
      "shooting game-over",
      {{"ucode", K::Text}, {"error", K::Int32}, {"reason", K::Text}, {"uid", K::Text},
       {"mobile", K::Text}, {"acode", K::Text}, {"dappid", K::Text}, {"action", K::Int32},
       {"type", K::Int32}, {"play", K::Int32}, {"score", K::Int32}, {"best_score", K::Int32},
       {"pre_best_score", K::Int32}, {"data", K::Text}, {"sign", K::Text}, {"device", K::Text},
       {"ver", K::Text}, {"ch", K::Text}, {"ver_code", K::Text},
       {"coin", K::Int32}, {"stars", K::Int32}, {"ss_level", K::Int32}, {"bp_level", K::Int32}}};
  return schema;
}

const RecordSchema& AdviseUserSchema() {
  static const RecordSchema schema{
      "feedback", Join(ModelBaseFields(), {{"ask", K::Text}, {"q", K::Text}, {"contact", K::Text}})};
  return schema;
}

const RecordSchema& RankQuerySchema() {
  static const RecordSchema schema{
      "ranking query",
      Join(ModelBaseFields(), {{"time", K::Int64}, {"myRanking", K::Int64}, {"total", K::Int64},
                               {"playMode", K::Int32}, {"datas", K::List}})};
  return schema;
}

ParsedRecord ParseRecord(std::string_view body, const RecordSchema& schema) {
  ParsedRecord out;
  // Has to come before the parse, which would already have built the nested values.
  if (NestingDepth(body) > kMaxDepth) {
    out.error = "the body is nested too deeply";
    return out;
  }
  // The last argument turns exceptions off: bad text comes back as a discarded value, tested next.
  nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
  if (parsed.is_discarded()) {
    out.error = "the body is not JSON";
    return out;
  }
  if (!parsed.is_object()) {
    // An array or a bare scalar is valid JSON but has no keys to match.
    out.error = std::string("the body is not a ") + schema.name + " record";
    return out;
  }
  out.record = nlohmann::json::object();
  // Exact keys first, then a key that differs only in case; a few small unknown keys stay as they are.
  std::vector<bool> taken(schema.fields.size(), false);
  size_t unknownKept = 0;
  for (auto it = parsed.begin(); it != parsed.end(); ++it) {
    const Field* field = nullptr;
    size_t index = 0;
    for (size_t i = 0; i < schema.fields.size(); ++i) {
      if (it.key() == schema.fields[i].name) {
        field = &schema.fields[i];
        index = i;
        break;
      }
    }
    if (!field) {
      for (size_t i = 0; i < schema.fields.size(); ++i) {
        // A case variant stands in for a field only when the exact key is absent from the body.
        // With both "Score" and "score" sent, "score" fills the field and "Score" falls through to
        // the unknown keys.
        if (EqualsIgnoringCase(it.key(), schema.fields[i].name) && !parsed.contains(schema.fields[i].name)) {
          field = &schema.fields[i];
          index = i;
          break;
        }
      }
    }
    if (!field) {
      // Unknown keys over the limits are dropped without an error, so an extra field does not make
      // the body fail.
      if (unknownKept < kMaxUnknownKeys && KeepUnknown(it.key(), it.value())) {
        out.record[it.key()] = it.value();
        ++unknownKept;
      }
      continue;
    }
    // The loop follows the JSON object's sorted keys, not the order in the body: of "SCORE" and
    // "Score", "SCORE" is taken, because capitals sort first.
    if (taken[index]) continue;  // two case variants of one key: the first one read wins
    // Any failed check empties the record, so a caller never sees the fields read before it beside
    // an error.
    if (!Fits(it.value(), field->kind)) {
      out.error = std::string("field \"") + field->name + "\" must be " + KindName(field->kind);
      out.record = nlohmann::json::object();
      return out;
    }
    // The size is that of the decoded string, so an escape such as \n counts as one byte. Looking
    // up the schema's name gives a case variant the same limit.
    if (it.value().is_string() && it.value().get_ref<const std::string&>().size() > MaxTextBytes(field->name)) {
      out.error = std::string("field \"") + field->name + "\" is longer than " +
                  std::to_string(MaxTextBytes(field->name)) + " bytes";
      out.record = nlohmann::json::object();
      return out;
    }
    // Only the number of items is checked; their kinds are not looked at here.
    if (field->kind == K::List && it.value().is_array() && it.value().size() > kMaxListItems) {
      out.error = std::string("field \"") + field->name + "\" has more than " + std::to_string(kMaxListItems) +
                  " items";
      out.record = nlohmann::json::object();
      return out;
    }
    taken[index] = true;
    // Stored under the schema's spelling, so "Best_Score" becomes "best_score" and later lookups
    // by exact name find it. A field missing from the body stays missing from the record.
    out.record[field->name] = it.value();
  }
  return out;
}

// Writes compact text with non-ASCII characters unescaped. The replace handler puts U+FFFD for
// invalid UTF-8, where the default handler would throw.
std::string JsonText(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

long long IntField(const nlohmann::json& record, const char* key, long long fallback) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_number()) return fallback;
  if (it->is_number_unsigned()) {
    // Read as unsigned first, because a value above the signed maximum would not survive the
    // conversion; it gives the fallback.
    const auto v = it->get<unsigned long long>();
    return v > static_cast<unsigned long long>(std::numeric_limits<long long>::max()) ? fallback : static_cast<long long>(v);
  }
  if (it->is_number_integer()) return it->get<long long>();
  // Only floating-point values get here. The bounds lie just inside the 64-bit range, since
  // converting a double outside it is undefined.
  const double d = it->get<double>();
  // A value outside the integers' range has no integer reading.
  if (!std::isfinite(d) || d < -9.2e18 || d > 9.2e18) return fallback;
  // Cuts toward zero: 7.9 gives 7 and -7.9 gives -7.
  return static_cast<long long>(d);
}

// A number is not turned into text: a `uid` sent as 42 reads as empty, the same as an absent or
// null one.
std::string TextField(const nlohmann::json& record, const char* key) {
  auto it = record.find(key);
  if (it == record.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

}  // namespace Zenmoor::Server
