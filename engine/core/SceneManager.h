// Scenes: builders registered by name and build index. Loading replaces every object that is not
// kept across scenes, at the end of the frame the load was asked in.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Builds a scene's objects; runs inside a build scope, so Awake runs once the whole scene exists.
using SceneBuilder = std::function<void()>;

struct Scene {
  std::string name;
  int buildIndex = -1;
  bool IsValid() const { return buildIndex >= 0; }
};

// A background scene load. Progress stops at 0.9 while activation is held.
class AsyncOperation {
 public:
  float progress = 0;
  bool allowSceneActivation = true;
  bool isDone = false;
  int buildIndex = -1;
};

class SceneRegistry {
 public:
  struct Entry {
    std::string name;
    int buildIndex;
    SceneBuilder build;
  };
  // Replaces an earlier entry of the same name or index.
  void Register(std::string name, int buildIndex, SceneBuilder build);
  const Entry* Find(std::string_view name) const;
  const Entry* Find(int buildIndex) const;
  int count() const { return static_cast<int>(entries_.size()); }

  Scene active;
  struct Pending {
    int buildIndex = -1;
    std::shared_ptr<AsyncOperation> op;
  };
  std::vector<Pending> pending;

 private:
  std::vector<Entry> entries_;
};

namespace SceneManager {
void LoadScene(std::string_view name);
void LoadScene(int buildIndex);
// Null (and an error in the log) for an unknown scene.
std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
Scene GetActiveScene();
int sceneCountInBuildSettings();
}  // namespace SceneManager

}  // namespace engine
