// Stored settings in a throw-away folder for the life of the object, so that a benchmark reads and
// writes no player's data.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "engine/store/Prefs.h"

namespace bench {

class ScratchPrefs {
 public:
  ScratchPrefs() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zm-bench-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    engine::Prefs::Open((path_ / "prefs.db").string());
  }
  ~ScratchPrefs() {
    engine::Prefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchPrefs(const ScratchPrefs&) = delete;
  ScratchPrefs& operator=(const ScratchPrefs&) = delete;

 private:
  std::filesystem::path path_;
};

}  // namespace bench
