/*
 * Holds the parts of field reading that need no template: the key lookup, the parse of integers
 * given as text, and the reading of strings.
 */
#include "engine/json/Json.h"

#include <charconv>

namespace engine::json {
namespace {

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

const Value* FindKey(const Value& object, std::string_view key) {
  if (const Value* exact = object.Find(key)) return exact;
  // Members come sorted by key, so of several matches the first in that order wins: with "ID" and
  // "Id" present, "id" finds "ID".
  for (const Member& m : object.Members()) {
    if (EqualsIgnoringCase(m.key, key)) return &m.value;
  }
  return nullptr;
}

bool ParseInt64Text(std::string_view text, std::int64_t& out) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The whole text must be used up: "12x" stops before the x and fails here, though out already
  // holds 12, so out counts only on true.
  return ec == std::errc() && end == text.data() + text.size();
}

bool Codec<std::string>::Read(const Value& in, std::string& v) {
  if (in.IsString()) {
    v = in.AsString();
    return true;
  }
  if (in.IsNumber() || in.IsBool()) {
    v = Dump(in);
    return true;
  }
  return false;
}

}  // namespace engine::json
