/*
 * Makes folders and files private to their owner, finds unused file names and replaces a file's
 * contents in one step. MakePrivateFolder and MakePrivateFile both open the path first and then
 * pass the descriptor to Narrow, so the object that is checked is the one whose mode changes.
 * Failures return false with a reason in `error`, built from errno right after the call that
 * failed.
 */
#include "engine/store/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace engine::store {

namespace {

std::string Errno() { return std::strerror(errno); }

bool Narrow(int fd, mode_t mode, std::string& error) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = Errno();
    return false;
  }
  if (st.st_uid != ::geteuid()) return true;  // not ours to change; the owner decides
  // The mask drops the file type but keeps the set-id and sticky bits, so 0644 becomes 0600, while
  // a file already at 0600 needs no call.
  if ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0) {
    error = "cannot set its mode: " + Errno();
    return false;
  }
  return true;
}

// A rename is durable only once the folder holding the name is synced. A bare file name has an
// empty parent path, which stands for the current folder.
bool SyncFolder(const std::string& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

bool MakePrivateFolder(const std::string& path, std::string& error) {
  namespace fs = std::filesystem;
  fs::path target(path);
  fs::path partial;
  // For "a/b/c" this makes "a", "a/b" and "a/b/c" in turn; of the folders already there, only the
  // last is narrowed below.
  for (const auto& part : target) {
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
      // Some systems answer other than EEXIST for a folder that is there ("/" in a browser's file
      // system): what counts is whether the folder exists.
      const int mkdirError = errno;
      struct stat st {};
      if (::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
      // stat may have overwritten errno, and the message must give mkdir's reason.
      errno = mkdirError;
      error = "cannot create " + partial.string() + ": " + Errno();
      return false;
    }
  }
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    error = path + " is not a usable folder: " + Errno();
    return false;
  }
  bool ok = Narrow(fd, 0700, error);
  ::close(fd);
  return ok;
}

bool MakePrivateFile(const std::string& path, std::string& error) {
  // Without O_TRUNC existing contents survive; O_NOFOLLOW refuses a symbolic link as the last part
  // of the path.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = Errno();
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) error = "not a plain file";
  ok = ok && Narrow(fd, 0600, error);
  ::close(fd);
  return ok;
}

std::string FirstFreeName(const std::string& path, const std::string& tag) {
  for (unsigned n = 1;; ++n) {
    std::string candidate = path + tag + std::to_string(n);
    struct stat st {};
    // lstat does not follow links, so a link to nowhere still counts as a taken name.
    if (::lstat(candidate.c_str(), &st) != 0 && errno == ENOENT) return candidate;
  }
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string& error) {
  std::string temp = path + ".new";
  ::unlink(temp.c_str());  // a leftover of a run killed while writing
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + temp + ": " + Errno();
    return false;
  }
  const char* bytes = static_cast<const char*>(data);
  size_t done = 0;
  // write may take fewer bytes than asked: after 4 of 10, the next round starts at byte 4.
  while (done < size) {
    ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // Synced before the rename, so that the final name never points to data still missing from the
  // disk.
  bool ok = done == size && ::fsync(fd) == 0;
  if (!ok) error = "cannot write " + temp + ": " + Errno();
  ::close(fd);
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
    error = "cannot rename " + temp + " to " + path + ": " + Errno();
    ok = false;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(std::filesystem::path(path).parent_path().string());
  return true;
}

}  // namespace engine::store
