/*
 * Feeds lines of arbitrary text to the rules tool and stops the run through Broken at the first
 * broken promise. Each line goes to the stateless Answer and then to one Session that lives for
 * the whole input, so earlier lines can set up the battle that later ones act on.
 */
#include "tests/battle/rules/fuzz/RulesFuzz.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "battle/rules/cli/RulesCli.h"
#include "engine/json/Json.h"
#include "tests/fuzz/JsonLineReply.h"

namespace rulesfuzz {

namespace {

using json = engine::json::Value;
namespace Cli = Zenmoor::Game::Battle::RulesCli;

[[noreturn]] void Broken(const char* rule, std::string_view line, std::string_view reply) {
  fuzzreply::Broken("rules tool", rule, line, reply);
}

json Checked(std::string_view line, const std::string& reply) { return fuzzreply::Checked("rules tool", line, reply); }

bool Ok(const json& reply) { return reply["ok"].AsBool(); }

// A position the tool wrote must be one it reads.
void ReadsBack(std::string_view line, const json& reply) {
  const json* position = reply.Find("position");
  if (!Ok(reply) || position == nullptr) return;
  // can_move is asked because it needs little besides the position, so a refusal points to the
  // position itself. Whether side 0 can move does not matter, only that the query is answered.
  const std::string ask = engine::json::Dump(json::Object({{"query", "can_move"}, {"side", 0}, {"position", *position}}));
  if (!Ok(Checked(ask, Cli::Answer(ask))))
    Broken("a position the tool wrote is refused", line, engine::json::Dump(reply));
}

}  // namespace

void CheckRequestLines(std::string_view input) {
  Cli::Session session;
  fuzzreply::ForEachLine(input, kMaxLines, [&](std::string_view line) {
    ReadsBack(line, Checked(line, Cli::Answer(line)));
    const json reply = Checked(line, session.Answer(line));
    ReadsBack(line, reply);
    // Only a successful reply with counts is followed up; other lines end here.
    if (!Ok(reply) || !reply.Contains("counts")) return true;
    // A move: the session's battle now holds as many cells per side as the reply counted.
    const json now = Checked(line, session.Answer(R"({"query":"position"})"));
    if (!Ok(now)) Broken("the session lost its battle after a move", line, engine::json::Dump(now));
    const json& sides = now["position"]["sides"];
    // The reply's counts and the lists' lengths come from two separate replies, so this catches a
    // session whose stored battle differs from what it reported.
    if (sides[0].Size() != reply["counts"][0].AsUint64() || sides[1].Size() != reply["counts"][1].AsUint64())
      Broken("a move's counts differ from the position after it", line, engine::json::Dump(now));
    ReadsBack(line, now);
    return true;
  });
}

}  // namespace rulesfuzz
