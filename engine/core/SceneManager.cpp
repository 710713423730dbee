/*
 * Holds the table of scene builders and turns load calls into requests to the current engine. Each
 * load looks its scene up first, by name or by build index; an unknown scene is logged and goes no
 * further, a known one is passed on as its build index, so both forms end in the same
 * RequestSceneLoad call. No scene is built or switched here.
 */
#include "engine/core/SceneManager.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

// An entry that matches is overwritten in its place, so count() grows only when both the name and
// the index are new.
void SceneRegistry::Register(std::string name, int buildIndex, SceneBuilder build) {
  for (auto& e : entries_) {
    if (e.name == name || e.buildIndex == buildIndex) {
      e = Entry{std::move(name), buildIndex, std::move(build)};
      return;
    }
  }
  entries_.push_back(Entry{std::move(name), buildIndex, std::move(build)});
}

// The result points into entries_, so a later Register can leave it dangling or showing another
// scene; use it at once.
const SceneRegistry::Entry* SceneRegistry::Find(std::string_view name) const {
  for (auto& e : entries_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

const SceneRegistry::Entry* SceneRegistry::Find(int buildIndex) const {
  for (auto& e : entries_) {
    if (e.buildIndex == buildIndex) return &e;
  }
  return nullptr;
}

namespace SceneManager {

static const SceneRegistry::Entry* Lookup(std::string_view name) {
  const auto* entry = Engine::Current().scenes().Find(name);
  if (!entry) Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it is not registered");
  return entry;
}

static const SceneRegistry::Entry* Lookup(int index) {
  const auto* entry = Engine::Current().scenes().Find(index);
  if (!entry) Debug::LogError("Scene with build index " + std::to_string(index) + " couldn't be loaded");
  return entry;
}

void LoadScene(std::string_view name) {
  if (const auto* e = Lookup(name)) Engine::Current().RequestSceneLoad(e->buildIndex, nullptr);
}

void LoadScene(int buildIndex) {
  if (const auto* e = Lookup(buildIndex)) Engine::Current().RequestSceneLoad(e->buildIndex, nullptr);
}

// The caller and the queued request share one operation. A null entry was already logged by
// Lookup.
static std::shared_ptr<AsyncOperation> LoadAsync(const SceneRegistry::Entry* e) {
  if (!e) return nullptr;
  auto op = std::make_shared<AsyncOperation>();
  op->buildIndex = e->buildIndex;
  Engine::Current().RequestSceneLoad(e->buildIndex, op);
  return op;
}

std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name) { return LoadAsync(Lookup(name)); }
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) { return LoadAsync(Lookup(buildIndex)); }

Scene GetActiveScene() { return Engine::Current().scenes().active; }
int sceneCountInBuildSettings() { return Engine::Current().scenes().count(); }

}  // namespace SceneManager
}  // namespace engine
