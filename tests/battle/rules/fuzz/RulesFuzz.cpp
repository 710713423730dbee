#include "tests/battle/rules/fuzz/RulesFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "battle/rules/cli/RulesCli.h"

namespace rulesfuzz {

namespace {

using nlohmann::json;
namespace Cli = Zenmoor::Game::Battle::RulesCli;

[[noreturn]] void Broken(const char* rule, std::string_view line, std::string_view reply) {
  std::fprintf(stderr, "rules tool: %s\n  line:  %.*s\n  reply: %.*s\n", rule, static_cast<int>(line.size()),
               line.data(), static_cast<int>(reply.size()), reply.data());
  std::abort();
}

json Checked(std::string_view line, const std::string& reply) {
  if (reply.find('\n') != std::string::npos) Broken("a reply spans more than one line", line, reply);
  json r = json::parse(reply, nullptr, false);
  if (r.is_discarded() || !r.is_object()) Broken("a reply is not a JSON object", line, reply);
  auto ok = r.find("ok");
  if (ok == r.end() || !ok->is_boolean()) Broken("a reply has no \"ok\"", line, reply);
  if (!ok->get<bool>()) {
    auto error = r.find("error");
    if (error == r.end() || !error->is_string() || error->get<std::string>().empty())
      Broken("a failed reply says no error", line, reply);
  }
  return r;
}

bool Ok(const json& reply) { return reply.value("ok", false); }

// A position the tool wrote must be one it reads.
void ReadsBack(std::string_view line, const json& reply) {
  auto position = reply.find("position");
  if (!Ok(reply) || position == reply.end()) return;
  const std::string ask = json{{"query", "can_move"}, {"side", 0}, {"position", *position}}.dump();
  if (!Ok(Checked(ask, Cli::Answer(ask)))) Broken("a position the tool wrote is refused", line, reply.dump());
}

}  // namespace

void CheckRequestLines(std::string_view input) {
  Cli::Session session;
  int lines = 0;
  size_t start = 0;
  while (start < input.size() && lines < kMaxLines) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view line = input.substr(start, end - start);
    start = end + 1;
    if (line.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    ++lines;
    ReadsBack(line, Checked(line, Cli::Answer(line)));
    const json reply = Checked(line, session.Answer(line));
    ReadsBack(line, reply);
    if (!Ok(reply) || !reply.contains("counts")) continue;
    // A move: the session's battle now holds as many cells per side as the reply counted.
    const json now = Checked(line, session.Answer(R"({"query":"position"})"));
    if (!Ok(now)) Broken("the session lost its battle after a move", line, now.dump());
    const json& sides = now["position"]["sides"];
    if (sides[0].size() != reply["counts"][0].get<size_t>() || sides[1].size() != reply["counts"][1].get<size_t>())
      Broken("a move's counts differ from the position after it", line, now.dump());
    ReadsBack(line, now);
  }
}

}  // namespace rulesfuzz
