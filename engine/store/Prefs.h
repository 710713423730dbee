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
//
// Open checks the whole file. A damaged key index is rebuilt from the rows (a copy of the file as
// it was is kept first). A file that is no database, or whose rows are damaged, is moved aside as
// "prefs.db.damaged-N" (never over an earlier one) and a fresh store starts in its place; the next
// TakeDamageNotice says so once. The database file is the user's alone (mode 0600).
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

  // A stored text as a reader that must tell "nothing stored" from "cannot be read" sees it.
  enum class Lookup { Absent, Text, Unreadable };
  struct TextLookup {
    Lookup lookup = Lookup::Absent;
    std::string text;     // when Text
    std::string problem;  // when Unreadable: a row of another kind, a value that is not text, a read error
  };
  static TextLookup LookupString(std::string_view key);
  // Keeps the row under `key` aside before it is replaced: copies it byte for byte, with its kind,
  // to the first free key of "<key>.unreadable", "<key>.unreadable.2", ... and saves. When the row
  // itself cannot be read, a byte copy of the database file is kept beside it instead. Returns
  // where the copy is (a key or a file), empty when no copy could be made.
  static std::string KeepAside(std::string_view key);
  // What the last Open moved aside or repaired, once; empty when nothing (or already taken).
  static std::string TakeDamageNotice();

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
