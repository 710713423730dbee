/*
 * Lets an outside program run the game through JSON commands, one object per line in and one reply
 * per line out. Execute parses a line, finds the handler by its "cmd" text, and hands it a Request
 * to read fields from and a Reply to fill; a handler's exceptions become failed replies. RunStdio
 * repeats this over standard input and does not step the engine itself, so frames pass only when a
 * command runs them. The registry of commands and find extensions is shared by all of this, and
 * the built-in commands are added to it on first need.
 */
#include "engine/driver/Driver.h"

#include <climits>
#include <cmath>

#include <cmath>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <typeinfo>
#include <cxxabi.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace engine::Driver {

using nlohmann::json;

namespace {

struct Command {
  Handler handler;
  std::string help;
};

struct Registry {
  std::map<std::string, Command, std::less<>> commands;
  std::vector<FindExtension> findExtensions;
  bool quit = false;
  bool builtinsAdded = false;
};

// Built on first use, so commands can be registered even while other files' static objects are
// still being constructed.
Registry& R() {
  static Registry r;
  return r;
}

// The pointer must be to a json value; Execute passes the address of its parsed request, which
// outlives the handler call.
const json& J(const void* p) { return *static_cast<const json*>(p); }

// Null both for a missing key and for a request that is not an object. A field holding JSON null
// is still returned, and the readers below give their fallback for it.
const json* Field(const void* p, std::string_view key) {
  const json& j = J(p);
  if (!j.is_object()) return nullptr;
  auto it = j.find(key);
  return it == j.end() ? nullptr : &*it;
}

// The demangler allocates its result with malloc, hence the free, which accepts null too. A name
// it cannot decode is returned as it came.
std::string Demangle(const char* name) {
  int status = 0;
  char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
  std::string s = status == 0 && out ? out : name;
  std::free(out);
  return s;
}

json Vec(Vector3 v) { return json::array({v.x, v.y, v.z}); }

void AddBuiltins();

}  // namespace

// --- Request ---

std::string Request::cmd() const { return String("cmd"); }
// True also for a field set to null, which the typed readers treat as missing.
bool Request::Has(std::string_view key) const { return Field(json_, key) != nullptr; }

namespace {
// A field that is there but cannot be what the command reads: the command stops before it acts and
// the reply says which field is wrong.
[[noreturn]] void RefuseField(std::string_view key, std::string_view want) {
  throw Request::BadField("field \"" + std::string(key) + "\" must be " + std::string(want));
}
}  // namespace

// Accepts floats with a whole value, so 3 and 3.0 both read as 3, while 2.5 is refused.
long long Request::Int(std::string_view key, long long fallback) const {
  const json* f = Field(json_, key);
  if (!f || f->is_null()) return fallback;
  if (f->is_number_integer()) {
    // The parser keeps non-negative integers as unsigned, so a value above LLONG_MAX would turn
    // negative in the conversion below.
    if (f->is_number_unsigned() && f->get<unsigned long long>() > static_cast<unsigned long long>(LLONG_MAX)) {
      RefuseField(key, "a whole number in range");
    }
    return f->get<long long>();
  }
  if (f->is_number_float()) {
    const double d = f->get<double>();
    // Whole values only, and only those a 64-bit integer holds (2^63 itself does not).
    if (!std::isfinite(d) || d != std::floor(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0) {
      RefuseField(key, "a whole number in range");
    }
    return static_cast<long long>(d);
  }
  RefuseField(key, "a whole number");
}

double Request::Float(std::string_view key, double fallback) const {
  const json* f = Field(json_, key);
  if (!f || f->is_null()) return fallback;
  if (!f->is_number()) RefuseField(key, "a number");
  const double d = f->get<double>();
  if (!std::isfinite(d)) RefuseField(key, "a finite number");
  return d;
}

bool Request::Bool(std::string_view key, bool fallback) const {
  const json* f = Field(json_, key);
  if (!f || f->is_null()) return fallback;
  if (!f->is_boolean()) RefuseField(key, "true or false");
  return f->get<bool>();
}

std::string Request::String(std::string_view key, std::string_view fallback) const {
  const json* f = Field(json_, key);
  if (!f || f->is_null()) return std::string(fallback);
  if (!f->is_string()) RefuseField(key, "a text");
  return f->get<std::string>();
}

// Missing or null gives an empty list. Object axes come out in the order x, y, z whatever their
// order in the text, and an absent axis leaves no gap: {"x": 1, "z": 3} gives two numbers.
std::vector<double> Request::Numbers(std::string_view key) const {
  std::vector<double> out;
  const json* f = Field(json_, key);
  if (!f || f->is_null()) return out;
  auto take = [&](const json& e) {
    if (!e.is_number() || !std::isfinite(e.get<double>())) RefuseField(key, "numbers");
    out.push_back(e.get<double>());
  };
  if (f->is_array()) {
    for (auto& e : *f) take(e);
  } else if (f->is_object()) {
    for (const char* k : {"x", "y", "z"}) {
      if (auto it = f->find(k); it != f->end()) take(*it);
    }
  } else {
    RefuseField(key, "a list of numbers or an object of x, y, z");
  }
  return out;
}

// The replace handler swaps invalid UTF-8 for a replacement character; the default one would
// throw.
std::string Request::Json(std::string_view key) const {
  const json* f = Field(json_, key);
  return f ? f->dump(-1, ' ', false, json::error_handler_t::replace) : "null";
}

// --- Reply ---

struct Reply::Impl {
  json j = json::object();
  // Empty means success, which is why Fail puts "failed" in place of an empty text.
  std::string error;
};

Reply::Reply() : impl_(std::make_unique<Impl>()) {}
Reply::~Reply() = default;
Reply::Reply(Reply&&) noexcept = default;
Reply& Reply::operator=(Reply&&) noexcept = default;

void Reply::Set(std::string_view k, bool v) { impl_->j[std::string(k)] = v; }
void Reply::Set(std::string_view k, int v) { impl_->j[std::string(k)] = v; }
void Reply::Set(std::string_view k, long long v) { impl_->j[std::string(k)] = v; }
void Reply::Set(std::string_view k, unsigned long long v) { impl_->j[std::string(k)] = v; }
// JSON has no infinity or NaN, so those are written as null.
void Reply::Set(std::string_view k, double v) { impl_->j[std::string(k)] = std::isfinite(v) ? json(v) : json(); }
void Reply::Set(std::string_view k, std::string_view v) { impl_->j[std::string(k)] = std::string(v); }
void Reply::Set(std::string_view k, const std::vector<int>& v) { impl_->j[std::string(k)] = v; }
void Reply::Set(std::string_view k, const std::vector<double>& v) { impl_->j[std::string(k)] = v; }
void Reply::Set(std::string_view k, const std::vector<std::string>& v) { impl_->j[std::string(k)] = v; }
// Copies only the fields; an error set on the inner reply is not carried over.
void Reply::Set(std::string_view k, const Reply& o) { impl_->j[std::string(k)] = o.impl_->j; }
void Reply::Set(std::string_view k, const std::vector<Reply>& list) {
  json a = json::array();
  for (auto& r : list) a.push_back(r.impl_->j);
  impl_->j[std::string(k)] = std::move(a);
}
// Text that does not parse is stored as a plain string instead of failing the command.
void Reply::SetJson(std::string_view k, std::string_view text) {
  json v = json::parse(text.begin(), text.end(), nullptr, false);
  impl_->j[std::string(k)] = v.is_discarded() ? json(std::string(text)) : v;
}
void Reply::Fail(std::string_view error) { impl_->error = error.empty() ? "failed" : std::string(error); }
bool Reply::failed() const { return !impl_->error.empty(); }
void* Reply::raw() { return &impl_->j; }

// A failed reply carries only "ok" and "error"; fields set before the failure are left out. On
// success "ok" is written last, so it overrides a field of that name set by the handler.
std::string Reply::Dump() const {
  json out;
  if (failed()) {
    out = json{{"ok", false}, {"error", impl_->error}};
  } else {
    out = impl_->j;
    out["ok"] = true;
  }
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

// --- registry ---

void RegisterCommand(std::string name, Handler handler, std::string help) {
  // A later registration under the same name replaces the earlier one, built-ins included.
  R().commands[std::move(name)] = Command{std::move(handler), std::move(help)};
}

void AddFindExtension(FindExtension extension) { R().findExtensions.push_back(std::move(extension)); }

// The built-ins are added first so that they are listed even before any command has run. The map
// yields the names in sorted order.
std::vector<std::string> CommandNames() {
  AddBuiltins();
  std::vector<std::string> names;
  for (auto& [name, _] : R().commands) names.push_back(name);
  return names;
}

bool quitRequested() { return R().quit; }

// The first name is matched against objects without a parent, and Transform::Find follows the
// rest. "/UI/Panel" looks for a root "UI", then its child "Panel". Root names may repeat: if one
// root lacks the rest of the path, the search goes on to the next of that name.
GameObject* FindByPath(std::string_view path) {
  Engine* e = Engine::TryCurrent();
  if (!e || path.empty()) return nullptr;
  if (path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view rootName = path.substr(0, slash);
  for (auto& o : e->objects()) {
    if (o->destroyPending() || o->transform()->parent() || o->name() != rootName) continue;
    if (slash == std::string_view::npos) return o.get();
    if (Transform* t = o->transform()->Find(path.substr(slash + 1))) return t->gameObject();
  }
  return nullptr;
}

// Every refusal is itself a reply, so the caller gets one line of JSON for each line sent. The
// engine is checked only after the command is known, so a misspelt name is reported as such even
// with no engine running.
std::string Execute(std::string_view line) {
  AddBuiltins();
  Reply reply;
  json request = json::parse(line.begin(), line.end(), nullptr, false);
  if (request.is_discarded()) {
    reply.Fail("bad JSON");
    return reply.Dump();
  }
  if (!request.is_object() || !request.contains("cmd") || !request["cmd"].is_string()) {
    reply.Fail("a command is an object with a \"cmd\" text");
    return reply.Dump();
  }
  std::string name = request["cmd"].get<std::string>();
  auto it = R().commands.find(name);
  if (it == R().commands.end()) {
    reply.Fail("unknown command: " + name);
    return reply.Dump();
  }
  if (!Engine::TryCurrent()) {
    reply.Fail("no engine is running");
    return reply.Dump();
  }
  try {
    // The Request only borrows the parsed JSON, so a handler must not keep it after returning.
    it->second.handler(Request(&request), reply);
  } catch (const Request::BadField& ex) {
    reply = Reply();
    reply.Fail(ex.what());
  } catch (const std::exception& ex) {
    reply = Reply();
    reply.Fail(std::string("command failed: ") + ex.what());
  } catch (...) {
    reply = Reply();
    reply.Fail("command failed");
  }
  return reply.Dump();
}

int RunStdio(Engine& engine) {
  AddBuiltins();
  // Clears a quit left over from an earlier run, which would otherwise end this one before its
  // first line.
  R().quit = false;
  std::string line;
  // Both quit flags are tested before the read, so after a quit command the loop ends without
  // waiting for another line. The reply to that command has been written by then.
  while (!R().quit && !engine.quitRequested() && std::getline(std::cin, line)) {
    // Blank lines get no reply.
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    // Flushed for each reply, since a program waiting at the other end of a pipe would otherwise
    // not see it.
    std::cout << Execute(line) << '\n' << std::flush;
  }
  return 0;
}

namespace {

// Can stop short of the count when the game asks to quit, so callers report the clock afterwards
// instead of assuming the number of frames.
void RunFrameCount(long long frames) {
  Engine& e = Engine::Current();
  for (long long i = 0; i < frames && !e.quitRequested(); ++i) e.Step(Time::kFixedStep);
}

void TimeFields(Reply& r) {
  const auto& t = Engine::Current().time();
  r.Set("frame", static_cast<unsigned long long>(t.frameCount));
  r.Set("time", t.time);
  r.Set("unscaledTime", t.unscaledTime);
  r.Set("timeScale", static_cast<double>(t.timeScale));
}

// Runs its body once. A name that is already taken is skipped, so a command the game registered
// earlier under a built-in's name is kept.
void AddBuiltins() {
  if (R().builtinsAdded) return;
  R().builtinsAdded = true;
  auto add = [](const char* name, const char* help, Handler h) {
    if (!R().commands.count(name)) RegisterCommand(name, std::move(h), help);
  };
  add("frames", "runs n frames of the fixed step: {n}", [](const Request& q, Reply& r) {
    long long n = q.Int("n", 1);
    if (n < 0 || n > 10'000'000) return r.Fail("n must be between 0 and 10000000");
    RunFrameCount(n);
    TimeFields(r);
  });
  add("seconds", "runs frames until s seconds of unscaled time have passed: {s}", [](const Request& q, Reply& r) {
    // "seconds" is accepted in place of "s". With neither, the -1 fails the range check, so the
    // length must be given.
    double s = q.Float("s", q.Float("seconds", -1));
    if (!(s >= 0) || s > 100'000) return r.Fail("s must be a number of seconds between 0 and 100000");
    // Rounds up to whole frames: 0.51 s is about 30.6 steps and runs 31. The small subtraction
    // keeps a quotient that lands a hair above a whole number from costing an extra frame, and 0 s
    // still runs none.
    RunFrameCount(static_cast<long long>(std::ceil(s / Time::kFixedStep - 1e-9)));
    TimeFields(r);
  });
  add("seed", "fixes the seed of every random draw: {n}", [](const Request& q, Reply& r) {
    if (!q.Has("n") && !q.Has("seed")) return r.Fail("seed needs n");
    // A negative seed wraps to a large unsigned one: -1 becomes 2^64 - 1. The reply shows the seed
    // as Random holds it.
    Random::InitSeed(static_cast<uint64_t>(q.Int("n", q.Int("seed", 0))));
    r.Set("seed", static_cast<unsigned long long>(Random::masterSeed()));
  });
  add("scene", "the active scene", [](const Request&, Reply& r) {
    Scene s = SceneManager::GetActiveScene();
    r.Set("scene", s.name);
    r.Set("index", s.buildIndex);
  });
  add("load", "loads a scene by name and runs the frame that switches to it: {scene}", [](const Request& q, Reply& r) {
    std::string name = q.String("scene", q.String("name"));
    // Checked here so that an unknown name fails in the reply; LoadScene would only log it.
    if (!Engine::Current().scenes().Find(name)) return r.Fail("unknown scene: " + name);
    SceneManager::LoadScene(name);
    // Loads asked for earlier (the start-up scene's, say) switch first, one a frame.
    Engine& e = Engine::Current();
    auto switchable = [&e] {
      for (auto& p : e.scenes().pending) {
        if (!p.op || p.op->allowSceneActivation) return true;
      }
      return false;  // only background loads held back by their owners remain
    };
    // At least one frame runs, then more while a load that may switch is still pending. The limit
    // of 16 ends the command even if each new scene asks for another load.
    for (int i = 0; i < 16 && !e.quitRequested(); ++i) {
      RunFrameCount(1);
      if (!switchable()) break;
    }
    r.Set("scene", SceneManager::GetActiveScene().name);
  });
  add("find", "an object by its path: {path}", [](const Request& q, Reply& r) {
    std::string path = q.String("path");
    GameObject* o = FindByPath(path);
    if (!o) return r.Fail("no object at " + path);
    r.Set("name", o->name());
    r.Set("path", o->path());
    r.Set("active", o->activeInHierarchy());
    r.Set("activeSelf", o->activeSelf());
    r.Set("tag", o->tag());
    r.Set("layer", o->layer());
    // Written through raw() because no Set overload takes a json value such as Vec returns.
    static_cast<json*>(r.raw())->operator[]("position") = Vec(o->transform()->position());
    static_cast<json*>(r.raw())->operator[]("localPosition") = Vec(o->transform()->localPosition());
    static_cast<json*>(r.raw())->operator[]("localScale") = Vec(o->transform()->localScale());
    std::vector<std::string> comps;
    for (auto& c : o->components()) {
      const auto& component = *c;
      std::string n = Demangle(typeid(component).name());
      // Drops the namespaces, so a class a::b::C is listed as C.
      if (auto pos = n.rfind("::"); pos != std::string::npos) n = n.substr(pos + 2);
      comps.push_back(n);
    }
    r.Set("components", comps);
    std::vector<std::string> children;
    for (Transform* c : o->transform()->children()) children.push_back(c->gameObject()->name());
    r.Set("children", children);
    // Run last, so an extension can add fields or overwrite the ones set above.
    for (auto& ext : R().findExtensions) ext(*o, r);
  });
  add("log", "log lines after a sequence number: {since}", [](const Request& q, Reply& r) {
    // A negative number is raised to 0 first; cast directly, it would become a huge sequence
    // number.
    auto lines = LogRing::Since(static_cast<uint64_t>(std::max<long long>(0, q.Int("since", 0))));
    json a = json::array();
    for (auto& l : lines) a.push_back(json{{"seq", l.seq}, {"level", l.level}, {"text", l.text}});
    (*static_cast<json*>(r.raw()))["lines"] = std::move(a);
    r.Set("last", static_cast<unsigned long long>(LogRing::LastSeq()));
  });
  add("quit", "ends the game", [](const Request&, Reply& r) {
    // The flag ends RunStdio, and Application::Quit asks the engine itself to stop.
    R().quit = true;
    Application::Quit();
    r.Set("quit", true);
  });
  add("help", "the commands", [](const Request&, Reply& r) {
    // A nested Reply serves as a plain object that maps each name to its help text.
    Reply list;
    for (auto& [name, c] : R().commands) list.Set(name, c.help);
    r.Set("commands", list);
  });
}

}  // namespace
}  // namespace engine::Driver
