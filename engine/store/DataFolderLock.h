// One running copy of the game per data folder: an exclusive lock on "<folder>/zenmoor.lock", held
// for the life of the object and released by the system when the process ends, however it ends.
#pragma once

#include <string>

namespace engine::store {

class DataFolderLock {
 public:
  static constexpr const char* kFileName = "zenmoor.lock";

  DataFolderLock() = default;
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  // Takes the lock without waiting. False with `error` saying why: another process holds it (its
  // id when known), or the lock file cannot be made.
  bool Acquire(const std::string& folder, std::string& error);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace engine::store
