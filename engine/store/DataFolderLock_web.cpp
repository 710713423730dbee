// One writing tab per data folder in a browser. Tabs of one origin share the browser's store, and a
// file lock means nothing there: the page asks the browser's Web Locks for the folder's lock before
// the program starts (web/zenmoor-page.js), and this reports what it got. A tab without the lock
// plays on, but its progress is never written back (the page says so).
#include "engine/store/DataFolderLock.h"

#include <emscripten.h>

namespace engine::store {

namespace {

EM_JS(int, zm_web_holds_data_lock, (), { return Module["zmDataWriter"] ? 1 : 0; });

}  // namespace

DataFolderLock::~DataFolderLock() { Release(); }

void DataFolderLock::Release() { fd_ = -1; }

bool DataFolderLock::Acquire(const std::string& folder, std::string& error) {
  if (fd_ >= 0) return true;
  if (!zm_web_holds_data_lock()) {
    error = "the game's data in this browser (" + folder + ") is in use by another tab";
    return false;
  }
  fd_ = 0;  // held by the page for as long as it stays open
  return true;
}

}  // namespace engine::store
