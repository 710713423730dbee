// The wire records the client sends, field by field with their JSON types, and the check that turns
// a request body into a record: one JSON object whose known keys (matched exactly, otherwise
// ignoring case) hold values of the right type. Keys are written back under their exact names.
// Bodies nested deeper than a record ever is, and texts longer than their field's limit, are
// refused; of the keys a record does not have, at most a few short scalar ones are kept, the rest
// are dropped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace Zenmoor::Server {

enum class FieldKind { Int32, Int64, Text, Bool, Number, DateTime, List };

struct Field {
  const char* name;
  FieldKind kind;
};

struct RecordSchema {
  const char* name;
  std::vector<Field> fields;
};

const RecordSchema& BattleUserSchema();     // Ostrel
const RecordSchema& ShootUserSchema();      // Parveling
const RecordSchema& BattleGameOverSchema(); // OstrelGameOver
const RecordSchema& ShootGameOverSchema();  // ParvelingGameOver
const RecordSchema& AdviseUserSchema();     // Message
const RecordSchema& RankQuerySchema();      // QueryRanking, IndieQueryRanking

inline constexpr size_t kMaxDepth = 4;              // a record, its list, the list's rows, one more
inline constexpr size_t kMaxIdBytes = 128;          // ucode, acode
inline constexpr size_t kMaxTextBytes = 256;        // any text field without a limit of its own
inline constexpr size_t kMaxListItems = 100;
inline constexpr size_t kMaxUnknownKeys = 8;
inline constexpr size_t kMaxUnknownKeyBytes = 32;
inline constexpr size_t kMaxUnknownTextBytes = 64;

struct ParsedRecord {
  nlohmann::json record;  // an object, keys canonical
  std::string error;      // empty when the record is good
  bool ok() const { return error.empty(); }
};

ParsedRecord ParseRecord(std::string_view body, const RecordSchema& schema);

// A value as compact JSON text, any invalid UTF-8 in its texts replaced (for stored records, replies
// and log lines).
std::string JsonText(const nlohmann::json& value);

// Typed reads of a checked record: absent or null gives the fallback.
long long IntField(const nlohmann::json& record, const char* key, long long fallback = 0);
std::string TextField(const nlohmann::json& record, const char* key);

}  // namespace Zenmoor::Server
