// The seed corpus of a fuzz target, found in the source tree that holds the test program's build
// folder, for replaying every seed (and every input a fuzzer run added) as an ordinary test.
#pragma once

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace fuzztest {

// The corpus folder (relative to the source tree, "tests/server/corpus"), empty when not found.
inline std::filesystem::path CorpusFolder(const std::string& relative) {
  std::error_code ec;
  auto dir = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
  for (; !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (std::filesystem::is_directory(dir / relative)) return dir / relative;
  }
  return {};
}

// Runs `check` on every file of the folder in name order and returns how many there were. The
// name goes to stderr first: a check that fails aborts the program, and the log then names the seed.
inline int ReplayCorpus(const std::filesystem::path& folder, const std::function<void(std::string_view)>& check) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::fprintf(stderr, "corpus: %s\n", file.filename().c_str());
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    check(text);
  }
  return static_cast<int>(files.size());
}

}  // namespace fuzztest
