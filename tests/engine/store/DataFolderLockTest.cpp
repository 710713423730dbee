/*
 * Checks that a data folder's lock has one holder at a time, both inside one process and between
 * processes, and that a refused Acquire returns false with an error text telling why.
 */
#include "engine/store/DataFolderLock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/engine/store/TempFolder.h"

namespace {

using engine::store::DataFolderLock;
using storetest::TempFolder;

TEST(DataFolderLock, OneHolderAtATimeAndTheOthersAreToldWho) {
  TempFolder folder;
  DataFolderLock first, second;
  std::string error;
  ASSERT_TRUE(first.Acquire(folder.path().string(), error)) << error;
  EXPECT_FALSE(second.Acquire(folder.path().string(), error));
  EXPECT_NE(error.find("in use by another copy of the game (process " + std::to_string(getpid()) + ")"),
            std::string::npos)
      << error;
  EXPECT_FALSE(second.held());

  // Another process is refused too, and gets the lock once the holder is gone.
  pid_t child = fork();
  if (child == 0) {
    DataFolderLock lock;
    std::string e;
    // The exit status carries the result: 1 if the child got the lock, 0 if it was refused. _exit
    // skips destructors and exit handlers, so the child's copy of the TempFolder doesn't delete
    // the folder the parent still uses.
    _exit(lock.Acquire(folder.path().string(), e) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a second process took the lock";

  first.Release();
  EXPECT_TRUE(second.Acquire(folder.path().string(), error)) << error;
}

TEST(DataFolderLock, AFolderThatCannotHoldTheLockIsReported) {
  TempFolder folder;
  DataFolderLock lock;
  std::string error;
  EXPECT_FALSE(lock.Acquire(folder.file("missing/deeper"), error));
  EXPECT_NE(error.find("cannot open"), std::string::npos) << error;
}

}  // namespace
