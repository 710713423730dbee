// SQLite's page cache with a cheap end of transaction. At each commit SQLite drops the cached pages
// beyond the end of the file; its own cache decides whether there are any by the highest page
// number it has held since the last such drop, and a page split parks a page far beyond the end
// for a moment, so from then on every commit walked the whole cache (a third of the writer's time
// with a 32 MB cache). This layer, over SQLite's own cache, keeps the numbers of the pages at or
// beyond the end of the file and lets a drop through only when one of them is cached.
#pragma once

namespace Zenmoor::Server {

// Installs the layer for the connections opened from now on; true when it is in place (also when
// it was already). False when SQLite was in use before (its own cache then serves, only slower at
// commits). Any thread; the first call does the work.
bool InstallPageCache();

// Drops SQLite's cache has been asked for, and those that reached it because a cached page lay at
// or beyond the end (for tests and metrics).
unsigned long long PageCacheTruncations();
unsigned long long PageCacheTruncationsPassed();

}  // namespace Zenmoor::Server
