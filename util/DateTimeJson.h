// Date-times in JSON records: their round-trip ISO 8601 text.
#pragma once

#include "engine/json/Json.h"
#include "util/DateTime.h"

namespace engine::json {

template <>
struct Codec<DateTime> {
  static void Write(const DateTime& v, Value& out) { out = v.ToIsoString(); }
  static bool Read(const Value& in, DateTime& v) {
    if (!in.IsString()) return false;
    auto parsed = DateTime::ParseIso(in.AsString());
    if (!parsed) return false;
    v = *parsed;
    return true;
  }
};

}  // namespace engine::json
