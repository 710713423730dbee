// An SQLite VFS over another one (the default one unless named) that gathers what a commit writes
// to the log (the WAL file) and puts it out in writes of up to 124 KiB instead of two per page.
//
// Nothing changes outside a GatheredCommit on the committing thread: files other than logs are the
// base VFS's own files, and a log writes and syncs straight through. Inside one, the log's writes
// (the frames, and the header when the log starts over) collect in memory, contiguous, and go to
// the file at the commit's sync, which SQLite makes before the frames become visible to any other
// connection (synchronous=FULL); an error writing them fails the commit. With `deferSync` that sync
// only writes: the caller makes the log durable itself before it counts the commit as stored.
#pragma once

namespace Zenmoor::Server::SqliteLogVfs {

// The name of the gathering VFS over `base` (nullptr: the default VFS), registered on first use;
// nullptr when `base` is not a registered VFS.
const char* Over(const char* base);

// Marks the commit run on this thread meanwhile. Not nested.
class GatheredCommit {
 public:
  explicit GatheredCommit(bool deferSync);
  ~GatheredCommit();  // puts out what is still gathered (a commit that failed before its sync)
  GatheredCommit(const GatheredCommit&) = delete;
  GatheredCommit& operator=(const GatheredCommit&) = delete;
};

// Calls to the base VFS writing to logs since the start, every log of the process (a call writes at
// most 124 KiB).
long long LogWrites();

}  // namespace Zenmoor::Server::SqliteLogVfs
