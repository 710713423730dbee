// The JSON-lines driver: one command object per line in, one reply object per line out.
//
//   {"cmd":"frames","n":10}      -> {"ok":true,"frame":10,"time":0.1667}
//   {"cmd":"nope"}               -> {"ok":false,"error":"unknown command: nope"}
//
// Engine modules and games add commands and named queries through the registry below (for example
// "battle.state"), and add fields to the reply of "find" for the components they know.
#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;
class GameObject;

namespace Driver {

// Read access to the fields of a command. A field that is absent (or null) reads as the fallback; a
// field that is there but of the wrong type, or a number out of range, throws BadField, which ends
// the command with an error reply before it acts on anything it read later.
class Request {
 public:
  struct BadField : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
  };
  explicit Request(const void* json) : json_(json) {}
  std::string cmd() const;
  bool Has(std::string_view key) const;
  long long Int(std::string_view key, long long fallback = 0) const;
  double Float(std::string_view key, double fallback = 0) const;
  bool Bool(std::string_view key, bool fallback = false) const;
  std::string String(std::string_view key, std::string_view fallback = "") const;
  // A numeric array ([x, y]) or object ({"x":..,"y":..}) as numbers; empty when absent.
  std::vector<double> Numbers(std::string_view key) const;
  // The field as JSON text ("null" when absent).
  std::string Json(std::string_view key) const;
  const void* raw() const { return json_; }

 private:
  const void* json_;
};

// The reply being built: fields beside "ok". Fail() turns it into an error reply.
class Reply {
 public:
  Reply();
  ~Reply();
  Reply(Reply&&) noexcept;
  Reply& operator=(Reply&&) noexcept;

  void Set(std::string_view key, bool v);
  void Set(std::string_view key, int v);
  void Set(std::string_view key, long long v);
  void Set(std::string_view key, unsigned long long v);
  void Set(std::string_view key, double v);
  void Set(std::string_view key, float v) { Set(key, static_cast<double>(v)); }
  void Set(std::string_view key, std::string_view v);
  void Set(std::string_view key, const char* v) { Set(key, std::string_view(v)); }
  void Set(std::string_view key, const std::string& v) { Set(key, std::string_view(v)); }
  void Set(std::string_view key, const std::vector<int>& v);
  void Set(std::string_view key, const std::vector<double>& v);
  void Set(std::string_view key, const std::vector<std::string>& v);
  void Set(std::string_view key, const Reply& object);
  void Set(std::string_view key, const std::vector<Reply>& objects);
  // A field given as JSON text (parsed; a text that is not JSON is stored as a string).
  void SetJson(std::string_view key, std::string_view jsonText);
  void Fail(std::string_view error);
  bool failed() const;
  std::string Dump() const;
  void* raw();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

using Handler = std::function<void(const Request&, Reply&)>;
using FindExtension = std::function<void(GameObject&, Reply&)>;

// Adds or replaces a command. A named query is a command too ("battle.state").
void RegisterCommand(std::string name, Handler handler, std::string help = "");
inline void RegisterQuery(std::string name, Handler handler, std::string help = "") {
  RegisterCommand(std::move(name), std::move(handler), std::move(help));
}
void AddFindExtension(FindExtension extension);
std::vector<std::string> CommandNames();

// Looks an object up by its path of names from a root, inactive objects included.
GameObject* FindByPath(std::string_view path);

// Runs one command line against the current engine and returns the reply line (without newline).
std::string Execute(std::string_view line);
// Reads commands from stdin until "quit", end of input or the game quitting. Returns the exit code.
int RunStdio(Engine& engine);
bool quitRequested();
// Adds prefs.get and prefs.set (the stored settings).
void RegisterPrefsCommands();

}  // namespace Driver
}  // namespace engine
