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

// Calls `answer` with each line of `input` that is not blank, at most `maxLines` of them, as the
// programs read their standard input; stops early when `answer` returns false.
template <class Answer>
void ForEachLine(std::string_view input, int maxLines, Answer&& answer) {
  int lines = 0;
  size_t start = 0;
  while (start < input.size() && lines < maxLines) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    const std::string_view line = input.substr(start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    ++lines;
    if (!answer(line)) return;
  }
}

}  // namespace fuzzreply
