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

// The phases of a frame, in the order Step runs them:
//   Input -> Physics -> every behaviour's Update -> routines due -> every behaviour's LateUpdate ->
//   Late -> Render -> end-of-frame routines -> EndFrame -> deferred destruction -> scene switch.
// Behaviours' hooks run in the order the behaviours were attached; an engine hook (AddHook) runs
// within its phase by its HookOrder, lowest first, hooks of the same order in the order they
// were added.
enum class Phase { Input, Physics, Late, Render, EndFrame, Count };

// Where the engine's own hooks stand within their phase; hooks of the game that state no order
// run after them (App).
namespace HookOrder {
inline constexpr int InputEvents = 0;     // Input: the frame's pointer, touch, key and driver events
inline constexpr int SceneAttach = 5;     // Input: objects kept across a scene switch join the new scene
inline constexpr int NetCompletions = 10; // Input: HTTP completions, after the frame's input
inline constexpr int PhysicsStep = 0;     // Physics: the 2D world steps and delivers its contacts
inline constexpr int Tweens = 0;          // Late: tweens advance (their callbacks may play sounds)
inline constexpr int Audio = 10;          // Late: the sound system, after the tweens
inline constexpr int Draw = 0;            // Render: the frame is drawn
inline constexpr int App = 100;           // anything else, in the order it was added
}  // namespace HookOrder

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
  // Runs `fn` in `phase` every frame, at `order` within it (HookOrder); a hook added while its
  // phase runs first runs in the next frame.
  HookId AddHook(Phase phase, std::function<void()> fn, int order = HookOrder::App);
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
  struct Hook;
  void InsertHook(Phase phase, Hook hook);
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
    HookId id = 0;
    std::function<void()> fn;
    int order = HookOrder::App;
  };
  // Each phase's hooks sorted by order; one added while its phase runs (a service made on first use
  // inside a hook) waits in addedWhileRunning_, so the list being run never moves.
  std::deque<Hook> hooks_[static_cast<int>(Phase::Count)];
  HookId nextHook_ = 1;
  int runningPhase_ = -1;                 // the phase whose hooks run now, -1 outside them
  std::vector<Hook> addedWhileRunning_;  // hooks added to that phase meanwhile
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
