/*
 * Checks that stored secrets survive closing and reopening, and that the store refuses key files
 * and records that are not as it left them. The store works through static calls on one shared
 * open state, so the fixture opens it on a temporary folder before each test and closes it
 * afterwards. Tests that alter the key or database behind its back close it first, change the
 * files, then open it again and look at what Get returns. A secret comes back only under its own
 * name and with the key that sealed it.
 */
#include "engine/store/CredentialStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "tests/engine/store/TempFolder.h"

namespace {

using engine::CredentialStore;
using storetest::TempFolder;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Permission bits alone, without the file type. The struct starts zeroed, so a failed stat yields
// 0, which matches no expected mode.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// Runs one SQL statement on the credentials file directly, as someone with the file would.
void RawExec(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* message = nullptr;
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
  // SQLite allocates the message, so it must be released with SQLite's own function; a null
  // pointer is accepted.
  sqlite3_free(message);
  sqlite3_close(db);
}

class CredentialStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CredentialStore::Open(dir())); }
  void TearDown() override { CredentialStore::Close(); }
  std::string dir() const { return folder.path().string(); }
  std::string keyPath() const { return folder.file(CredentialStore::kKeyFileName); }
  std::string dbPath() const { return folder.file(CredentialStore::kFileName); }
  // Outlives TearDown, so the store is closed before the folder object is destroyed.
  TempFolder folder;
};

TEST_F(CredentialStoreTest, SecretsSurviveReopeningAndCanBeRemoved) {
  // The explicit length keeps the zero bytes; built from the literal alone, the string would end
  // at the first one and be empty.
  const std::string binary("\0\xff tok\0en", 9);
  ASSERT_TRUE(CredentialStore::Set("baseuserUser.token", "tok-123"));
  // The quote and the SQL text must come back as plain data, which holds only if the value never
  // becomes part of a statement.
  ASSERT_TRUE(CredentialStore::Set("baseuserUser.pwd", "密码'; DROP TABLE credentials; --"));
  ASSERT_TRUE(CredentialStore::Set("binary", binary));
  ASSERT_TRUE(CredentialStore::Set("empty", ""));
  ASSERT_TRUE(CredentialStore::Set("baseuserUser.token", "tok-456"));  // replaces
  CredentialStore::Close();

  ASSERT_TRUE(CredentialStore::Open(dir()));
  EXPECT_EQ(CredentialStore::Get("baseuserUser.token"), "tok-456");
  EXPECT_EQ(CredentialStore::Get("baseuserUser.pwd"), "密码'; DROP TABLE credentials; --");
  EXPECT_EQ(CredentialStore::Get("binary"), binary);
  // An empty secret is a stored value and differs from an unknown name, which gives nullopt.
  EXPECT_EQ(CredentialStore::Get("empty"), "");
  EXPECT_EQ(CredentialStore::Get("unknown"), std::nullopt);

  ASSERT_TRUE(CredentialStore::Remove("baseuserUser.pwd"));
  CredentialStore::Close();
  ASSERT_TRUE(CredentialStore::Open(dir()));
  EXPECT_EQ(CredentialStore::Get("baseuserUser.pwd"), std::nullopt);
  EXPECT_EQ(CredentialStore::Get("baseuserUser.token"), "tok-456");
}

TEST_F(CredentialStoreTest, FilesArePrivateAndHoldNoSecretInTheClear) {
  const std::string secret = "very-secret-password-4711";
  // Marks the log's position so that the search below covers only what is logged from here on.
  uint64_t logStart = engine::LogRing::LastSeq();
  ASSERT_TRUE(CredentialStore::Set("account", secret));
  EXPECT_EQ(ModeOf(keyPath()), 0600u);
  EXPECT_EQ(ModeOf(dbPath()), 0600u);
  EXPECT_EQ(std::filesystem::file_size(keyPath()), 32u);
  CredentialStore::Close();  // folds the write-ahead log into the file
  EXPECT_EQ(ReadAll(dbPath()).find(secret), std::string::npos);
  EXPECT_FALSE(engine::LogRing::Contains(secret, logStart));
}

TEST_F(CredentialStoreTest, AKeyFileOthersCanReadIsRefusedAndKept) {
  ASSERT_TRUE(CredentialStore::Set("account", "s3cret"));
  CredentialStore::Close();
  const std::string keyBefore = ReadAll(keyPath());
  // Group read, read for others, and group read and write: each alone must be enough for a
  // refusal.
  for (mode_t loose : {0640, 0604, 0660}) {
    chmod(keyPath().c_str(), loose);
    EXPECT_FALSE(CredentialStore::Open(dir())) << std::oct << loose;
    // After the refused Open nothing is open, so reads find nothing and writes fail.
    EXPECT_EQ(CredentialStore::Get("account"), std::nullopt);
    EXPECT_FALSE(CredentialStore::Set("account", "other"));
    // Replacing the key here would make the stored records unreadable for good. Since it is kept,
    // restoring the mode below brings the secret back.
    EXPECT_EQ(ReadAll(keyPath()), keyBefore);
  }
  chmod(keyPath().c_str(), 0600);
  ASSERT_TRUE(CredentialStore::Open(dir()));
  EXPECT_EQ(CredentialStore::Get("account"), "s3cret");
}

TEST_F(CredentialStoreTest, AKeyFileOfTheWrongSizeOrASymlinkIsRefused) {
  CredentialStore::Close();
  { std::ofstream(keyPath(), std::ios::trunc) << "short"; }
  EXPECT_FALSE(CredentialStore::Open(dir()));
  // The refused file is left as it was, not overwritten with a new key.
  EXPECT_EQ(ReadAll(keyPath()), "short");

  std::filesystem::remove(keyPath());
  const std::string elsewhere = folder.file("elsewhere.key");
  { std::ofstream(elsewhere) << std::string(32, 'k'); }
  // Size and mode of the target are both acceptable, so the link itself is the one thing left to
  // refuse.
  chmod(elsewhere.c_str(), 0600);
  std::filesystem::create_symlink(elsewhere, keyPath());
  EXPECT_FALSE(CredentialStore::Open(dir()));
}

TEST_F(CredentialStoreTest, AKeyCreationCutShortByAKillDoesNotLockTheStoreForever) {
  // What a kill leaves: an empty key file (the old way of writing it), or a half-written temporary.
  for (const char* leftover : {"credentials.key", "credentials.key.new"}) {
    SCOPED_TRACE(leftover);
    CredentialStore::Close();
    // The second round would otherwise start with the key made in the first, and no new key would
    // have to be written.
    std::filesystem::remove(keyPath());
    const std::string path = folder.file(leftover);
    { std::ofstream(path, std::ios::trunc) << (std::string(leftover) == "credentials.key" ? "" : "half"); }
    // Gives the leftover the private mode, so that loose permissions cannot be what decides the
    // outcome.
    chmod(path.c_str(), 0600);
    // An empty key file counts as no key and is replaced, unlike the five-byte one in the test
    // above, which is refused.
    ASSERT_TRUE(CredentialStore::Open(dir()));
    EXPECT_EQ(std::filesystem::file_size(keyPath()), 32u);
    EXPECT_FALSE(std::filesystem::exists(folder.file("credentials.key.new")));
    // In the second round the database still holds a token sealed under the first round's key;
    // this replaces it with one the new key can open.
    ASSERT_TRUE(CredentialStore::Set("token", "t"));
    CredentialStore::Close();
    ASSERT_TRUE(CredentialStore::Open(dir()));
    EXPECT_EQ(CredentialStore::Get("token"), "t");
  }
}

TEST_F(CredentialStoreTest, RecordsMovedTamperedOrUnderAnotherKeyDoNotOpen) {
  ASSERT_TRUE(CredentialStore::Set("alice", "alice-secret"));
  ASSERT_TRUE(CredentialStore::Set("tampered", "tampered-secret"));
  CredentialStore::Close();
  // The sealed bytes are copied unchanged and still open under the first name, so a failure under
  // the second shows that the name is bound into the seal.
  RawExec(dbPath(), "INSERT INTO credentials (name, sealed) SELECT 'mallory', sealed FROM credentials WHERE name = 'alice'");
  // One byte changed: made 0, or 1 where it was 0 already (the sealed bytes are random).
  RawExec(dbPath(),
          "UPDATE credentials SET sealed = substr(sealed, 1, 30) || CASE WHEN substr(sealed, 31, 1) = x'00' THEN x'01' "
          "ELSE x'00' END || substr(sealed, 32) WHERE name = 'tampered'");
  // A single byte is too short to be a sealed record and must give nullopt like the others.
  RawExec(dbPath(), "INSERT INTO credentials (name, sealed) VALUES ('short', x'01')");
  ASSERT_TRUE(CredentialStore::Open(dir()));
  EXPECT_EQ(CredentialStore::Get("alice"), "alice-secret");
  EXPECT_EQ(CredentialStore::Get("mallory"), std::nullopt);
  EXPECT_EQ(CredentialStore::Get("tampered"), std::nullopt);
  EXPECT_EQ(CredentialStore::Get("short"), std::nullopt);
  CredentialStore::Close();

  // A lost key: a new one is made and the old records no longer open.
  std::filesystem::remove(keyPath());
  ASSERT_TRUE(CredentialStore::Open(dir()));
  EXPECT_EQ(CredentialStore::Get("alice"), std::nullopt);
  // A record that no longer opens must not block its name: writing again replaces it under the new
  // key.
  ASSERT_TRUE(CredentialStore::Set("alice", "fresh"));
  EXPECT_EQ(CredentialStore::Get("alice"), "fresh");
}

}  // namespace
