/*
 * Holds one program-wide set of declared keys and a JSON tree of loaded values, where a dotted key
 * such as "a.b" names a member of a nested object. The getters go through Value, which prefers the
 * loaded value to the declared default, and return the caller's fallback when the type does not
 * fit. Defaults are looked up on each read, so keys may be declared before or after loading. A
 * successful load replaces the whole tree, including earlier Set calls.
 */
#include "engine/core/Config.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace engine::Config {

using nlohmann::json;

namespace {
struct State {
  std::vector<Key> keys;
  json values = json::object();
  std::string path;
};
// Built on first use, so keys can be declared even from static initialisers in other source files.
State& S() {
  static State s;
  return s;
}

const json* Walk(const json& root, std::string_view key) {
  const json* at = &root;
  while (!key.empty()) {
    size_t dot = key.find('.');
    std::string part(key.substr(0, dot));
    if (!at->is_object()) return nullptr;
    auto it = at->find(part);
    if (it == at->end()) return nullptr;
    at = &*it;
    if (dot == std::string_view::npos) break;
    key.remove_prefix(dot + 1);
  }
  return at;
}

// Creates missing levels and replaces any non-object in the way: setting "a.b" while "a" is 3
// discards the 3.
json& WalkCreate(json& root, std::string_view key) {
  json* at = &root;
  while (true) {
    size_t dot = key.find('.');
    std::string part(key.substr(0, dot));
    if (!at->is_object()) *at = json::object();
    at = &(*at)[part];
    if (dot == std::string_view::npos) return *at;
    key.remove_prefix(dot + 1);
  }
}

// The loaded value, else the declared default.
json Value(std::string_view key) {
  // A loaded null also wins over the default, so Has is then false and getters return their
  // fallback.
  if (const json* v = Walk(S().values, key)) return *v;
  for (auto& k : S().keys) {
    if (k.name == key) {
      // Parsing without exceptions; text that is not JSON is used as a plain string, so 8080 is a
      // number and info a string.
      json d = json::parse(k.defaultJson, nullptr, false);
      return d.is_discarded() ? json(k.defaultJson) : d;
    }
  }
  return json();
}
}  // namespace

void Declare(std::string name, std::string defaultJson, std::string help, bool secret) {
  for (auto& k : S().keys) {
    // The first declaration of a name wins; later ones are ignored.
    if (k.name == name) return;
  }
  S().keys.push_back(Key{std::move(name), std::move(defaultJson), std::move(help), secret});
}

const std::vector<Key>& Declared() { return S().keys; }

bool LoadText(std::string_view text) {
  json j = json::parse(text.begin(), text.end(), nullptr, false);
  // Checked before assigning, so rejected text leaves the current values untouched.
  if (j.is_discarded() || !j.is_object()) return false;
  S().values = std::move(j);
  return true;
}

bool Load(const std::string& path) {
  S().path = path;
  std::ifstream in(path);
  if (!in) {
    Debug::Log("no configuration file at " + path + "; using the defaults");
    // A missing file is not an error, and its path is still what loadedPath() returns.
    return true;
  }
  std::stringstream ss;
  ss << in.rdbuf();
  if (!LoadText(ss.str())) {
    Debug::LogError("configuration file " + path + " is not a JSON object; using the defaults");
    return false;
  }
  return true;
}

// Declared keys and their defaults survive a reset.
void Reset() {
  S().values = json::object();
  S().path.clear();
}

const std::string& loadedPath() { return S().path; }

std::string GetString(std::string_view key, std::string_view fallback) {
  json v = Value(key);
  if (v.is_string()) return v.get<std::string>();
  if (v.is_number() || v.is_boolean()) return v.dump();
  return std::string(fallback);
}

long long GetInt(std::string_view key, long long fallback) {
  json v = Value(key);
  if (v.is_number_integer()) return v.get<long long>();
  // Drops the fraction towards zero: 2.9 gives 2 and -2.9 gives -2.
  if (v.is_number()) return static_cast<long long>(v.get<double>());
  return fallback;
}

double GetFloat(std::string_view key, double fallback) {
  json v = Value(key);
  return v.is_number() ? v.get<double>() : fallback;
}

bool GetBool(std::string_view key, bool fallback) {
  json v = Value(key);
  return v.is_boolean() ? v.get<bool>() : fallback;
}

std::vector<std::string> GetStrings(std::string_view key) {
  std::vector<std::string> out;
  json v = Value(key);
  if (v.is_array()) {
    for (auto& e : v) {
      if (e.is_string()) out.push_back(e.get<std::string>());
    }
  }
  return out;
}

bool Has(std::string_view key) { return !Value(key).is_null(); }

void Set(std::string_view key, std::string_view value) {
  // Same lenient parsing as for defaults: true is stored as a boolean, and digits need JSON quotes
  // to be stored as a string.
  json v = json::parse(value.begin(), value.end(), nullptr, false);
  WalkCreate(S().values, key) = v.is_discarded() ? json(std::string(value)) : v;
}

std::string Describe() {
  std::ostringstream out;
  for (auto& k : S().keys) {
    json v = Value(k.name);
    // A secret's value is never printed, only a marker. For the others, the replace handler keeps
    // dump from throwing on invalid UTF-8.
    std::string shown = k.secret ? (v.is_string() && !v.get<std::string>().empty() ? "<set>" : "<empty>")
                                 : v.dump(-1, ' ', false, json::error_handler_t::replace);
    out << k.name << " = " << shown << "    # " << k.help << "\n";
  }
  return out.str();
}

std::string DefaultFileText() {
  json root = json::object();
  for (auto& k : S().keys) {
    json d = json::parse(k.defaultJson, nullptr, false);
    // A secret's declared default is left out of the generated text.
    WalkCreate(root, k.name) = k.secret ? json("") : (d.is_discarded() ? json(k.defaultJson) : d);
  }
  return root.dump(2);
}

}  // namespace engine::Config
