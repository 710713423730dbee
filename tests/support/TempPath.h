// Paths in the temporary folder for a test's own files. Each name starts with the process id, so two
// runs of one test at the same time (the debug and the optimised suites side by side) never share a
// file.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace testsupport {

inline std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("zm-" + std::to_string(::getpid()) + "-" + name);
}

// `prefix`, the running test's name and `extension`, as a TempPath.
inline std::filesystem::path TestTempPath(const std::string& prefix, const std::string& extension) {
  return TempPath(prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name() + extension);
}

}  // namespace testsupport
