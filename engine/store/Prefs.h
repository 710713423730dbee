// Prefs: the game's stored settings — integers, floats and texts by key — in one table of a SQLite
// database in the data folder.
//
// Writes are visible to reads at once and become durable when Save returns; a process killed at any
// moment leaves the last saved state readable (unsaved writes are simply not there). Close saves.
// Reading a key stored with another type gives the default.
//
// Used before Open, Prefs opens `<data folder>/prefs.db` of the current engine; with no data folder
// (or when the file cannot be used) it keeps the settings in memory for this run only, and Save
// reports false. The store is one per process and stays open until Close or the next Open.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class Prefs {
 public:
  enum class Kind { None, Int, Float, String };
  static constexpr const char* kFileName = "prefs.db";

  // Opens (creating when missing) the database file; any database open before is saved and closed.
  // Returns false when the file cannot be used; settings are then kept in memory.
  static bool Open(const std::string& path);
  // Saves pending writes and closes the database.
  static void Close();
  static bool IsOpen();
  // The open file, empty when none (or in memory).
  static std::string Path();

  static bool SetInt(std::string_view key, int value);
  static bool SetFloat(std::string_view key, float value);
  static bool SetString(std::string_view key, std::string_view value);
  static int GetInt(std::string_view key, int defaultValue = 0);
  static float GetFloat(std::string_view key, float defaultValue = 0.0f);
  static std::string GetString(std::string_view key, std::string_view defaultValue = "");
  static bool HasKey(std::string_view key);
  static Kind KindOf(std::string_view key);
  static bool DeleteKey(std::string_view key);
  static bool DeleteAll();
  // A number that changes with every write, delete, open and close: a reader that keeps a value
  // may reuse it while the number is the same (reads of a hot key without a query each frame).
  static uint64_t Generation();
  // Makes every write so far durable. True once it is on disk (or nothing was pending on a file).
  static bool Save();
};

}  // namespace engine
