/*
 * Keeps builders by path and runs them to make new object trees. Load() looks in the current
 * engine's registry; Instantiate() builds the tree, then parents and places its root.
 */
#include "engine/core/Resources.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

GameObject* GameObjectTemplate::Build() const {
  BuildScope scope;
  return build_ ? build_() : nullptr;
}

// Registering a path again destroys its earlier template, so pointers that Find() gave for it
// become invalid.
void ResourceRegistry::Register(std::string path, TemplateBuilder build) {
  auto t = std::make_unique<GameObjectTemplate>(path, std::move(build));
  templates_[std::move(path)] = std::move(t);
}

const GameObjectTemplate* ResourceRegistry::Find(std::string_view path) const {
  auto it = templates_.find(std::string(path));
  return it == templates_.end() ? nullptr : it->second.get();
}

namespace Resources {
const GameObjectTemplate* Load(std::string_view path) {
  const auto* t = Engine::Current().resources().Find(path);
  if (!t) Debug::LogError("Resources.Load: no template at '" + std::string(path) + "'");
  return t;
}
void UnloadUnusedAssets() { Debug::Log("unloading unused assets"); }
}  // namespace Resources

GameObject* Instantiate(const GameObjectTemplate* original, Transform* parent) {
  if (!original) return nullptr;
  // Build() opens a scope of its own; this outer one keeps the parenting inside a scope too.
  BuildScope scope;
  GameObject* root = original->Build();
  if (root && parent) root->transform()->SetParent(parent, false);
  return root;
}

GameObject* Instantiate(const GameObjectTemplate* original, Vector3 position, Quaternion rotation,
                        Transform* parent) {
  if (!original) return nullptr;
  BuildScope scope;
  GameObject* root = original->Build();
  if (!root) return nullptr;
  if (parent) root->transform()->SetParent(parent, false);
  // World placement comes after parenting, which keeps local values and would otherwise shift the
  // root by the parent's transform.
  root->transform()->setPosition(position);
  root->transform()->setRotation(rotation);
  return root;
}

}  // namespace engine
