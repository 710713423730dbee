/*
 * Lays a VFS over another one so that the many small writes of a commit to SQLite's write-ahead
 * log reach the file as a few large ones. Over registers the layer, and Open gives logs the
 * methods defined here while other files go straight to the base. While a GatheredCommit lives,
 * Write on its thread collects adjoining bytes in memory; PutOut writes them before a step that
 * depends on the file's content or size, and at the latest when the scope ends. The thread-local
 * `scope` links the two, so the commit must run on the thread that made the GatheredCommit.
 */
#include "server/SqliteLogVfs.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace Zenmoor::Server::SqliteLogVfs {
namespace {

constexpr const char* kPrefix = "zm-log-gather";
// Beyond this much gathered, the frames go out before the commit's sync (a very large commit).
constexpr size_t kMaxGathered = size_t{16} << 20;
// The most one call to the base VFS writes: the unix VFS writes less than 128 KiB per call.
constexpr size_t kMaxWrite = size_t{124} << 10;

// Counts the write calls made on the base files of logs, gathered or direct. Threads share it,
// hence atomic.
std::atomic<long long> logWrites{0};

struct LogFile;

struct Scope {
  bool active = false;
  bool deferSync = false;
  LogFile* gathering = nullptr;  // the log holding gathered bytes, if any
};
thread_local Scope scope;

struct Gathered {
  std::vector<char> bytes;
  sqlite3_int64 start = 0;  // the file offset of bytes[0]
};

// A log opened through the gathering VFS: its own header, then the base VFS's file.
struct LogFile {
  // Must stay first: SQLite knows the file by a pointer to this member, and Log casts that pointer
  // back to the whole struct.
  sqlite3_file base;
  // Points into the same block of memory, kHeader bytes further on, so it is not freed separately.
  sqlite3_file* real;
  // Owned: made in Open and deleted in Close.
  Gathered* gathered;
};

// Rounded up to a multiple of 16 so that the base VFS's file behind it stays aligned: with 8-byte
// pointers, 24 becomes 39 / 16 * 16 = 32.
constexpr size_t kHeader = (sizeof(LogFile) + 15) / 16 * 16;

LogFile* Log(sqlite3_file* f) { return reinterpret_cast<LogFile*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Log(f)->real; }

// Writes the gathered bytes in pieces of at most kMaxWrite, so 300 KiB goes out as 124, 124 and 52
// KiB. It stops at the first error and returns it, and empties the buffer either way, so the same
// bytes are not tried again later. With nothing gathered it does nothing and succeeds.
int PutOut(LogFile* log) {
  Gathered& g = *log->gathered;
  if (scope.gathering == log) scope.gathering = nullptr;
  int rc = SQLITE_OK;
  for (size_t at = 0; at < g.bytes.size() && rc == SQLITE_OK; at += kMaxWrite) {
    const size_t n = std::min(kMaxWrite, g.bytes.size() - at);
    ++logWrites;
    rc = log->real->pMethods->xWrite(log->real, g.bytes.data() + at, static_cast<int>(n),
                                     g.start + static_cast<sqlite3_int64>(at));
  }
  g.bytes.clear();
  return rc;
}

// Both ranges exclude their end. With bytes 1000 to 1499 gathered, a read of 100 at 1450 overlaps,
// while one at 1500 does not.
bool Overlaps(const Gathered& g, sqlite3_int64 at, int n) {
  return !g.bytes.empty() && at < g.start + static_cast<sqlite3_int64>(g.bytes.size()) && g.start < at + n;
}

// The base file is closed and the buffer freed even when the last write fails; that write's error
// is then the one reported.
int Close(sqlite3_file* f) {
  LogFile* log = Log(f);
  const int put = PutOut(log);
  const int rc = log->real->pMethods->xClose(log->real);
  delete log->gathered;
  log->gathered = nullptr;
  return put != SQLITE_OK ? put : rc;
}

int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 at) {
  LogFile* log = Log(f);
  // Bytes still in memory are missing from the file, so a read that touches them has to wait until
  // they are written. Other reads leave the buffer alone.
  if (Overlaps(*log->gathered, at, n)) {
    if (const int rc = PutOut(log); rc != SQLITE_OK) return rc;
  }
  return log->real->pMethods->xRead(log->real, p, n, at);
}

int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 at) {
  LogFile* log = Log(f);
  Gathered& g = *log->gathered;
  // Outside a gathered commit a write goes straight through, after anything left over, which keeps
  // the order SQLite asked for.
  if (!scope.active) {
    if (const int rc = PutOut(log); rc != SQLITE_OK) return rc;
    ++logWrites;
    return log->real->pMethods->xWrite(log->real, p, n, at);
  }
  // The scope remembers a single log, so another log's bytes must go out before this one takes its
  // place.
  if (scope.gathering && scope.gathering != log) {
    if (const int rc = PutOut(scope.gathering); rc != SQLITE_OK) return rc;
  }
  const auto end = g.start + static_cast<sqlite3_int64>(g.bytes.size());
  if (!g.bytes.empty() && (at < g.start || at > end)) {
    // Not contiguous with what is gathered (SQLite rewriting a frame it wrote earlier).
    if (const int rc = PutOut(log); rc != SQLITE_OK) return rc;
  }
  try {
    if (g.bytes.empty()) g.start = at;
    const auto offset = static_cast<size_t>(at - g.start);
    // Grows the buffer only past its end; a write inside it replaces bytes in place. With 24 bytes
    // gathered from offset 32, a write of 4096 at 56 has offset 24 and makes the buffer 4120 long.
    if (offset + static_cast<size_t>(n) > g.bytes.size()) g.bytes.resize(offset + static_cast<size_t>(n));
    std::memcpy(g.bytes.data() + offset, p, static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    g.bytes.clear();
    return SQLITE_NOMEM;
  }
  // SQLite is told the write succeeded while the bytes may still be in memory; a later disk error
  // comes back from whichever call puts them out.
  scope.gathering = log;
  return g.bytes.size() >= kMaxGathered ? PutOut(log) : SQLITE_OK;
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (const int rc = PutOut(Log(f)); rc != SQLITE_OK) return rc;
  return Real(f)->pMethods->xTruncate(Real(f), size);
}

int Sync(sqlite3_file* f, int flags) {
  // The bytes must be in the file before it is synced. They are handed over even when the sync
  // itself is left to the caller.
  if (const int rc = PutOut(Log(f)); rc != SQLITE_OK) return rc;
  if (scope.active && scope.deferSync) return SQLITE_OK;  // the caller syncs before it counts the commit
  return Real(f)->pMethods->xSync(Real(f), flags);
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  // SQLite would otherwise see a size that lacks the gathered bytes.
  if (const int rc = PutOut(Log(f)); rc != SQLITE_OK) return rc;
  return Real(f)->pMethods->xFileSize(Real(f), size);
}

// Version 2 offers the shared-memory methods but not the memory-mapping ones, the two nulls at the
// end. SQLite thus reads the log through Read, where gathered bytes are taken into account.
const sqlite3_io_methods kLogMethods = {
    2,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
    [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
    [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
    [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
    [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
    },
    [](sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); },
    [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
    [](sqlite3_file* f, int drop) { return Real(f)->pMethods->xShmUnmap(Real(f), drop); },
    nullptr,
    nullptr,
};

sqlite3_vfs* Base(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }

int Open(sqlite3_vfs* vfs, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  sqlite3_vfs* base = Base(vfs);
  // Every file but a log is the base VFS's own, methods and all.
  if (!(flags & SQLITE_OPEN_WAL)) return base->xOpen(base, name, f, flags, outFlags);
  LogFile* log = Log(f);
  // SQLite calls xClose on a file whose pMethods is set, even after a failed open, so this stays
  // null until there is something for Close to clean up.
  log->base.pMethods = nullptr;
  log->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<char*>(f) + kHeader);
  log->real->pMethods = nullptr;
  log->gathered = nullptr;
  const int rc = base->xOpen(base, name, log->real, flags, outFlags);
  // The base left no methods, so it has nothing to close and its error can go back as it is.
  if (!log->real->pMethods) return rc;
  log->gathered = new (std::nothrow) Gathered;
  if (!log->gathered) {
    log->real->pMethods->xClose(log->real);
    return SQLITE_NOMEM;
  }
  log->base.pMethods = &kLogMethods;  // closed through Close, even when the open failed
  return rc;
}

// SQLite keeps pointers to the vfs and its name, so both live together on the heap and stay at one
// address while registered.
struct Registered {
  std::string name;
  sqlite3_vfs vfs{};
};

std::mutex registryLock;
std::map<std::string, std::unique_ptr<Registered>>& Registry() {
  static auto* registry = new std::map<std::string, std::unique_ptr<Registered>>;  // lives as long as SQLite
  return *registry;
}

}  // namespace

// Finds the base by name, or SQLite's default for null, and returns the name to open databases
// with; for "unix" that is "zm-log-gather:unix". A second call for the same base returns the first
// registration. Null means the base is unknown or could not be wrapped.
const char* Over(const char* baseName) {
  sqlite3_initialize();
  sqlite3_vfs* base = sqlite3_vfs_find(baseName);
  if (!base) return nullptr;
  if (std::strncmp(base->zName, kPrefix, std::strlen(kPrefix)) == 0) return base->zName;  // gathers already
  // Held from the lookup to the insertion, so two threads can't both register a layer over the
  // same base.
  std::lock_guard lock(registryLock);
  auto& registry = Registry();
  const std::string key = base->zName;
  if (auto it = registry.find(key); it != registry.end()) return it->second->name.c_str();
  auto entry = std::make_unique<Registered>();
  entry->name = std::string(kPrefix) + ":" + key;
  sqlite3_vfs& v = entry->vfs;
  v.iVersion = 2;
  // SQLite allocates this much per open file, which must hold the log's header and the base's own
  // file after it.
  v.szOsFile = static_cast<int>(kHeader) + base->szOsFile;
  v.mxPathname = base->mxPathname;
  v.zName = entry->name.c_str();
  v.pAppData = base;
  v.xOpen = Open;
  v.xDelete = [](sqlite3_vfs* s, const char* n, int dirSync) { return Base(s)->xDelete(Base(s), n, dirSync); };
  v.xAccess = [](sqlite3_vfs* s, const char* n, int flags, int* out) {
    return Base(s)->xAccess(Base(s), n, flags, out);
  };
  v.xFullPathname = [](sqlite3_vfs* s, const char* n, int size, char* out) {
    return Base(s)->xFullPathname(Base(s), n, size, out);
  };
  v.xDlOpen = [](sqlite3_vfs* s, const char* n) { return Base(s)->xDlOpen(Base(s), n); };
  v.xDlError = [](sqlite3_vfs* s, int n, char* out) { Base(s)->xDlError(Base(s), n, out); };
  v.xDlSym = [](sqlite3_vfs* s, void* h, const char* n) { return Base(s)->xDlSym(Base(s), h, n); };
  v.xDlClose = [](sqlite3_vfs* s, void* h) { Base(s)->xDlClose(Base(s), h); };
  v.xRandomness = [](sqlite3_vfs* s, int n, char* out) { return Base(s)->xRandomness(Base(s), n, out); };
  v.xSleep = [](sqlite3_vfs* s, int micros) { return Base(s)->xSleep(Base(s), micros); };
  v.xCurrentTime = [](sqlite3_vfs* s, double* out) { return Base(s)->xCurrentTime(Base(s), out); };
  v.xGetLastError = [](sqlite3_vfs* s, int n, char* out) {
    return Base(s)->xGetLastError ? Base(s)->xGetLastError(Base(s), n, out) : 0;
  };
  if (base->iVersion >= 2 && base->xCurrentTimeInt64) {
    v.xCurrentTimeInt64 = [](sqlite3_vfs* s, sqlite3_int64* out) { return Base(s)->xCurrentTimeInt64(Base(s), out); };
  } else {
    // Version 1 makes SQLite use xCurrentTime instead of the missing 64-bit clock.
    v.iVersion = 1;
  }
  // The 0 leaves the process's default VFS as it was, so connections gather only when they ask for
  // this one by name.
  if (sqlite3_vfs_register(&v, 0) != SQLITE_OK) return nullptr;
  // Taken before the move; it stays valid because the map receives the pointer and the entry
  // itself does not move.
  const char* name = entry->name.c_str();
  registry.emplace(key, std::move(entry));
  return name;
}

// Scopes do not nest: the destructor resets the thread's whole state, so an inner one would end
// the gathering of the outer.
GatheredCommit::GatheredCommit(bool deferSync) {
  scope.active = true;
  scope.deferSync = deferSync;
}

GatheredCommit::~GatheredCommit() {
  if (scope.gathering) PutOut(scope.gathering);  // a commit that failed before its sync: not visible anyway
  scope = Scope{};
}

long long LogWrites() { return logWrites.load(); }

}  // namespace Zenmoor::Server::SqliteLogVfs
