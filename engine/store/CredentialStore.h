// CredentialStore: secrets (account tokens, passwords) encrypted at rest with libsodium's secretbox.
//
// The secrets live in their own SQLite file, apart from Prefs, so that clearing the settings never
// drops a login and the file can be private to the user like the key. The 32-byte key lives in a
// file of its own, created with mode 0600; a key file that others can read, that is not a plain
// file or that has the wrong size is refused (nothing is read or written then). Each record binds
// its name into the sealed text, so a record copied under another name does not open. Every Set and
// Remove is durable when it returns. Nothing secret is ever logged.
//
// Used before Open, the store opens in the data folder; with no data folder it keeps secrets in
// memory (under a fresh key) for this run only. After a failed Open every call fails until the next
// Open or Close: secrets never fall back quietly to another place.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

class CredentialStore {
 public:
  static constexpr const char* kFileName = "credentials.db";
  static constexpr const char* kKeyFileName = "credentials.key";

  // Opens the store in `dataDir` (created when missing), creating the key on first use.
  static bool Open(const std::string& dataDir);
  static void Close();
  static bool IsOpen();

  static bool Set(std::string_view name, std::string_view secret);
  // Nothing when the name is unknown or its record cannot be opened with this key.
  static std::optional<std::string> Get(std::string_view name);
  static bool Remove(std::string_view name);
};

}  // namespace engine
