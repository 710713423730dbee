#include "server/PageCache.h"

#include <sqlite3.h>

#include <atomic>
#include <mutex>
#include <new>
#include <unordered_set>

namespace Zenmoor::Server {
namespace {

sqlite3_pcache_methods2 gBase{};  // SQLite's own cache, under the layer
std::atomic<unsigned long long> gTruncations{0}, gPassed{0};

// One connection's cache. SQLite calls a cache's methods for one connection at a time.
struct TrackedCache {
  sqlite3_pcache* base = nullptr;
  // Every cached page numbered `floor` or higher is in `high` (it may hold pages gone since); until
  // the first drop, every page is.
  unsigned floor = 0;
  std::unordered_set<unsigned> high;
  bool lost = false;  // a number could not be kept: the next drop goes through

  void Held(unsigned key) {
    if (key >= floor) high.insert(key);
  }
};

TrackedCache* Of(sqlite3_pcache* cache) { return reinterpret_cast<TrackedCache*>(cache); }

int Init(void*) { return gBase.xInit ? gBase.xInit(gBase.pArg) : SQLITE_OK; }
void Shutdown(void*) {
  if (gBase.xShutdown) gBase.xShutdown(gBase.pArg);
}

sqlite3_pcache* Create(int pageSize, int extraSize, int purgeable) {
  auto* cache = new (std::nothrow) TrackedCache;
  if (!cache) return nullptr;
  cache->base = gBase.xCreate(pageSize, extraSize, purgeable);
  if (!cache->base) {
    delete cache;
    return nullptr;
  }
  return reinterpret_cast<sqlite3_pcache*>(cache);
}

void CacheSize(sqlite3_pcache* cache, int pages) { gBase.xCachesize(Of(cache)->base, pages); }
int PageCount(sqlite3_pcache* cache) { return gBase.xPagecount(Of(cache)->base); }

sqlite3_pcache_page* Fetch(sqlite3_pcache* cache, unsigned key, int create) {
  TrackedCache* c = Of(cache);
  sqlite3_pcache_page* page = gBase.xFetch(c->base, key, create);
  // A page fetched without creating it was cached, hence held already.
  if (page && create) {
    try {
      c->Held(key);
    } catch (const std::bad_alloc&) {
      c->lost = true;
    }
  }
  return page;
}

void Unpin(sqlite3_pcache* cache, sqlite3_pcache_page* page, int discard) {
  gBase.xUnpin(Of(cache)->base, page, discard);
}

void Rekey(sqlite3_pcache* cache, sqlite3_pcache_page* page, unsigned oldKey, unsigned newKey) {
  TrackedCache* c = Of(cache);
  gBase.xRekey(c->base, page, oldKey, newKey);
  c->high.erase(oldKey);
  try {
    c->Held(newKey);
  } catch (const std::bad_alloc&) {
    c->lost = true;
  }
}

void Truncate(sqlite3_pcache* cache, unsigned limit) {
  TrackedCache* c = Of(cache);
  ++gTruncations;
  bool needed = limit < c->floor || c->lost;
  for (auto it = c->high.begin(); !needed && it != c->high.end(); ++it) needed = *it >= limit;
  if (needed) {
    ++gPassed;
    gBase.xTruncate(c->base, limit);
  }
  // No page numbered `limit` or higher is cached now.
  c->high.clear();
  c->floor = limit;
  c->lost = false;
}

void Destroy(sqlite3_pcache* cache) {
  TrackedCache* c = Of(cache);
  gBase.xDestroy(c->base);
  delete c;
}

void Shrink(sqlite3_pcache* cache) { gBase.xShrink(Of(cache)->base); }

}  // namespace

bool InstallPageCache() {
  static const bool installed = [] {
    sqlite3_pcache_methods2 base{};
    if (sqlite3_config(SQLITE_CONFIG_GETPCACHE2, &base) != SQLITE_OK || !base.xCreate) return false;
    gBase = base;
    static const sqlite3_pcache_methods2 layer = {
        1, nullptr, Init, Shutdown, Create, CacheSize, PageCount, Fetch, Unpin, Rekey, Truncate, Destroy, Shrink};
    return sqlite3_config(SQLITE_CONFIG_PCACHE2, &layer) == SQLITE_OK;
  }();
  return installed;
}

unsigned long long PageCacheTruncations() { return gTruncations.load(); }
unsigned long long PageCacheTruncationsPassed() { return gPassed.load(); }

}  // namespace Zenmoor::Server
