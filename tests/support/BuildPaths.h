// Paths that differ from one build folder to another: the programs a test starts and the source
// tree. The build writes them into "<test program>.paths" beside the test program, one
// "name=path" a line, and tests read them here at run time, so that no path is compiled into a
// test and the compiler cache serves the tests of every clone.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

namespace zmtest {

// The path under `name`; a missing file or name ends the test program with a message saying which.
inline const std::string& BuildPath(std::string_view name) {
  static const std::map<std::string, std::string, std::less<>> paths = [] {
    std::map<std::string, std::string, std::less<>> read;
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    std::ifstream in(self.string() + ".paths");
    for (std::string line; std::getline(in, line);) {
      const auto eq = line.find('=');
      if (eq != std::string::npos) read.emplace(line.substr(0, eq), line.substr(eq + 1));
    }
    return read;
  }();
  const auto it = paths.find(name);
  if (it == paths.end()) {
    std::fprintf(stderr, "no path \"%.*s\" in this test program's .paths file (written by the build)\n",
                 static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return it->second;
}

}  // namespace zmtest
