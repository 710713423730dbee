// How a registration merges the client's record with the server's copy, written once as a table of
// rules: applied in C++ by the embedded store and turned into one SQL expression by the PostgreSQL
// store, so that the merge runs inside the upsert that saves it and two instances never lose a rise.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace Zenmoor::Server {

struct MergeRule {
  enum class Kind {
    KeepBest,       // the larger `key` of the two copies, with the `companion` ("before") value that belongs to it
    KeepMax,        // the larger `key`
    KeepIfMissing,  // the stored `key` when the new copy's is absent, null or the empty text
    KeepEarliest,   // the earlier date-time text `key`; one starting "0001-" means "never set"
  };
  Kind kind;
  const char* key;
  const char* companion = nullptr;
};

using MergeRules = std::vector<MergeRule>;

const MergeRules& BattleUserMerge();
const MergeRules& ShootUserMerge();

// Applies the rules: `merged` starts as the new copy and takes from `stored` what the rules keep.
void ApplyMerge(const MergeRules& rules, nlohmann::json& merged, const nlohmann::json& stored);

// The same merge as a PostgreSQL jsonb expression over `storedSql` and `incomingSql` (column
// references). Field names come from the fixed rule tables only, never from a request.
std::string MergeSql(const MergeRules& rules, const std::string& storedSql, const std::string& incomingSql);

}  // namespace Zenmoor::Server
