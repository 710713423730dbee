// What every JSON-lines program the fuzz targets drive must answer: one line, one JSON object with
// a boolean "ok", and an error text when "ok" is false. A broken rule ends the process (the
// fuzzer's finding) after it prints the line, the reply and which rule it broke.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/Json.h"

namespace fuzzreply {

[[noreturn]] inline void Broken(const char* program, const char* rule, std::string_view line, std::string_view reply) {
  std::fprintf(stderr, "%s: %s\n  line:  %.*s\n  reply: %.*s\n", program, rule, static_cast<int>(line.size()),
               line.data(), static_cast<int>(reply.size()), reply.data());
  std::abort();
}

// The reply, parsed, once it keeps the rules above.
inline engine::json::Value Checked(const char* program, std::string_view line, const std::string& reply) {
  using engine::json::Value;
  if (reply.find('\n') != std::string::npos) Broken(program, "a reply spans more than one line", line, reply);
  std::optional<Value> r = Value::Parse(reply);
  if (!r || !r->IsObject()) Broken(program, "a reply is not a JSON object", line, reply);
  const Value* ok = r->Find("ok");
  if (ok == nullptr || !ok->IsBool()) Broken(program, "a reply has no \"ok\"", line, reply);
  if (!ok->AsBool()) {
    const Value* error = r->Find("error");
    if (error == nullptr || !error->IsString() || error->AsString().empty())
      Broken(program, "a failed reply says no error", line, reply);
  }
  return std::move(*r);
}

}  // namespace fuzzreply
