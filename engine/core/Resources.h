// Object templates registered by resource path ("Prefab/_Battle/cell") and built on demand.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Math.h"

namespace engine {

class GameObject;
class Transform;

// Builds a fresh object tree at the origin and returns its root. Runs inside a build scope.
using TemplateBuilder = std::function<GameObject*()>;

class GameObjectTemplate {
 public:
  GameObjectTemplate(std::string path, TemplateBuilder build) : path_(std::move(path)), build_(std::move(build)) {}
  const std::string& path() const { return path_; }
  GameObject* Build() const;

 private:
  std::string path_;
  TemplateBuilder build_;
};

class ResourceRegistry {
 public:
  void Register(std::string path, TemplateBuilder build);
  const GameObjectTemplate* Find(std::string_view path) const;

 private:
  std::unordered_map<std::string, std::unique_ptr<GameObjectTemplate>> templates_;
};

namespace Resources {
// The template at this path, or null with a line in the error log.
const GameObjectTemplate* Load(std::string_view path);
// Lets services drop cached data that no object uses.
void UnloadUnusedAssets();
}  // namespace Resources

// Builds the template under `parent` (keeping the template's local placement). Null for a null template.
GameObject* Instantiate(const GameObjectTemplate* original, Transform* parent = nullptr);
// Builds the template at this world position and rotation.
GameObject* Instantiate(const GameObjectTemplate* original, Vector3 position, Quaternion rotation,
                        Transform* parent = nullptr);

}  // namespace engine
