/*
 * Checks that a scene name is known before switching to it, and creates on demand one object that
 * survives scene loads to carry the component.
 */
#include "app/Sences.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"

namespace Zenmoor::Base {

engine::Ref<Sences> Sences::_instance;

bool Sences::LoadScene(std::string_view senceName) {
  if (!engine::Engine::Current().scenes().Find(senceName)) {
    engine::Debug::LogError("Sences.LoadScene: no scene named \"" + std::string(senceName) +
                            "\"; staying in the current scene");
    return false;
  }
  engine::SceneManager::LoadScene(senceName);
  return true;
}

bool Sences::LoadWinner() { return LoadScene(SceneNames::BigWinner); }

bool Sences::LoadGuide() { return LoadScene(SceneNames::Guide); }

void Sences::CleanResources() { engine::Resources::UnloadUnusedAssets(); }

Sences* Sences::Instance() {
  // An instance already waiting for destruction counts as gone, so callers don't receive an object
  // about to vanish.
  if (Sences* existing = _instance.get(); existing && !existing->destroyPending()) return existing;
  auto* obj = engine::GameObject::Create("SenceManager");
  engine::DontDestroyOnLoad(obj);
  auto* sences = obj->AddComponent<Sences>();
  _instance = sences;
  return sences;
}

void Sences::OnDestroy() {
  // The comparison keeps an old instance, destroyed after its replacement was made, from clearing
  // the new reference.
  if (_instance.get() == this) _instance.reset();
}

}  // namespace Zenmoor::Base
