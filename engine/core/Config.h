// The configuration file (config.json): values the game leaves to the installation, such as server
// addresses, the request-signing key and the CA file. Every key has a default declared in code, so a
// missing or partial file still gives a complete configuration. Keys are dotted paths into the JSON
// object ("server.battle_host").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::Config {

struct Key {
  std::string name;
  std::string defaultJson;  // the default as JSON text: "\"https://127.0.0.1:8443\"", "30", "true"
  std::string help;
  bool secret = false;      // never printed
};

// Declares a key with its default. Declaring a key twice keeps the first declaration.
void Declare(std::string name, std::string defaultJson, std::string help, bool secret = false);
const std::vector<Key>& Declared();

// Loads the file; a missing file leaves the defaults, a malformed one is reported and ignored.
// Returns false when the file exists but cannot be used.
bool Load(const std::string& path);
// Replaces the loaded values (tests): a JSON object text.
bool LoadText(std::string_view jsonText);
void Reset();
const std::string& loadedPath();

std::string GetString(std::string_view key, std::string_view fallback = "");
long long GetInt(std::string_view key, long long fallback = 0);
double GetFloat(std::string_view key, double fallback = 0);
bool GetBool(std::string_view key, bool fallback = false);
std::vector<std::string> GetStrings(std::string_view key);
bool Has(std::string_view key);
// Sets a value in memory (tests, command-line overrides): JSON text, or a plain string.
void Set(std::string_view key, std::string_view value);

// The configuration with every declared default filled in, secrets shown as "<set>"/"<empty>".
std::string Describe();
// A config.json with every declared key at its default (secrets empty), for a new installation.
std::string DefaultFileText();

}  // namespace engine::Config
