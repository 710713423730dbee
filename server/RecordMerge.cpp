/*
 * Holds the merge rules for two kinds of user record and carries them out in two ways. ApplyMerge
 * changes a JSON copy in place; MergeSql writes an expression that lays one small object per rule
 * over the incoming column. Both must decide alike, so a change to a rule kind has to be made in
 * both. ApplyMerge reads what earlier rules wrote while the SQL reads the untouched incoming copy,
 * so the two agree only as long as no field is written by two rules of a table.
 */
#include "server/RecordMerge.h"

#include <stdexcept>

#include "server/RecordSchema.h"

namespace Zenmoor::Server {
namespace {

using nlohmann::json;

// Zero and false count as set; only an absent key, null or the empty text lets the stored value
// through.
bool IsUnset(const json& record, const char* key) {
  auto it = record.find(key);
  return it == record.end() || it->is_null() || (it->is_string() && it->get<std::string>().empty());
}

bool NeverSet(const std::string& time) { return time.empty() || time.rfind("0001-", 0) == 0; }

// A rule's key goes into SQL text as a literal: only plain field names are accepted.
std::string Literal(const char* key) {
  // No quote can pass this check, so the key needs no escaping between the quotes. An upper-case
  // letter is refused too.
  std::string text(key);
  for (char c : text)
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')))
      throw std::logic_error("merge rule key is not a plain field name: " + text);
  return "'" + text + "'";
}

}  // namespace

const MergeRules& BattleUserMerge() {
  // A reinstalled game sends a fresh record: the server's copy keeps the progress and the name.
  static const MergeRules rules = {
      {MergeRule::Kind::KeepBest, "best_level", "pre_best_level"},
      {MergeRule::Kind::KeepBest, "best_score", "pre_best_score"},
      {MergeRule::Kind::KeepMax, "play"},
      {MergeRule::Kind::KeepIfMissing, "name"},
      {MergeRule::Kind::KeepIfMissing, "honor"},
      {MergeRule::Kind::KeepEarliest, "create_time"},
  };
  return rules;
}

// Unlike the battle table, this one keeps no name, honor or create_time: those come from the new
// copy as sent.
const MergeRules& ShootUserMerge() {
  static const MergeRules rules = {
      {MergeRule::Kind::KeepBest, "best_score", "pre_best_score"},
      {MergeRule::Kind::KeepMax, "play"},
      {MergeRule::Kind::KeepMax, "ss_level"},
      {MergeRule::Kind::KeepMax, "bp_level"},
  };
  return rules;
}

void ApplyMerge(const MergeRules& rules, json& merged, const json& stored) {
  for (const MergeRule& rule : rules) {
    switch (rule.kind) {
      case MergeRule::Kind::KeepBest:
        // With 12 stored and 3 incoming, 12 is taken together with its companion; on a tie the
        // incoming pair stays. A KeepBest rule needs a companion, since it is used here without a
        // null check.
        if (IntField(stored, rule.key) > IntField(merged, rule.key)) {
          merged[rule.key] = IntField(stored, rule.key);
          if (stored.contains(rule.companion)) merged[rule.companion] = stored[rule.companion];
        }
        break;
      case MergeRule::Kind::KeepMax:
        if (IntField(stored, rule.key) > IntField(merged, rule.key)) merged[rule.key] = IntField(stored, rule.key);
        break;
      case MergeRule::Kind::KeepIfMissing: {
        auto it = stored.find(rule.key);
        if (it != stored.end() && !it->is_null() && IsUnset(merged, rule.key)) merged[rule.key] = *it;
        break;
      }
      case MergeRule::Kind::KeepEarliest: {
        if (!stored.contains(rule.key)) break;
        const std::string mine = TextField(merged, rule.key);
        const std::string theirs = TextField(stored, rule.key);
        // The texts are compared as they are, which follows time only when both share one layout
        // and offset. A missing incoming time reads as empty, so a real stored one replaces it.
        if (!NeverSet(theirs) && (NeverSet(mine) || theirs < mine)) merged[rule.key] = theirs;
        break;
      }
    }
  }
}

std::string MergeSql(const MergeRules& rules, const std::string& s, const std::string& n) {
  // zm_int and zm_text read a field as IntField and TextField do (0 and "" when absent or of
  // another type); texts compare byte by byte, as in C++.
  std::string out = "(" + n;
  for (const MergeRule& rule : rules) {
    const std::string k = Literal(rule.key);
    // In jsonb `||` the right side wins, so each rule overrides the incoming field. A rule that
    // does not apply must yield '{}', because a CASE without ELSE gives NULL and would turn the
    // whole record into NULL.
    out += "\n || ";
    switch (rule.kind) {
      case MergeRule::Kind::KeepBest: {
        const std::string c = Literal(rule.companion);
        out += "CASE WHEN zm_int(" + s + ", " + k + ") > zm_int(" + n + ", " + k + ") THEN jsonb_build_object(" + k +
               ", zm_int(" + s + ", " + k + ")) || CASE WHEN " + s + " ? " + c + " THEN jsonb_build_object(" + c +
               ", " + s + " -> " + c + ") ELSE '{}'::jsonb END ELSE '{}'::jsonb END";
        break;
      }
      case MergeRule::Kind::KeepMax:
        out += "CASE WHEN zm_int(" + s + ", " + k + ") > zm_int(" + n + ", " + k + ") THEN jsonb_build_object(" + k +
               ", zm_int(" + s + ", " + k + ")) ELSE '{}'::jsonb END";
        break;
      case MergeRule::Kind::KeepIfMissing:
        // For an absent key jsonb_typeof gives SQL NULL, which is also distinct from 'null', so
        // the `?` test for the key is needed beside it.
        out += "CASE WHEN jsonb_typeof(" + s + " -> " + k + ") IS DISTINCT FROM 'null' AND " + s + " ? " + k +
               " AND (NOT " + n + " ? " + k + " OR jsonb_typeof(" + n + " -> " + k + ") = 'null' OR " + n + " -> " +
               k + " = '\"\"'::jsonb) THEN jsonb_build_object(" + k + ", " + s + " -> " + k +
               ") ELSE '{}'::jsonb END";
        break;
      case MergeRule::Kind::KeepEarliest: {
        const std::string theirs = "zm_text(" + s + ", " + k + ")";
        const std::string mine = "zm_text(" + n + ", " + k + ")";
        // The same test as NeverSet, on five characters: '0001-'.
        const auto never = [](const std::string& t) { return "(" + t + " = '' OR left(" + t + ", 5) = '0001-')"; };
        out += "CASE WHEN " + s + " ? " + k + " AND NOT " + never(theirs) + " AND (" + never(mine) + " OR " + theirs +
               " COLLATE \"C\" < " + mine + " COLLATE \"C\") THEN jsonb_build_object(" + k + ", " + theirs +
               ") ELSE '{}'::jsonb END";
        break;
      }
    }
  }
  return out + ")";
}

}  // namespace Zenmoor::Server
