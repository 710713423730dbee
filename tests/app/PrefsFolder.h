// A fresh stored-settings file per test, removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/store/Prefs.h"

namespace apptest {

class PrefsFolder {
 public:
  PrefsFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zm-app-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer it is given, hence the writable string, and creates
    // the folder under that unique name.
    path_ = mkdtemp(pattern.data());
    opened_ = engine::Prefs::Open((path_ / "prefs.db").string());
  }
  ~PrefsFolder() {
    // The store is closed before its file is deleted. The error_code overload keeps a failed
    // removal from throwing out of the destructor.
    engine::Prefs::Close();
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  PrefsFolder(const PrefsFolder&) = delete;
  PrefsFolder& operator=(const PrefsFolder&) = delete;
  bool opened() const { return opened_; }

 private:
  std::filesystem::path path_;
  bool opened_ = false;
};

}  // namespace apptest
