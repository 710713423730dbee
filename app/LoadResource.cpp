/*
 * Copies templates by path and recycles light traces through one manager object that is created on
 * demand. The pool belongs to that manager, so a new manager starts with an empty one.
 */
#include "app/LoadResource.h"

#include <algorithm>

#include "app/ParticlesLight.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace Zenmoor::Game::Base {

engine::Ref<LoadResource> LoadResource::instance_;

LoadResource* LoadResource::_instance() {
  if (!instance_) instance_ = engine::GameObject::Create("LoadResourceManager")->AddComponent<LoadResource>();
  return instance_.get();
}

void LoadResource::OnDestroy() {
  // An older manager destroyed late must not unregister its successor.
  if (instance_.get() == this) instance_ = nullptr;
}

engine::GameObject* LoadResource::getPrefab(std::string_view path) {
  const auto* original = engine::Resources::Load(path);
  if (!original) {
    engine::Debug::LogError("no template at " + std::string(path));
    return nullptr;
  }
  return engine::Instantiate(original);
}

// Any value other than top or bottom gets the plain ground path.
std::string LoadResource::BlockGroundPath(groundlLocation location) {
  switch (location) {
    case groundlLocation::top: return "Prefab/_block/blockGroundTop";
    case groundlLocation::bottom: return "Prefab/_block/blockGroundBottom";
    default: return "Prefab/_block/blockGround";
  }
}

engine::GameObject* LoadResource::getLightTrace() {
  // Traces that died with their scene leave the pool.
  auto& pool = _listParticleLightTrace;
  pool.erase(std::remove_if(pool.begin(), pool.end(), [](const auto& r) { return !r; }), pool.end());
  // Each dead trace erased above is replaced by a fresh copy before pooled ones are used again. A
  // fresh copy is not played here, because ParticlesLight plays itself in Start.
  if (static_cast<int>(pool.size()) < kLightTracePool) {
    engine::GameObject* trace = getPrefab("Prefab/lightTrace1");
    if (trace) pool.emplace_back(trace);
    return trace;
  }
  _indexLightTrace += 1;
  if (_indexLightTrace >= static_cast<int>(pool.size()) - 1) _indexLightTrace = 0;
  // Dead entries were erased above, so this reference is live.
  engine::GameObject* trace = pool[static_cast<size_t>(_indexLightTrace)].get();
  if (auto* light = trace->GetComponent<ParticlesLight>()) light->play();
  return trace;
}

}  // namespace Zenmoor::Game::Base
