/*
 * Keeps named secrets in an SQLite table whose values are secretbox ciphertexts. One process-wide
 * CredentialState holds the mutex, database, key and prepared statements; the public calls lock it
 * first, and the helpers that take it expect it locked. Set, Get and Remove pass through
 * EnsureOpen, then run their statement and reset it. Opening from files loads the key before it
 * touches the database, and a failure there sets the refused flag that EnsureOpen obeys.
 */
#include "engine/store/CredentialStore.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/store/PrivateFiles.h"
#include "engine/store/SqliteDb.h"

namespace engine {

namespace {

constexpr size_t kKeySize = crypto_secretbox_KEYBYTES;
constexpr size_t kNonceSize = crypto_secretbox_NONCEBYTES;
constexpr uint8_t kFormatVersion = 1;

// The key in locked, guarded memory, wiped when released.
class Key {
 public:
  Key() = default;
  ~Key() { Release(); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  // Drops a key already held, so one object owns at most one block. The block is no key until the
  // caller fills it; null means the allocation failed.
  unsigned char* Allocate() {
    Release();
    bytes_ = static_cast<unsigned char*>(sodium_malloc(kKeySize));
    return bytes_;
  }
  void Release() {
    if (bytes_) sodium_free(bytes_);
    bytes_ = nullptr;
  }
  const unsigned char* get() const { return bytes_; }
  explicit operator bool() const { return bytes_ != nullptr; }

 private:
  unsigned char* bytes_ = nullptr;
};

struct CredentialState {
  std::mutex mutex;
  store::Database db;
  Key key;
  // Declared after db, so they are destroyed before the connection they belong to, the same order
  // that Reset follows.
  store::Statement select, upsert, remove;
  // Set when Open failed: the store stays shut (no quiet fallback) until it is opened again.
  bool refused = false;

  // Both parts are needed: without the key, rows could be neither sealed nor opened.
  bool isOpen() const { return db.isOpen() && key; }
  // Leaves refused alone, so OpenLocked and Close have to set it themselves afterwards.
  void Reset() {
    select = {};
    upsert = {};
    remove = {};
    db.Close();
    key.Release();
  }
};

CredentialState& Credentials() {
  static CredentialState state;
  return state;
}

// Has to run right after the failed call, before another library call can change errno.
std::string Errno() { return std::strerror(errno); }

// A fresh key, written whole or not at all: a kill while creating it leaves no key file (or a
// leftover temporary one), never an empty or short key that every later start would refuse.
bool CreateKey(const std::string& path, Key& key) {
  unsigned char* bytes = key.Allocate();
  if (!bytes) return false;
  crypto_secretbox_keygen(bytes);
  std::string error;
  if (!store::WriteFileAtomically(path, bytes, kKeySize, error)) {
    Debug::LogError("CredentialStore: cannot write the key file: " + error);
    // A key that no file holds must not stay in use: records sealed with it would be lost at the
    // next start.
    key.Release();
    return false;
  }
  return true;
}

// Reads the key file, or creates it when missing. Refuses a file that others could read.
bool LoadKey(const std::string& path, Key& key) {
  // O_NOFOLLOW makes a symbolic link at this path fail to open. The checks below use fstat on the
  // descriptor instead of the path, so the file that is checked is also the file that is read.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // A missing file alone leads to a new key here. Making one after some other error, such as
  // denied access, would leave the existing records without the key that opens them.
  if (fd < 0 && errno == ENOENT) return CreateKey(path, key);
  if (fd < 0) {
    Debug::LogError("CredentialStore: cannot open the key file " + path + ": " + Errno());
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  std::string problem;
  if (!ok) problem = Errno();
  else if (!S_ISREG(st.st_mode)) problem = "not a plain file";
  else if (st.st_uid != ::geteuid()) problem = "owned by another user";
  else if (st.st_mode & (S_IRWXG | S_IRWXO)) problem = "readable or writable by others (it must be mode 0600)";
  else if (st.st_size == 0) {
    // Left by a run killed between creating the file and writing the key: no record was ever
    // sealed with a key that was never stored, so a new key loses nothing.
    ::close(fd);
    Debug::LogWarning("CredentialStore: the key file " + path + " is empty (a run stopped while creating it); a new key replaces it");
    return CreateKey(path, key);
  }
  else if (st.st_size != static_cast<off_t>(kKeySize)) problem = "wrong size";
  if (problem.empty()) {
    unsigned char* bytes = key.Allocate();
    // A short read counts as a failure, so a partly filled key is not used.
    ok = bytes && ::read(fd, bytes, kKeySize) == static_cast<ssize_t>(kKeySize);
    if (!ok) problem = "cannot be read";
  }
  ::close(fd);
  if (!problem.empty()) {
    Debug::LogError("CredentialStore: refusing the key file " + path + ": " + problem);
    key.Release();
    return false;
  }
  return true;
}

// SQLite gives a new file the process's default mode; make it private before SQLite opens it.
bool CreatePrivateFile(const std::string& path) {
  // There is no O_TRUNC or O_EXCL, so an existing database opens with its content untouched; the
  // mode 0600 applies when the file is new.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    Debug::LogError("CredentialStore: cannot create " + path + ": " + Errno());
    return false;
  }
  ::close(fd);
  return true;
}

bool PrepareSchema(CredentialState& s) {
  // With FULL, SQLite syncs the log at each commit. Set and Remove open no transaction of their
  // own, so their statement commits by itself and is on disk when Step reports that it is done.
  if (!s.db.Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;")) return false;
  if (!s.db.Exec("CREATE TABLE IF NOT EXISTS credentials (name TEXT PRIMARY KEY NOT NULL, sealed BLOB NOT NULL)"))
    return false;
  // Preparing resolves table names, so the table has to exist by now.
  s.select = s.db.Prepare("SELECT sealed FROM credentials WHERE name = ?1");
  s.upsert = s.db.Prepare(
      "INSERT INTO credentials (name, sealed) VALUES (?1, ?2) "
      "ON CONFLICT(name) DO UPDATE SET sealed = excluded.sealed");
  s.remove = s.db.Prepare("DELETE FROM credentials WHERE name = ?1");
  return s.select && s.upsert && s.remove;
}

// Expects sodium_init to have succeeded, which EnsureOpen sees to. The key is made anew on each
// opening, since the rows it seals vanish with the connection.
bool OpenMemory(CredentialState& s) {
  s.Reset();
  std::string error;
  unsigned char* bytes = s.key.Allocate();
  if (!bytes || !s.db.Open(":memory:", error) || !PrepareSchema(s)) {
    s.Reset();
    return false;
  }
  crypto_secretbox_keygen(bytes);
  return true;
}

bool OpenFiles(CredentialState& s, const std::string& dataDir) {
  // sodium_init returns 1 when the library is already set up, so a negative result alone is a
  // failure.
  if (sodium_init() < 0) {
    Debug::LogError("CredentialStore: libsodium cannot start");
    return false;
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  auto dir = std::filesystem::path(dataDir);
  std::string dbPath = (dir / CredentialStore::kFileName).string();
  if (!LoadKey((dir / CredentialStore::kKeyFileName).string(), s.key)) return false;
  std::string error;
  if (!CreatePrivateFile(dbPath) || !s.db.Open(dbPath, error) || !PrepareSchema(s)) {
    // The connection's message has to be fetched before Reset closes it.
    if (error.empty()) error = s.db.lastError();
    Debug::LogError("CredentialStore: cannot use " + dbPath + ": " + error);
    s.Reset();
    return false;
  }
  return true;
}

// Drops the old store before trying the new one, so a failed opening does not leave the former
// folder in use.
bool OpenLocked(CredentialState& s, const std::string& dataDir) {
  s.Reset();
  bool ok = OpenFiles(s, dataDir);
  if (!ok) s.Reset();
  s.refused = !ok;
  return ok;
}

// A failed OpenMemory does not set refused, so the next call tries again, whereas a failed
// OpenLocked stops further tries.
bool EnsureOpen(CredentialState& s) {
  if (s.isOpen()) return true;
  if (s.refused) return false;
  Engine* engine = Engine::TryCurrent();
  std::string dir = engine ? engine->options().dataDir : std::string();
  if (!dir.empty()) return OpenLocked(s, dir);
  if (sodium_init() < 0) return false;
  Debug::LogWarning("CredentialStore: no data folder; secrets are kept in memory for this run");
  return OpenMemory(s);
}

// The sealed text opens to: name length (4 bytes, little endian), name, secret.
std::vector<unsigned char> Plain(std::string_view name, std::string_view secret) {
  // The length in front marks where the name ends, so name "ab" with secret "c" differs from "a"
  // with "bc". For "ab" and "xyz" the result has 9 bytes: 2, 0, 0, 0, then abxyz.
  std::vector<unsigned char> plain(4 + name.size() + secret.size());
  uint32_t n = static_cast<uint32_t>(name.size());
  for (int i = 0; i < 4; ++i) plain[i] = static_cast<unsigned char>(n >> (8 * i));
  // An empty view may carry a null pointer, which memcpy does not accept even for zero bytes.
  if (!name.empty()) std::memcpy(plain.data() + 4, name.data(), name.size());
  if (!secret.empty()) std::memcpy(plain.data() + 4 + name.size(), secret.data(), secret.size());
  return plain;
}

void Wipe(std::vector<unsigned char>& bytes) {
  // Unlike a plain memset before the memory is freed, sodium_memzero is not optimised away.
  if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
}

}  // namespace

bool CredentialStore::Open(const std::string& dataDir) {
  auto& s = Credentials();
  std::lock_guard lock(s.mutex);
  return OpenLocked(s, dataDir);
}

void CredentialStore::Close() {
  auto& s = Credentials();
  std::lock_guard lock(s.mutex);
  s.Reset();
  s.refused = false;
}

bool CredentialStore::IsOpen() {
  auto& s = Credentials();
  std::lock_guard lock(s.mutex);
  return s.isOpen();
}

bool CredentialStore::Set(std::string_view name, std::string_view secret) {
  auto& s = Credentials();
  std::lock_guard lock(s.mutex);
  if (!EnsureOpen(s)) return false;
  // The length field has 4 bytes; a longer name would be cut by the cast in Plain.
  if (name.size() > UINT32_MAX) return false;
  std::vector<unsigned char> plain = Plain(name, secret);
  // Stored as: version byte, nonce, box.
  std::vector<unsigned char> sealed(1 + kNonceSize + crypto_secretbox_MACBYTES + plain.size());
  sealed[0] = kFormatVersion;
  // The nonce must not repeat under one key, so a random one is drawn for each record, also when a
  // name is overwritten. It is stored in the clear because Get needs it to open the box.
  randombytes_buf(sealed.data() + 1, kNonceSize);
  crypto_secretbox_easy(sealed.data() + 1 + kNonceSize, plain.data(), plain.size(), sealed.data() + 1, s.key.get());
  Wipe(plain);
  s.upsert.BindText(1, name);
  s.upsert.BindBlob(2, sealed.data(), sealed.size());
  int rc = s.upsert.Step();
  // Resetting before rc is examined leaves the statement ready for the next call on failure too.
  s.upsert.Reset();
  if (rc != SQLITE_DONE) {
    Debug::LogError("CredentialStore: cannot store a secret: " + s.db.lastError());
    return false;
  }
  return true;
}

std::optional<std::string> CredentialStore::Get(std::string_view name) {
  auto& s = Credentials();
  std::lock_guard lock(s.mutex);
  if (!EnsureOpen(s)) return std::nullopt;
  s.select.BindText(1, name);
  int rc = s.select.Step();
  // The bytes are copied into a string of their own, because the row's data ends with the Reset
  // below.
  std::string sealed = rc == SQLITE_ROW ? s.select.ColumnText(0) : std::string();
  s.select.Reset();
  if (rc != SQLITE_ROW) {
    // SQLITE_DONE means that no row has this name, an ordinary answer that is not logged.
    if (rc != SQLITE_DONE) Debug::LogError("CredentialStore: cannot read: " + s.db.lastError());
    return std::nullopt;
  }
  const size_t header = 1 + kNonceSize;
  // The shortest valid record has 1 + 24 + 16 + 4 = 45 bytes. The test keeps the unsigned
  // subtraction below from wrapping and makes sure the four length bytes exist.
  if (sealed.size() < header + crypto_secretbox_MACBYTES + 4 || static_cast<uint8_t>(sealed[0]) != kFormatVersion) {
    Debug::LogError("CredentialStore: a stored record is damaged");
    return std::nullopt;
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(sealed.data());
  std::vector<unsigned char> plain(sealed.size() - header - crypto_secretbox_MACBYTES);
  // The tag is verified before anything is handed out, so altered bytes and a different key both
  // end here.
  if (crypto_secretbox_open_easy(plain.data(), bytes + header, sealed.size() - header, bytes + 1, s.key.get()) != 0) {
    Debug::LogError("CredentialStore: a stored record does not open with this key");
    return std::nullopt;
  }
  uint32_t n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(plain[i]) << (8 * i);
  // The name inside the box must equal the one asked for. A record sealed for "ab" and copied to
  // row "cd" has the right length 2, but the comparison fails and nothing is returned.
  bool nameMatches = n == name.size() && plain.size() >= 4 + n && (n == 0 || std::memcmp(plain.data() + 4, name.data(), n) == 0);
  std::optional<std::string> out;
  if (nameMatches) {
    // What follows the name is the secret. It may be empty, and an empty string is still a found
    // value, unlike nullopt.
    out.emplace(reinterpret_cast<const char*>(plain.data()) + 4 + n, plain.size() - 4 - n);
  } else {
    Debug::LogError("CredentialStore: a stored record belongs to another name");
  }
  Wipe(plain);
  return out;
}

bool CredentialStore::Remove(std::string_view name) {
  auto& s = Credentials();
  std::lock_guard lock(s.mutex);
  if (!EnsureOpen(s)) return false;
  s.remove.BindText(1, name);
  int rc = s.remove.Step();
  s.remove.Reset();
  // A delete that matches no row also ends with SQLITE_DONE, so removing an unknown name succeeds.
  if (rc != SQLITE_DONE) {
    Debug::LogError("CredentialStore: cannot remove a secret: " + s.db.lastError());
    return false;
  }
  return true;
}

}  // namespace engine
