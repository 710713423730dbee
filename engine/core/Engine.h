// Engine: the world of objects, the clock, the routines, the scenes and the templates, and the
// frame loop that drives them. One engine is current at a time (the game's, or a test's).
//
// One frame, in order:
//   1. clock     deltaTime from the frame step and the time scale
//   2. Input     hooks: window events or the driver's injected input, network completions
//   3. Physics   hooks: 2D physics step, trigger events
//   4. updates   pending Start calls, then every enabled behaviour's Update
//   5. routines  waits that are due resume
//   6. Late      every LateUpdate, then hooks: tweens, timers
//   7. Render    hooks: drawing
//   8. end       routines waiting for the end of the frame
//   9. cleanup   deferred and due delayed destruction
//  10. scene     a requested scene switch
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneManager.h"
#include "engine/core/Time.h"

namespace engine {

enum class Phase { Input, Physics, Late, Render, EndFrame, Count };

struct EngineOptions {
  bool headless = true;
  std::string dataDir;  // empty: no data folder
  std::string version = "0.1.0";
  std::string productName = "Zenmoor";
};

// A per-engine service (physics world, tween manager, audio...): created on first use, destroyed
// with the engine in reverse order of creation.
class Service {
 public:
  virtual ~Service() = default;
};

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static Engine* TryCurrent();

  const EngineOptions& options() const { return options_; }
  const TimeState& time() const { return time_; }
  TimeState& mutableTime() { return time_; }
  RoutineScheduler& routines() { return routines_; }
  SceneRegistry& scenes() { return scenes_; }
  ResourceRegistry& resources() { return resources_; }
  int targetFrameRate = 60;
  Vector3 gravity{0, -9.81f, 0};  // Physics::gravity: a setting only, there is no 3D physics

  // Runs one frame of `unscaledDelta` seconds.
  void Step(float unscaledDelta);
  // Runs frames of the fixed step; stops early when the game quits.
  void RunFrames(int frames);
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }
  // Tells every behaviour that the app is quitting (once), then destroys every object.
  void Shutdown();
  void SendApplicationPause(bool paused);

  using HookId = int;
  HookId AddHook(Phase phase, std::function<void()> fn);
  void RemoveHook(HookId id);

  template <class T>
  T& GetService() {
    auto key = std::type_index(typeid(T));
    auto it = serviceIndex_.find(key);
    if (it != serviceIndex_.end()) return static_cast<T&>(*services_[it->second]);
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    serviceIndex_[key] = services_.size();
    services_.push_back(std::move(owned));
    return ref;
  }
  template <class T>
  T* FindService() {
    auto it = serviceIndex_.find(std::type_index(typeid(T)));
    return it == serviceIndex_.end() ? nullptr : static_cast<T*>(services_[it->second].get());
  }

  // The world: every object in creation order.
  const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
  size_t objectCount() const { return objects_.size(); }
  int activeSceneId() const { return activeSceneId_; }
  static constexpr int kKeptSceneId = -1;

  // Internal: used by GameObject, Destroy, scenes and templates.
  GameObject* NewObject(std::string name, Transform* parent);
  void OnComponentAttached(Component& c);
  void Activate(Behaviour& b);
  void Deactivate(Behaviour& b);
  void RequestDestroy(GameObject& obj, float delay);
  void RequestDestroy(Component& c);
  void KeepAcrossScenes(GameObject& obj);
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();
  void RequestSceneLoad(int buildIndex, std::shared_ptr<AsyncOperation> op);

 private:
  void RunUpdates();
  void RunLateUpdates();
  void RunHooks(Phase phase);
  void Cleanup();
  void DestroyAllObjects();
  void SwitchScene();

  EngineOptions options_;
  TimeState time_;
  RoutineScheduler routines_;
  SceneRegistry scenes_;
  ResourceRegistry resources_;
  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<Behaviour*> behaviours_;  // null holes until the next cleanup
  std::vector<Behaviour*> pendingStart_;
  std::vector<Behaviour*> pendingAwake_;
  struct Delayed {
    Ref<GameObject> obj;
    double at;
  };
  std::vector<Delayed> delayed_;
  std::vector<Component*> componentsToDestroy_;
  bool anyObjectToDestroy_ = false;
  int buildDepth_ = 0;
  int activeSceneId_ = 1;
  bool quitRequested_ = false;
  bool shutDown_ = false;
  struct Hook {
    HookId id;
    std::function<void()> fn;
  };
  // A deque, so that a hook added while its phase runs (a service made on first use inside a
  // hook) does not move the hook that is running.
  std::deque<Hook> hooks_[static_cast<int>(Phase::Count)];
  HookId nextHook_ = 1;
  std::vector<std::unique_ptr<Service>> services_;
  std::map<std::type_index, size_t> serviceIndex_;
  Engine* previous_ = nullptr;
};

// Keeps Awake until the whole object tree under construction is built.
class BuildScope {
 public:
  BuildScope() { Engine::Current().BeginBuild(); }
  ~BuildScope() { Engine::Current().EndBuild(); }
  BuildScope(const BuildScope&) = delete;
  BuildScope& operator=(const BuildScope&) = delete;
};

}  // namespace engine
