/*
 * Exercises the Prefs store on real database files: what a value reads back as, when a write
 * reaches the disk, what a killed process leaves behind, and how damaged files are recovered.
 * Prefs is used through static calls, so its open store is shared by the whole process. The
 * PrefsTest fixture opens it in SetUp and closes it in TearDown, while the PrefsFile tests open it
 * themselves because they prepare the file or folder first. Closing and opening again is how most
 * checks tell what is on disk from what was only held by the running store.
 */
#include "engine/store/Prefs.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>

#include "engine/core/Engine.h"
#include "tests/engine/store/TempFolder.h"

namespace {

using engine::Prefs;
using storetest::TempFolder;

// Opens a store in a fresh folder for each test. A test may close it early and even end with it
// closed, so Close has to accept a store that isn't open when TearDown calls it again.
class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Prefs::Open(dbPath())); }
  void TearDown() override { Prefs::Close(); }
  std::string dbPath() const { return folder.file("prefs.db"); }

  // Reads a saved integer through a second connection, as another process would see the file.
  std::optional<long long> ReadCommittedInt(const std::string& key) const {
    sqlite3* db = nullptr;
    // Stays empty if the file can't be opened, the query fails or the key has no row, so the
    // caller can't tell these cases apart.
    std::optional<long long> out;
    if (sqlite3_open_v2(dbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) out = sqlite3_column_int64(st, 0);
      }
      sqlite3_finalize(st);
    }
    // SQLite can hand back a handle even when the open fails, so the close stands outside the
    // success branch. Closing a null handle does nothing.
    sqlite3_close(db);
    return out;
  }

  TempFolder folder;
};

TEST_F(PrefsTest, ValuesOfEveryTypeSurviveReopening) {
  const std::string injection = "x'); DROP TABLE prefs; --";
  // The length is passed because a plain C string would end at the NUL; all 3 bytes must come
  // back.
  const std::string withNul("a\0b", 3);
  const int ints[] = {0, -1, INT_MAX, INT_MIN};
  // The checks below compare with EXPECT_EQ, so these must return exactly. The smallest denormal,
  // for one, would become 0 if it went through text with six decimals.
  const float floats[] = {0.1f, -3.5e20f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::denorm_min()};
  const std::string texts[] = {"", "胜利 的 消息", injection, withNul, std::string(100000, 'z')};
  for (size_t i = 0; i < std::size(ints); ++i) ASSERT_TRUE(Prefs::SetInt("int" + std::to_string(i), ints[i]));
  for (size_t i = 0; i < std::size(floats); ++i) ASSERT_TRUE(Prefs::SetFloat("float" + std::to_string(i), floats[i]));
  for (size_t i = 0; i < std::size(texts); ++i) ASSERT_TRUE(Prefs::SetString("text" + std::to_string(i), texts[i]));
  // Kept out of the table above because NaN is not equal to itself: EXPECT_EQ would fail even on a
  // correct round trip.
  ASSERT_TRUE(Prefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN()));
  ASSERT_TRUE(Prefs::SetInt(injection, 7));  // a key is data too
  ASSERT_TRUE(Prefs::Save());
  Prefs::Close();

  ASSERT_TRUE(Prefs::Open(dbPath()));
  for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(Prefs::GetInt("int" + std::to_string(i), 42), ints[i]);
  for (size_t i = 0; i < std::size(floats); ++i) EXPECT_EQ(Prefs::GetFloat("float" + std::to_string(i), 42), floats[i]);
  for (size_t i = 0; i < std::size(texts); ++i) EXPECT_EQ(Prefs::GetString("text" + std::to_string(i), "?"), texts[i]);
  EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan", 1)));
  EXPECT_EQ(Prefs::GetInt(injection), 7);
  EXPECT_EQ(Prefs::GetString("missing", "fallback"), "fallback");
  EXPECT_FALSE(Prefs::HasKey("missing"));
}

TEST_F(PrefsTest, ReadingAnotherTypeGivesTheDefault) {
  Prefs::SetInt("n", 5);
  Prefs::SetFloat("f", 1.5f);
  Prefs::SetString("s", "12");
  // Nothing is converted between types: the int 5 isn't read as 5.0, and the text "12" isn't
  // parsed as 12. The default of -1 differs from the stored values, so a conversion would show.
  EXPECT_EQ(Prefs::GetFloat("n", -1), -1);
  EXPECT_EQ(Prefs::GetString("n", "d"), "d");
  EXPECT_EQ(Prefs::GetInt("f", -1), -1);
  EXPECT_EQ(Prefs::GetInt("s", -1), -1);
  EXPECT_EQ(Prefs::KindOf("s"), Prefs::Kind::String);
  // Writing another type replaces the value and its type.
  Prefs::SetString("n", "now text");
  EXPECT_EQ(Prefs::GetInt("n", -1), -1);
  EXPECT_EQ(Prefs::GetString("n"), "now text");
  EXPECT_EQ(Prefs::KindOf("n"), Prefs::Kind::String);
}

TEST_F(PrefsTest, WritesAreReadAtOnceButReachTheFileOnlyOnSave) {
  Prefs::SetInt("coins", 10);
  EXPECT_EQ(Prefs::GetInt("coins"), 10);
  EXPECT_FALSE(ReadCommittedInt("coins").has_value());
  ASSERT_TRUE(Prefs::Save());
  EXPECT_EQ(ReadCommittedInt("coins"), 10);

  Prefs::SetInt("coins", 11);
  // A save covers only the writes made before it. The 11 is pending again, and a second connection
  // goes on seeing 10.
  EXPECT_EQ(ReadCommittedInt("coins"), 10);
  Prefs::Close();  // closing saves
  EXPECT_EQ(ReadCommittedInt("coins"), 11);
}

TEST_F(PrefsTest, DeletionsTakeEffectAtOnceAndPersistOnSave) {
  Prefs::SetInt("a", 1);
  Prefs::SetInt("b", 2);
  Prefs::SetString("c", "3");
  ASSERT_TRUE(Prefs::Save());
  ASSERT_TRUE(Prefs::DeleteKey("a"));
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_EQ(Prefs::GetInt("a", 9), 9);
  // Deleting a key that has no row counts as success.
  EXPECT_TRUE(Prefs::DeleteKey("never there"));
  Prefs::Save();
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(dbPath()));
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_TRUE(Prefs::HasKey("b"));

  ASSERT_TRUE(Prefs::DeleteAll());
  EXPECT_FALSE(Prefs::HasKey("b"));
  EXPECT_FALSE(Prefs::HasKey("c"));
  Prefs::Save();
  Prefs::Close();
  ASSERT_TRUE(Prefs::Open(dbPath()));
  EXPECT_FALSE(Prefs::HasKey("b"));
}

// Forks a child that runs `body` on the database, and returns its pid. The child never returns.
template <class Body>
pid_t RunChild(const std::string& path, Body body) {
  // The child gets a copy of the parent's memory, and an SQLite connection must not be carried
  // across a fork. Callers therefore close the parent's store before they come here.
  pid_t pid = fork();
  if (pid == 0) {
    Prefs::Open(path);
    body();
    // Skips destructors in the child, above all that of its TempFolder copy, which would remove
    // the folder under the parent.
    _exit(0);
  }
  return pid;
}

// SIGKILL can't be caught, so the child gets no chance to save or close. The wait makes sure it is
// gone before the parent opens the file.
void Kill(pid_t pid) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
}

TEST_F(PrefsTest, AKilledProcessLeavesTheSavedStateAndNotTheUnsaved) {
  Prefs::Close();
  // The child sends one byte after its last write, so the parent kills it at a known point: level
  // 3 is saved, level 4 and the draft are pending.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = RunChild(dbPath(), [&] {
    Prefs::SetInt("level", 3);
    Prefs::SetString("name", "saved");
    Prefs::Save();
    Prefs::SetInt("level", 4);
    Prefs::SetString("draft", "unsaved");
    char c = 1;
    (void)!write(ready[1], &c, 1);
    // Keeps the child alive with its changes pending until the kill arrives.
    pause();
  });
  ASSERT_GT(child, 0);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  Kill(child);
  close(ready[0]);
  close(ready[1]);

  ASSERT_TRUE(Prefs::Open(dbPath()));
  EXPECT_EQ(Prefs::GetInt("level"), 3);
  EXPECT_EQ(Prefs::GetString("name"), "saved");
  EXPECT_FALSE(Prefs::HasKey("draft"));
}

TEST_F(PrefsTest, KillingAtAnyMomentKeepsEverySavedCount) {
  Prefs::Close();
  // The fixed seed repeats the same waits on each run, though the exact point of the kill still
  // depends on timing.
  std::mt19937 rng(12345);
  for (int round = 0; round < 6; ++round) {
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    pid_t child = RunChild(dbPath(), [&] {
      close(report[0]);
      // Goes on from the count the round before left in the file, so the rounds build one rising
      // series.
      for (int n = Prefs::GetInt("count") + 1;; ++n) {
        Prefs::SetInt("count", n);
        // The blob is saved together with the count and its length follows from it: n = 10 gives 3
        // * 1000 bytes. A save that went in by halves would show as a length that doesn't fit the
        // count.
        Prefs::SetString("blob", std::string(static_cast<size_t>(n % 7) * 1000, 'q'));
        if (!Prefs::Save()) _exit(2);
        (void)!write(report[1], &n, sizeof n);  // told only once the count is saved
      }
    });
    ASSERT_GT(child, 0);
    // Leaves the child with the only write end. Once it is dead, the reading loop below gets end
    // of file instead of waiting forever.
    close(report[1]);
    // Wait for a few saves, then kill at a random moment.
    int lastSaved = 0, n = 0;
    // Between 3 and 22 reports.
    int wanted = 3 + static_cast<int>(rng() % 20);
    for (int got = 0; got < wanted && read(report[0], &n, sizeof n) == sizeof n; ++got) lastSaved = n;
    usleep(rng() % 3000);
    // Reports may still lie in the pipe when the child dies. Reading them out afterwards makes
    // lastSaved the last count that was really reported.
    Kill(child);
    while (read(report[0], &n, sizeof n) == sizeof n) lastSaved = n;
    close(report[0]);

    ASSERT_TRUE(Prefs::Open(dbPath()));
    int stored = Prefs::GetInt("count", -1);
    // The kill can fall between a save and its report, so the file may be one ahead: after a last
    // report of 8 it holds 8 or 9. A 7 would mean that a confirmed save was lost.
    EXPECT_GE(stored, lastSaved) << "round " << round;
    EXPECT_LE(stored, lastSaved + 1) << "round " << round;
    EXPECT_EQ(Prefs::GetString("blob").size(), static_cast<size_t>(stored % 7) * 1000);
    Prefs::Close();
  }
}

// A file that can't be opened gives an empty string.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file when the
  // function returns.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A saved store of a few pages, closed (so its log is folded into the file).
void MakeStore(const std::string& path, const std::string& record) {
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_TRUE(Prefs::Open(path));
  // The 40 values make about 12,000 bytes, enough to spread the table over several pages. Letters
  // go round after 26, so filler0 is all 'a' and filler7 all 'h', which later checks rely on.
  // OstrelUser is written last to land on the newest page.
  for (int i = 0; i < 40; ++i) Prefs::SetString("filler" + std::to_string(i), std::string(300, 'a' + i % 26));
  Prefs::SetString("OstrelUser", record);
  ASSERT_TRUE(Prefs::Save());
  Prefs::Close();
}

// Each case puts something unusable at the store's path and then runs the same steps: opening
// moves it aside under a free name, one notice names that place, and new values must survive
// closing and opening.
TEST(PrefsFile, AnUnusableFileIsMovedAsideAndAFreshStoreStartsOnDiskWithOneNotice) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> damage;
    bool isFolder;
  };
  const Case cases[] = {
      {"junk", [](const std::string& p) { WriteBytes(p, "not a database, but somebody's file"); }, false},
      {"zeroed", [](const std::string& p) { WriteBytes(p, std::string(8192, '\0')); }, false},
      {"truncated",
       [](const std::string& p) {
         MakeStore(p, R"({"best_level":3})");
         // The first third still starts with a database header, but pages that the header and the
         // tables count on are gone.
         std::filesystem::resize_file(p, std::filesystem::file_size(p) / 3);
       },
       false},
      {"a damaged page",
       [](const std::string& p) {
         MakeStore(p, R"({"best_level":3})");
         // The table's last leaf, where the newest row is, overwritten.
         sqlite3* db = nullptr;
         sqlite3_open_v2(p.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
         sqlite3_stmt* st = nullptr;
         // dbstat lists which table each page belongs to, and exists only if SQLite was built with
         // it. Without it no row comes back, page becomes 0 and the ASSERT below ends the damage
         // step.
         sqlite3_prepare_v2(db, "SELECT max(pageno) FROM dbstat WHERE name = 'prefs' AND pagetype = 'leaf'", -1, &st,
                            nullptr);
         long long page = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : 0;
         sqlite3_finalize(st);
         sqlite3_close(db);
         // Page 1 holds the file header and the schema; overwriting it would damage more than a
         // leaf of rows.
         ASSERT_GT(page, 1);
         std::string bytes = ReadBytes(p);
         // Pages count from 1 and are taken as 4096 bytes long, so page 5 covers bytes 16384 to
         // 20479.
         std::fill(bytes.begin() + (page - 1) * 4096, bytes.begin() + page * 4096, '\x55');
         WriteBytes(p, bytes);
       },
       false},
      {"a folder",
       [](const std::string& p) {
         std::filesystem::create_directory(p);
         WriteBytes(p + "/inside", "x");
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string path = folder.file("prefs.db");
    // Occupies the first name, so the move has to choose damaged-2 and leave this file as it is.
    WriteBytes(folder.file("prefs.db.damaged-1"), "an earlier damaged file");
    c.damage(path);
    const std::string before = c.isFolder ? std::string() : ReadBytes(path);
    // Taking a notice also clears it, so one left by an earlier case can't be mistaken for this
    // one's.
    Prefs::TakeDamageNotice();

    EXPECT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::Path(), path);
    EXPECT_NE(Prefs::TakeDamageNotice().find("prefs.db.damaged-2"), std::string::npos);
    EXPECT_EQ(Prefs::TakeDamageNotice(), "") << "told once";
    EXPECT_TRUE(Prefs::SetInt("level", 4));
    EXPECT_TRUE(Prefs::Save()) << "on disk, not in memory";
    Prefs::Close();

    EXPECT_EQ(ReadBytes(folder.file("prefs.db.damaged-1")), "an earlier damaged file");
    if (c.isFolder)
      EXPECT_EQ(ReadBytes(folder.file("prefs.db.damaged-2/inside")), "x");
    else
      EXPECT_EQ(ReadBytes(folder.file("prefs.db.damaged-2")), before);
    ASSERT_TRUE(Prefs::Open(path));
    EXPECT_EQ(Prefs::GetInt("level"), 4);
    EXPECT_EQ(Prefs::TakeDamageNotice(), "");
    // The filler0 row lies on an earlier leaf than the overwritten one, so it must be carried over
    // into the new store.
    if (std::string(c.name) == "a damaged page") {
      EXPECT_EQ(Prefs::GetString("filler0"), std::string(300, 'a')) << "rows before the damage are kept";
      EXPECT_FALSE(Prefs::HasKey("OstrelUser")) << "its row was on the damaged page";
    }
    Prefs::Close();
  }
}

TEST(PrefsFile, ADamagedKeyIndexIsRebuiltAndNoRowIsLost) {
  TempFolder folder;
  const std::string path = folder.file("prefs.db");
  const std::string record = R"({"best_level":3,"play":12})";
  MakeStore(path, record);
  // Change one byte of the key as the index holds it, so that a lookup by key misses the row.
  long long root = 0, pageSize = 0;
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // The few short keys are expected to fit on the index's root page, so the key's text is looked
    // for there. The ASSERT_NE below stops the test if it isn't found.
    sqlite3_prepare_v2(db, "SELECT rootpage, (SELECT page_size FROM pragma_page_size) FROM sqlite_master "
                           "WHERE type = 'index' AND tbl_name = 'prefs'", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    root = sqlite3_column_int64(st, 0);
    pageSize = sqlite3_column_int64(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  std::string bytes = ReadBytes(path);
  std::string page = bytes.substr((root - 1) * pageSize, pageSize);
  size_t at = page.find("OstrelUser");
  ASSERT_NE(at, std::string::npos);
  // The table's row still says OstrelUser; only the index now says PstrelUser. Since the other
  // keys start with a lower-case 'f', the index stays in sorted order and only disagrees with its
  // table.
  bytes[(root - 1) * pageSize + at] = 'P';
  WriteBytes(path, bytes);

  ASSERT_TRUE(Prefs::Open(path));
  Prefs::TextLookup found = Prefs::LookupString("OstrelUser");
  EXPECT_EQ(found.lookup, Prefs::Lookup::Text);
  EXPECT_EQ(found.text, record);
  EXPECT_EQ(Prefs::GetString("filler7"), std::string(300, 'h'));
  // A rebuilt index takes its keys from the rows, so the altered spelling must not turn up.
  EXPECT_FALSE(Prefs::HasKey("PstrelUser"));
  Prefs::Close();
  EXPECT_EQ(ReadBytes(folder.file("prefs.db.damaged-1")), bytes) << "the file as it was is kept";
}

TEST(PrefsFile, LookupTellsAbsentFromUnreadable) {
  TempFolder folder;
  ASSERT_TRUE(Prefs::Open(folder.file("prefs.db")));
  Prefs::SetString("text", "t");
  Prefs::SetInt("int", 5);
  EXPECT_EQ(Prefs::LookupString("missing").lookup, Prefs::Lookup::Absent);
  EXPECT_EQ(Prefs::LookupString("text").lookup, Prefs::Lookup::Text);
  // The key exists but holds an int. A caller can thus tell a value it can't use as text from one
  // that was never written.
  EXPECT_EQ(Prefs::LookupString("int").lookup, Prefs::Lookup::Unreadable);
  // KeepAside copies a value to a new key and returns that key, or an empty string if there is
  // nothing to keep. The original stays, and a second call picks a new suffix rather than
  // overwrite the first copy.
  EXPECT_EQ(Prefs::KeepAside("missing"), "");
  EXPECT_EQ(Prefs::KeepAside("int"), "int.unreadable");
  EXPECT_EQ(Prefs::KeepAside("int"), "int.unreadable.2");
  EXPECT_EQ(Prefs::GetInt("int.unreadable.2"), 5);
  Prefs::Close();
}

TEST(PrefsFile, TheDataFolderAndTheStoreAreTheUsersAlone) {
  TempFolder folder;
  // Under umask 022 plain creation would give 0644 files and 0755 folders, so the narrow modes
  // checked below have to come from the store. The umask applies to the whole process and is put
  // back at the end.
  const mode_t previous = ::umask(022);
  const std::string dir = folder.file("data");
  ASSERT_TRUE(Prefs::Open(dir + "/prefs.db"));
  Prefs::SetInt("k", 1);
  Prefs::Save();
  // The -wal file is SQLite's write-ahead log. It holds saved values too, so it needs the same
  // mode, and it is checked while the store is open because closing folds it away.
  for (const char* name : {"prefs.db", "prefs.db-wal"}) {
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/" + name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
  }
  struct stat st {};
  ASSERT_EQ(::stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  Prefs::Close();

  // Files an older version made readable by everyone are narrowed at the next open.
  WriteBytes(dir + "/prefs.db-wal", "");
  // The empty name stands for the folder itself.
  for (const char* name : {"", "/prefs.db", "/prefs.db-wal"}) ::chmod((dir + name).c_str(), 0755);
  ASSERT_TRUE(Prefs::Open(dir + "/prefs.db"));
  for (const char* name : {"", "/prefs.db", "/prefs.db-wal"}) {
    ASSERT_EQ(::stat((dir + name).c_str(), &st), 0) << name;
    // Tests only the bits of group and others, which 0755 had set to 055; the owner's bits are
    // left open.
    EXPECT_EQ(st.st_mode & 0077, 0u) << name;
  }
  EXPECT_EQ(Prefs::GetInt("k"), 1);
  Prefs::Close();
  ::umask(previous);
}

TEST(PrefsFile, OpensInTheDataFolderOnFirstUse) {
  TempFolder folder;
  {
    engine::EngineOptions options;
    options.dataDir = (folder.path() / "data").string();
    engine::Engine engine(options);
    // With the store closed, the SetInt below must open it by itself, in the engine's data folder.
    Prefs::Close();
    Prefs::SetInt("IsNewUserGuide", 1);
    EXPECT_EQ(Prefs::Path(), options.dataDir + "/" + Prefs::kFileName);
    Prefs::Close();
  }
  ASSERT_TRUE(Prefs::Open(folder.file("data/prefs.db")));
  EXPECT_EQ(Prefs::GetInt("IsNewUserGuide"), 1);
  Prefs::Close();
}

}  // namespace
