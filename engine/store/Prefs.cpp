/*
 * Stores typed settings as rows of key, kind and value in an SQLite file, or in memory when the
 * file cannot be used. One process-wide PrefsState holds the connection and statements behind a
 * mutex, which the helpers that take the state expect to be held. Reads and writes open the store
 * on first use. Writes gather in one open transaction until a Save, a Close or another Open
 * commits it. Opening checks the file; a damaged one is moved aside and its readable rows are
 * copied into a fresh one.
 */
#include "engine/store/Prefs.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/PrivateFiles.h"
#include "engine/store/SqliteDb.h"

namespace engine {

namespace {

// Kind codes as stored in the table; they are part of the file format.
constexpr int64_t kStoredInt = 1;
constexpr int64_t kStoredFloat = 2;
constexpr int64_t kStoredString = 3;

struct PrefsState {
  std::mutex mutex;
  store::Database db;
  std::string path;        // empty when in memory
  // Set by OpenChecked when it succeeds; OpenMemory leaves it false, which is how SaveLocked and
  // KeepAside recognise the fallback store.
  bool persistent = false;
  std::string damageNotice;  // kept across Reset until taken
  // Declared after db, so they are destroyed before the connection they were prepared on.
  store::Statement select, upsert, remove, removeAll;

  // Does not commit: closing the connection rolls back an open transaction, so a caller that wants
  // to keep pending writes runs SaveLocked first.
  void Reset() {
    select = {};
    upsert = {};
    remove = {};
    removeAll = {};
    db.Close();
    path.clear();
    persistent = false;
  }
};

PrefsState& State() {
  static PrefsState state;
  return state;
}

// The table has to exist already, since preparing a statement looks it up.
bool PrepareStatements(PrefsState& s) {
  s.select = s.db.Prepare("SELECT kind, value FROM prefs WHERE key = ?1");
  s.upsert = s.db.Prepare(
      "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
      "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  s.remove = s.db.Prepare("DELETE FROM prefs WHERE key = ?1");
  s.removeAll = s.db.Prepare("DELETE FROM prefs");
  return s.select && s.upsert && s.remove && s.removeAll;
}

bool PrepareSchema(PrefsState& s) {
  // WAL with full sync: a commit is on disk when it returns and a torn write never shows.
  if (!s.db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) return false;
  if (!s.db.Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)"))
    return false;
  return PrepareStatements(s);
}

// The fallback store: it takes the same schema and statements as a file, so reads and writes need
// no special case for it.
bool OpenMemory(PrefsState& s) {
  s.Reset();
  std::string error;
  if (!s.db.Open(":memory:", error) || !PrepareSchema(s)) {
    Debug::LogError("Prefs: cannot open an in-memory store: " + error);
    s.Reset();
    return false;
  }
  return true;
}

bool SaveLocked(PrefsState& s) {
  if (!s.db.isOpen()) return false;
  // With no transaction open there is nothing to commit and the step is skipped. After a failed
  // COMMIT the store stays open, and a later Save can try again.
  if (s.db.inTransaction() && !s.db.Exec("COMMIT")) {
    Debug::LogError("Prefs: saving failed; the changes stay pending");
    return false;
  }
  // False for the fallback store even when its commit went through, because its values end with
  // the process.
  return s.persistent;
}

enum class Usable { Yes, Damaged, Unavailable };

// A file that is no database or whose pages are damaged; other failures (busy, no space, no
// permission) leave the file where it is.
Usable Classify(int code) {
  // Extended result codes keep their detail above the low byte. SQLITE_CORRUPT_INDEX is 779, and
  // 779 & 0xff is 11, which is SQLITE_CORRUPT.
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT ? Usable::Damaged : Usable::Unavailable;
}

// Runs SQLite's whole-file check: false with `code` when the check itself fails, else `report` is
// "ok" or the problems found.
bool CheckIntegrity(store::Database& db, std::string& report, int& code) {
  // The argument ends the check after 20 problems, which bounds the report for a badly damaged
  // file.
  store::Statement check = db.Prepare("PRAGMA integrity_check(20)");
  if (!check) {
    code = db.lastCode();
    return false;
  }
  report.clear();
  int rc;
  // A sound file yields the single row "ok"; several problems are joined with semicolons, so a
  // caller can compare the whole report with "ok".
  while ((rc = check.Step()) == SQLITE_ROW) {
    if (!report.empty()) report += "; ";
    report += check.ColumnText(0);
  }
  if (rc != SQLITE_DONE) {
    code = db.lastCode();
    return false;
  }
  return true;
}

// Copies the database file and its write-ahead log byte for byte; the name of the copy, or empty.
std::string CopyFiles(const std::string& path) {
  namespace fs = std::filesystem;
  std::string target = store::FirstFreeName(path, ".damaged-");
  std::error_code ec;
  fs::copy_file(path, target, ec);
  if (ec) {
    Debug::LogError("Prefs: cannot copy " + path + " to " + target + ": " + ec.message());
    return {};
  }
  // The log can hold commits that have not reached the main file yet. The copy gets the matching
  // name, so SQLite finds the two together when the copy is opened.
  if (fs::exists(path + "-wal", ec)) fs::copy_file(path + "-wal", target + "-wal", ec);
  return target;
}

// Moves the damaged file (with its log) out of the way; the new name, or empty.
std::string MoveAside(const std::string& path) {
  namespace fs = std::filesystem;
  std::string target = store::FirstFreeName(path, ".damaged-");
  std::error_code ec;
  // The main file goes first: when that rename fails, nothing has been moved and the caller still
  // finds the files together.
  fs::rename(path, target, ec);
  if (ec) {
    Debug::LogError("Prefs: cannot move the damaged " + path + " aside: " + ec.message());
    return {};
  }
  // A log left under the old name would lie beside the fresh database that is about to take this
  // path, and the moved file would lack its latest commits.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (fs::exists(path + suffix, ec)) fs::rename(path + suffix, target + suffix, ec);
  }
  return target;
}

// Copies every row that can still be read from a damaged file (left as it is) into the fresh
// store; the number of rows copied.
int Salvage(PrefsState& s, const std::string& damaged) {
  std::error_code ec;
  // OpenChecked also reports Damaged for something that is not a plain file, such as a folder;
  // there are no rows to fetch from that.
  if (!std::filesystem::is_regular_file(damaged, ec)) return 0;
  sqlite3* db = nullptr;
  int copied = 0;
  if (sqlite3_open_v2(("file:" + damaged + "?mode=ro").c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI,
                      nullptr) == SQLITE_OK) {
    sqlite3_stmt* scan = nullptr;
    // NOT INDEXED makes the scan walk the table itself, so a damaged key index cannot hide rows.
    // The copies share one transaction, which costs one sync instead of one per row.
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs NOT INDEXED", -1, &scan, nullptr) == SQLITE_OK &&
        s.db.Exec("BEGIN")) {
      // Stops at the first damaged page; the rows before it are the ones kept.
      while (sqlite3_step(scan) == SQLITE_ROW) {
        if (sqlite3_column_type(scan, 0) != SQLITE_TEXT) continue;
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(scan, 0));
        s.upsert.BindText(1, std::string_view(key, static_cast<size_t>(sqlite3_column_bytes(scan, 0))));
        s.upsert.BindInt(2, sqlite3_column_int64(scan, 1));
        // The value is bound by the type it was stored with, not by its kind code, because the
        // getters later test both.
        switch (sqlite3_column_type(scan, 2)) {
          case SQLITE_INTEGER: s.upsert.BindInt(3, sqlite3_column_int64(scan, 2)); break;
          case SQLITE_FLOAT: s.upsert.BindDouble(3, sqlite3_column_double(scan, 2)); break;
          case SQLITE_TEXT:
            s.upsert.BindText(3, std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(scan, 2)),
                                                  static_cast<size_t>(sqlite3_column_bytes(scan, 2))));
            break;
          case SQLITE_BLOB:
            s.upsert.BindBlob(3, sqlite3_column_blob(scan, 2), static_cast<size_t>(sqlite3_column_bytes(scan, 2)));
            break;
          default: break;  // NULL stays unbound
        }
        // A row that the fresh store rejects is left out of the count, and the scan goes on.
        if (s.upsert.Step() == SQLITE_DONE) ++copied;
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        s.upsert.Reset();
      }
      // The rows stand or fall together, so a failed commit means that none was kept.
      if (!s.db.Exec("COMMIT")) copied = 0;
    }
    sqlite3_finalize(scan);
  }
  // sqlite3_open_v2 can hand back a connection even when it fails, so the close runs on both
  // paths.
  sqlite3_close_v2(db);
  return copied;
}

// Tells the caller what to do next: Damaged means the file may be moved aside, Unavailable that it
// has to stay where it is. On both of these the state is left reset.
Usable OpenChecked(PrefsState& s, const std::string& path, std::string& error) {
  s.Reset();
  const bool inMemory = path == ":memory:";
  std::error_code ec;
  // The link itself is examined, not its target, so a symbolic link is no plain file here; moving
  // it aside renames the link and leaves the target in place. A path where nothing exists passes,
  // and a new database starts there.
  auto status = std::filesystem::symlink_status(path, ec);
  if (!inMemory && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
    error = "not a plain file";
    return Usable::Damaged;
  }
  if (!inMemory && !store::MakePrivateFile(path, error)) return Usable::Unavailable;
  // SQLite gives its log files the mode of the database; logs an older version left get it too.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string ignored;
    if (!inMemory && std::filesystem::is_regular_file(path + suffix, ec)) store::MakePrivateFile(path + suffix, ignored);
  }
  if (!s.db.Open(path, error)) return Usable::Unavailable;
  // The message is taken before Reset closes the connection it comes from. The code was passed by
  // value, so it can still be classified afterwards.
  auto fail = [&](int code) {
    if (error.empty()) error = s.db.lastError();
    s.Reset();
    return Classify(code);
  };
  // SQLite reads a file lazily, so one that is no database can get through Open and be found out
  // here.
  if (!s.db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) return fail(s.db.lastCode());
  std::string report;
  int code = SQLITE_OK;
  if (!CheckIntegrity(s.db, report, code)) return fail(code);
  if (report != "ok") {
    // A damaged index hides rows that are still there; rebuilding it from the table brings them
    // back. Anything worse makes the file unusable.
    std::string kept = CopyFiles(path);
    Debug::LogError("Prefs: " + path + " is damaged (" + report + "); a copy is kept as " +
                    (kept.empty() ? std::string("nothing") : kept) + "; rebuilding its index");
    // The second check overwrites report, so the error names what is still wrong after the
    // rebuild; if REINDEX itself fails, it names the first findings.
    if (!s.db.Exec("REINDEX") || !CheckIntegrity(s.db, report, code) || report != "ok") {
      error = "damaged beyond its index: " + report;
      s.Reset();
      return Usable::Damaged;
    }
    Debug::LogWarning("Prefs: the index of " + path + " was rebuilt; every row is readable");
  }
  if (!s.db.Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)") ||
      !PrepareStatements(s))
    return fail(s.db.lastCode());
  // Set after the last step that can fail, so a path is recorded just for a store that is ready
  // for use.
  s.path = path;
  s.persistent = true;
  return Usable::Yes;
}

bool OpenLocked(PrefsState& s, const std::string& path) {
  // Pending writes belong to the store being left, and the Reset below would roll them back.
  if (s.db.isOpen()) SaveLocked(s);
  s.Reset();
  auto parent = std::filesystem::path(path).parent_path();
  std::string error;
  // A failure here is logged but does not end the attempt; whether the file can be opened decides.
  if (!parent.empty() && path != ":memory:" && !store::MakePrivateFolder(parent.string(), error))
    Debug::LogError("Prefs: " + error);
  error.clear();
  Usable usable = OpenChecked(s, path, error);
  // Unavailable skips this block: a busy file or a full disk says nothing against the content, so
  // the file stays and the run goes on in memory.
  if (usable == Usable::Damaged) {
    std::string moved = MoveAside(path);
    if (!moved.empty()) {
      Debug::LogError("Prefs: " + path + " cannot be read (" + error + "); it is kept as " + moved +
                      " and a fresh store starts in its place");
      error.clear();
      // The path is free now, so this second try creates an empty database. Salvage has to wait
      // for it, as it writes through the new store's upsert statement.
      usable = OpenChecked(s, path, error);
      if (usable == Usable::Yes) {
        int saved = Salvage(s, moved);
        if (saved > 0) Debug::LogWarning("Prefs: " + std::to_string(saved) + " readable rows of " + moved + " are kept");
        // Set even when no row could be copied, and held until TakeDamageNotice hands it out.
        s.damageNotice = "the stored settings could not be read; the damaged file is kept as " + moved;
      }
    }
  }
  if (usable == Usable::Yes) return true;
  if (error.empty()) error = s.db.lastError();
  Debug::LogError("Prefs: cannot use " + path + " (" + error + "); settings are kept in memory for this run");
  // The result stays false even when the memory store opens, so the caller learns that the path it
  // asked for is not in use.
  OpenMemory(s);
  return false;
}

// Opens the default store on first use.
bool EnsureOpen(PrefsState& s) {
  if (s.db.isOpen()) return true;
  Engine* engine = Engine::TryCurrent();
  std::string dir = engine ? engine->options().dataDir : std::string();
  // OpenLocked answers false after falling back to memory, but reads and writes can go on with
  // that store, so isOpen has the last word.
  if (!dir.empty()) return OpenLocked(s, (std::filesystem::path(dir) / Prefs::kFileName).string()) || s.db.isOpen();
  Debug::LogWarning("Prefs: no data folder; settings are kept in memory for this run");
  return OpenMemory(s);
}

// Counts attempts, not successes: writes, deletes, Open, Close and KeepAside raise it before they
// do their work, so a failed one moves it too. It is atomic because Generation reads it without
// the mutex.
std::atomic<uint64_t> g_generation{1};

// Writes join the open transaction, so reads see them at once and Save commits them together.
bool BeginWrite(PrefsState& s) {
  g_generation.fetch_add(1, std::memory_order_relaxed);
  if (!EnsureOpen(s)) return false;
  // The first write after a commit starts the transaction; the ones that follow find it open.
  return s.db.inTransaction() || s.db.Exec("BEGIN");
}

// The common path of the setters: bindValue fills parameter 3 with the value in its own type. It
// runs with the mutex held, so it must not call back into Prefs, as std::mutex cannot be locked
// twice by one thread.
template <class Bind>
bool Write(std::string_view key, int64_t kind, Bind bindValue) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!BeginWrite(s)) return false;
  s.upsert.BindText(1, key);
  s.upsert.BindInt(2, kind);
  bindValue(s.upsert);
  int rc = s.upsert.Step();
  s.upsert.Reset();
  if (rc != SQLITE_DONE) {
    Debug::LogError("Prefs: cannot store a value: " + s.db.lastError());
    return false;
  }
  return true;
}

// A row copied out of SQLite. The kind is what the writer declared and columnType is what SQLite
// holds; they can disagree, so readers test both. Fields that do not fit the column type stay zero
// or empty: an integer fills i and d, a float d alone, text or a blob the string.
struct Stored {
  int64_t kind;
  int columnType;
  int64_t i;
  double d;
  std::string text;
};

// The row under `key`; nothing when absent or when the read fails (then `failed` is set).
std::optional<Stored> ReadLocked(PrefsState& s, std::string_view key, bool* failed = nullptr) {
  if (!EnsureOpen(s)) {
    // The flag is raised here and not cleared, so a caller passes one that is already false.
    if (failed) *failed = true;
    return std::nullopt;
  }
  s.select.BindText(1, key);
  std::optional<Stored> out;
  int rc = s.select.Step();
  if (rc == SQLITE_ROW) {
    Stored v{s.select.ColumnInt(0), s.select.ColumnType(1), 0, 0, {}};
    if (v.columnType == SQLITE_INTEGER) v.i = s.select.ColumnInt(1);
    if (v.columnType == SQLITE_FLOAT || v.columnType == SQLITE_INTEGER) v.d = s.select.ColumnDouble(1);
    if (v.columnType == SQLITE_TEXT || v.columnType == SQLITE_BLOB) v.text = s.select.ColumnText(1);
    out = std::move(v);
  } else if (rc != SQLITE_DONE) {
    Debug::LogError("Prefs: cannot read a value: " + s.db.lastError());
    if (failed) *failed = true;
  }
  // Comes after the columns have been copied into out, because the row's data is no longer valid
  // once the statement is reset.
  s.select.Reset();
  return out;
}

std::optional<Stored> Read(std::string_view key, bool* failed = nullptr) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return ReadLocked(s, key, failed);
}

// The statement is a reference to a member of the shared state. When BeginWrite opens the store on
// first use, the member is assigned in place, so the reference then sees the prepared statement.
bool Delete(store::Statement& stmt, std::string_view key, bool bindKey) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!BeginWrite(s)) return false;
  // The statement that clears the table has no parameter to bind.
  if (bindKey) stmt.BindText(1, key);
  int rc = stmt.Step();
  stmt.Reset();
  // Deleting a key that does not exist also ends with SQLITE_DONE and counts as success.
  if (rc != SQLITE_DONE) {
    Debug::LogError("Prefs: cannot delete: " + s.db.lastError());
    return false;
  }
  return true;
}

}  // namespace

uint64_t Prefs::Generation() { return g_generation.load(std::memory_order_relaxed); }

bool Prefs::Open(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  g_generation.fetch_add(1, std::memory_order_relaxed);
  return OpenLocked(s, path);
}

// Commits pending writes first, since Reset would drop them. The store is not shut for good: the
// next read or write opens the default one again.
void Prefs::Close() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  g_generation.fetch_add(1, std::memory_order_relaxed);
  if (s.db.isOpen()) SaveLocked(s);
  s.Reset();
}

bool Prefs::IsOpen() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.db.isOpen();
}

std::string Prefs::Path() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.path;
}

bool Prefs::Save() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return EnsureOpen(s) && SaveLocked(s);
}

Prefs::TextLookup Prefs::LookupString(std::string_view key) {
  bool failed = false;
  auto v = Read(key, &failed);
  TextLookup out;
  // Read gives nothing both for a missing key and for a failed read, so the flag has to be tested
  // before the absence. GetString returns its default for both; here the caller can tell them
  // apart.
  if (failed) {
    out.lookup = Lookup::Unreadable;
    out.problem = "the stored settings cannot be read";
  } else if (!v) {
    out.lookup = Lookup::Absent;
  } else if (v->kind != kStoredString) {
    out.lookup = Lookup::Unreadable;
    out.problem = "stored as a value of another kind";
  } else if (v->columnType != SQLITE_TEXT && v->columnType != SQLITE_BLOB) {
    out.lookup = Lookup::Unreadable;
    out.problem = "the stored value is not text";
  } else {
    out.lookup = Lookup::Text;
    out.text = std::move(v->text);
  }
  return out;
}

// Copies the row to a free key, commits and returns that key; the original row stays. If the row
// cannot be read or copied, the whole file is copied and the copy's path is returned. An empty
// result means that nothing was stored under the key or that no copy was made.
std::string Prefs::KeepAside(std::string_view key) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  g_generation.fetch_add(1, std::memory_order_relaxed);
  if (!EnsureOpen(s)) return {};
  bool failed = false;
  auto row = ReadLocked(s, key, &failed);
  if (!row && !failed) return {};  // nothing stored
  // For the key "a" the names tried are a.unreadable, a.unreadable.2, a.unreadable.3 and so on.
  // After a failed first read there is no row, so the loop does not run and the file copy follows.
  for (unsigned n = 1; row; ++n) {
    std::string name = std::string(key).append(".unreadable");
    if (n > 1) name.append(".").append(std::to_string(n));  // appended: GCC 12 warns falsely on "." + text
    auto existing = ReadLocked(s, name, &failed);
    if (failed) break;
    if (existing) continue;  // an earlier copy: never overwritten
    // Copying inside SQL carries kind and value over unchanged, including combinations that the
    // getters would turn down.
    store::Statement copy =
        s.db.Prepare("INSERT INTO prefs (key, kind, value) SELECT ?2, kind, value FROM prefs WHERE key = ?1");
    if (!copy || !(s.db.inTransaction() || s.db.Exec("BEGIN"))) break;
    copy.BindText(1, key);
    copy.BindText(2, name);
    if (copy.Step() != SQLITE_DONE) break;
    copy = {};
    // Commits at once, together with other writes that were pending. SaveLocked is also false for
    // the fallback store, so persistent separates a real failure from that case.
    if (!SaveLocked(s) && s.persistent) break;
    return name;
  }
  // The row cannot be read (or copied): keep the whole file as it is.
  if (!s.persistent) return {};
  return CopyFiles(s.path);
}

std::string Prefs::TakeDamageNotice() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // The exchange leaves an empty string behind, so a notice is handed out once.
  return std::exchange(s.damageNotice, {});
}

bool Prefs::SetInt(std::string_view key, int value) {
  return Write(key, kStoredInt, [&](store::Statement& st) { st.BindInt(3, value); });
}

bool Prefs::SetFloat(std::string_view key, float value) {
  // SQLite stores a NaN as NULL; a float row with NULL reads back as NaN.
  return Write(key, kStoredFloat, [&](store::Statement& st) { st.BindDouble(3, value); });
}

bool Prefs::SetString(std::string_view key, std::string_view value) {
  return Write(key, kStoredString, [&](store::Statement& st) { st.BindText(3, value); });
}

int Prefs::GetInt(std::string_view key, int defaultValue) {
  auto v = Read(key);
  if (!v || v->kind != kStoredInt || v->columnType != SQLITE_INTEGER) return defaultValue;
  // Stored integers have 64 bits: with a 32-bit int, 3000000000 gives the default instead of a
  // wrapped value.
  if (v->i < std::numeric_limits<int>::min() || v->i > std::numeric_limits<int>::max()) return defaultValue;
  return static_cast<int>(v->i);
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
  auto v = Read(key);
  if (!v || v->kind != kStoredFloat) return defaultValue;
  if (v->columnType == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
  // A whole number in a float row is accepted too, since ReadLocked fills d for integers: 2 reads
  // back as 2.0.
  if (v->columnType != SQLITE_FLOAT && v->columnType != SQLITE_INTEGER) return defaultValue;
  return static_cast<float>(v->d);
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
  auto v = Read(key);
  if (!v || v->kind != kStoredString || (v->columnType != SQLITE_TEXT && v->columnType != SQLITE_BLOB))
    return std::string(defaultValue);
  return std::move(v->text);
}

// True for a row of whatever kind. A failed read answers false like a missing key; LookupString
// keeps the two apart.
bool Prefs::HasKey(std::string_view key) { return Read(key).has_value(); }

Prefs::Kind Prefs::KindOf(std::string_view key) {
  auto v = Read(key);
  if (!v) return Kind::None;
  switch (v->kind) {
    case kStoredInt: return Kind::Int;
    case kStoredFloat: return Kind::Float;
    case kStoredString: return Kind::String;
    // An unknown kind code looks like an absent key here, although HasKey finds the row.
    default: return Kind::None;
  }
}

bool Prefs::DeleteKey(std::string_view key) { return Delete(State().remove, key, true); }

// Joins the pending transaction like other writes, so the clearing reaches the disk with the next
// commit.
bool Prefs::DeleteAll() { return Delete(State().removeAll, {}, false); }

}  // namespace engine
