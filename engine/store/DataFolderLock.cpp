/*
 * Holds a data folder through flock on one open descriptor: Acquire opens the file, tries the lock
 * and keeps the descriptor in fd_, and Release closes it. The process id in the file just feeds
 * the message for a second copy; the lock alone decides.
 */
#include "engine/store/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine::store {

namespace {

// The process id the holder wrote into the file, or empty.
std::string HolderOf(int fd) {
  char text[32] = {};
  ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  if (n <= 0) return {};
  std::string id(text, static_cast<size_t>(n));
  while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  // "1234" and a newline give "1234"; text with other characters gives an empty string, so the
  // message shows no false id.
  return id.find_first_not_of("0123456789") == std::string::npos ? id : std::string();
}

}  // namespace

DataFolderLock::~DataFolderLock() { Release(); }

void DataFolderLock::Release() {
  if (fd_ < 0) return;
  ::close(fd_);  // closing drops the lock
  fd_ = -1;
}

bool DataFolderLock::Acquire(const std::string& folder, std::string& error) {
  // A lock already held is given up first, so after a failed call the object holds nothing.
  Release();
  const std::string path = (std::filesystem::path(folder) / kFileName).string();
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Saved at once, as the calls below can change errno.
    int code = errno;
    if (code == EWOULDBLOCK) {
      std::string holder = HolderOf(fd);
      error = "the data folder " + folder + " is in use by another copy of the game" +
              (holder.empty() ? std::string() : " (process " + holder + ")");
    } else {
      error = "cannot lock " + path + ": " + std::strerror(code);
    }
    ::close(fd);
    return false;
  }
  // Written once the lock is held, so a second copy cannot replace the holder's id. Without the
  // truncation, 99 written over 12345 would leave the digits 45 behind it.
  std::string id = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(id.size())) {
    // The lock holds without the id; only the message to a second copy is poorer.
  }
  fd_ = fd;
  return true;
}

}  // namespace engine::store
