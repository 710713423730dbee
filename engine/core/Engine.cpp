/*
 * Drives the frame loop and decides when behaviours wake, start, update and end. An attached
 * behaviour enters behaviours_ and, once its object is active and no build is open, passes through
 * Activate, which queues its Start for RunUpdates. Destroy requests only mark or queue their
 * target; Cleanup, near the end of Step, runs the teardown callbacks and frees the memory. These
 * lists hold raw pointers to components owned by their objects, so a slot has to be cleared before
 * its component is freed.
 */
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Log.h"

namespace engine {

namespace {
Engine* g_current = nullptr;

// Keeps the order of the remaining entries, which is the order behaviours update in.
template <class T>
void EraseNulls(std::vector<T*>& v) {
  v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
}
}  // namespace

// previous_ takes the old g_current before the body replaces it, so engines nest. They must end in
// reverse order of creation, or the destructor would restore a pointer to an engine already gone.
Engine::Engine(EngineOptions options) : options_(std::move(options)), previous_(g_current) {
  g_current = this;
  scenes_.active = Scene{"", -1};
}

Engine::~Engine() {
  // Teardown callbacks reach the engine through Current(), so this one must be current even if
  // another was made since. Objects go before services because their OnDestroy may still use a
  // service.
  g_current = this;
  DestroyAllObjects();
  // Slots are emptied in place, so the indices in serviceIndex_ stay valid and FindService gives
  // null for a service already destroyed.
  for (size_t i = services_.size(); i-- > 0;) services_[i].reset();
  services_.clear();
  routines_.DestroyAll();
  g_current = previous_;
}

Engine& Engine::Current() {
  assert(g_current && "no engine is running");
  return *g_current;
}

Engine* Engine::TryCurrent() { return g_current; }

GameObject* Engine::NewObject(std::string name, Transform* parent) {
  // A child takes its parent's scene, so an object created under a kept one is kept too.
  int scene = parent ? parent->gameObject()->sceneId() : activeSceneId_;
  objects_.push_back(std::unique_ptr<GameObject>(new GameObject(std::move(name), scene)));
  GameObject* obj = objects_.back().get();
  if (parent) obj->transform()->SetParent(parent, false);
  return obj;
}

// Outside a build, a behaviour on an inactive object gets no Awake here; RefreshActive calls
// Activate when the object first becomes active.
void Engine::OnComponentAttached(Component& c) {
  auto* b = dynamic_cast<Behaviour*>(&c);
  if (!b) return;
  behaviours_.push_back(b);
  if (buildDepth_ > 0) {
    pendingAwake_.push_back(b);
  } else if (c.gameObject()->activeInHierarchy()) {
    Activate(*b);
  }
}

// Reached from attaching, EndBuild and RefreshActive, possibly many times for one behaviour;
// awoken_ and enabledCalled_ keep Awake to one call and pair each OnEnable with an OnDisable.
void Engine::Activate(Behaviour& b) {
  if (buildDepth_ > 0 && !b.awoken_) return;  // awoken when the build ends
  if (!b.awoken_) {
    // Set before the call, so an Awake that toggles its own object does not run again.
    b.awoken_ = true;
    b.Awake();
    pendingStart_.push_back(&b);
    // Awake may have switched its object off; OnEnable then waits for the next activation, while
    // Start stays queued.
    if (!b.gameObject()->activeInHierarchy()) return;
  }
  if (b.enabled_ && !b.enabledCalled_) {
    b.enabledCalled_ = true;
    b.OnEnable();
  }
}

void Engine::Deactivate(Behaviour& b) {
  if (b.enabledCalled_) {
    b.enabledCalled_ = false;
    b.OnDisable();
  }
}

// Only the outermost build drains the list: at depth 2 the first call leaves 1 and returns, the
// second reaches 0. An Awake may open another build, which drains and clears this same list, so
// the loop reads the size afresh each time.
void Engine::EndBuild() {
  if (--buildDepth_ > 0) return;
  for (size_t i = 0; i < pendingAwake_.size(); ++i) {
    Behaviour* b = pendingAwake_[i];
    if (b && !b->destroyPending() && b->gameObject()->activeInHierarchy()) Activate(*b);
  }
  pendingAwake_.clear();
}

void Engine::RequestDestroy(GameObject& obj, float delay) {
  if (delay > 0) {
    // Due times use scaled time: a delay of 2.5 asked at time 10 falls due in the first Cleanup at
    // 12.5 or later, and a time scale of 0 holds it back.
    delayed_.push_back({Ref<GameObject>(&obj), time_.time + delay});
    return;
  }
  obj.MarkDestroyPending();
  anyObjectToDestroy_ = true;
}

void Engine::RequestDestroy(Component& c) {
  // Keeps each component in the queue once; a second entry would make Cleanup read a component it
  // had just freed.
  if (c.destroyPending()) return;
  c.MarkDestroyPending();
  componentsToDestroy_.push_back(&c);
}

void Engine::KeepAcrossScenes(GameObject& obj) {
  if (obj.transform()->parent()) {
    Debug::LogWarning("DontDestroyOnLoad only works for root objects: " + obj.name());
    return;
  }
  // The whole subtree is changed because SwitchScene tests each object's own scene id, not its
  // parent's.
  std::vector<Transform*> stack{obj.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->gameObject()->sceneId_ = kKeptSceneId;
    for (Transform* c : t->children()) stack.push_back(c);
  }
}

Engine::HookId Engine::AddHook(Phase phase, std::function<void()> fn, int order) {
  HookId id = nextHook_++;
  if (runningPhase_ == static_cast<int>(phase)) {
    addedWhileRunning_.push_back({id, std::move(fn), order});  // placed once the phase has run
  } else {
    InsertHook(phase, {id, std::move(fn), order});
  }
  return id;
}

void Engine::InsertHook(Phase phase, Hook hook) {
  auto& list = hooks_[static_cast<int>(phase)];
  // upper_bound lands after equal orders: with 0, 10, 100 in the list, a new 10 goes between the
  // old 10 and 100.
  auto at = std::upper_bound(list.begin(), list.end(), hook.order,
                             [](int order, const Hook& h) { return order < h.order; });
  list.insert(at, std::move(hook));
}

// Only empties the function, so a list being run keeps its size and positions. RunHooks erases the
// hole when it next meets it.
void Engine::RemoveHook(HookId id) {
  for (auto& list : hooks_) {
    for (auto& h : list) {
      if (h.id == id) h.fn = nullptr;
    }
  }
  for (auto& h : addedWhileRunning_) {
    if (h.id == id) h.fn = nullptr;
  }
}

void Engine::RunHooks(Phase phase) {
  auto& list = hooks_[static_cast<int>(phase)];
  runningPhase_ = static_cast<int>(phase);
  bool holes = false;
  for (size_t i = 0, n = list.size(); i < n; ++i) {
    if (list[i].fn) {
      list[i].fn();
    } else {
      holes = true;
    }
  }
  // Cleared before the waiting hooks are merged; from here the list may move.
  runningPhase_ = -1;
  if (holes) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Hook& h) { return !h.fn; }), list.end());
  }
  if (!addedWhileRunning_.empty()) {
    std::vector<Hook> added;
    added.swap(addedWhileRunning_);
    for (Hook& h : added) {
      if (h.fn) InsertHook(phase, std::move(h));
    }
  }
}

void Engine::RunUpdates() {
  bool startedAny = false;
  // The size is read on every pass, so a behaviour woken by another's Start can start in this
  // frame too. Inactive or disabled ones stay queued and are tried again next frame.
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Behaviour* b = pendingStart_[i];
    if (!b || b->started_ || b->destroyPending() || !b->isActiveAndEnabled()) continue;
    b->started_ = true;
    pendingStart_[i] = nullptr;
    startedAny = true;
    b->Start();
  }
  if (startedAny) {
    pendingStart_.erase(std::remove_if(pendingStart_.begin(), pendingStart_.end(),
                                       [](Behaviour* b) { return !b || b->started_; }),
                        pendingStart_.end());
  }
  // The count is fixed before the loop; a behaviour attached by an Update has not started yet, so
  // its first Update comes next frame at the earliest.
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->wantsUpdate_ && b->started_ && b->enabled_ && b->gameObject()->activeInHierarchy()) b->Update();
  }
}

void Engine::RunLateUpdates() {
  for (size_t i = 0, n = behaviours_.size(); i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->wantsLateUpdate_ && b->started_ && b->enabled_ && b->gameObject()->activeInHierarchy()) {
      b->LateUpdate();
    }
  }
}

void Engine::Step(float unscaledDelta) {
  time_.frameCount++;
  time_.unscaledDeltaTime = unscaledDelta;
  // With a step of 0.02 and a time scale of 0.5, time advances 0.01 and unscaledTime 0.02.
  time_.deltaTime = unscaledDelta * time_.timeScale;
  time_.unscaledTime += unscaledDelta;
  time_.time += time_.deltaTime;

  RunHooks(Phase::Input);
  RunHooks(Phase::Physics);
  RunUpdates();
  routines_.ResumeReady();
  RunLateUpdates();
  RunHooks(Phase::Late);
  RunHooks(Phase::Render);
  routines_.ResumeEndOfFrame();
  RunHooks(Phase::EndFrame);
  Cleanup();
  SwitchScene();
}

void Engine::RunFrames(int frames) {
  for (int i = 0; i < frames && !quitRequested_; ++i) Step(Time::kFixedStep);
}

static void TearDownBehaviour(Behaviour& b, Engine& e) {
  if (b.gameObject()->activeInHierarchy()) e.Deactivate(b);
  b.StopAllRoutines();
}

void Engine::Cleanup() {
  if (!delayed_.empty()) {
    for (auto& d : delayed_) {
      if (GameObject* o = d.obj.get(); o && time_.time >= d.at) {
        RequestDestroy(*o, 0);
        d.obj.reset();
      }
    }
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(), [](const Delayed& d) { return !d.obj; }),
                   delayed_.end());
  }

  if (!componentsToDestroy_.empty()) {
    // Moved out first, so components that an OnDestroy asks to destroy collect in a fresh queue
    // for the next Cleanup.
    auto list = std::move(componentsToDestroy_);
    componentsToDestroy_.clear();
    for (Component* c : list) {
      if (auto* b = dynamic_cast<Behaviour*>(c)) {
        TearDownBehaviour(*b, *this);
        if (b->awoken_) b->OnDestroy();
        for (auto& slot : behaviours_) slot = slot == b ? nullptr : slot;
        for (auto& slot : pendingStart_) slot = slot == b ? nullptr : slot;
        for (auto& slot : pendingAwake_) slot = slot == b ? nullptr : slot;
      }
    }
    // A second pass, so every OnDestroy above runs while the other queued components still exist.
    for (Component* c : list) {
      auto& comps = c->gameObject()->components_;
      comps.erase(std::remove_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; }), comps.end());
    }
    EraseNulls(behaviours_);
    EraseNulls(pendingStart_);
  }

  if (!anyObjectToDestroy_) return;
  // OnDestroy may ask for more destruction: repeat until nothing new is marked.
  std::vector<GameObject*> doomed;
  std::vector<GameObject*> stack;
  while (anyObjectToDestroy_) {
    anyObjectToDestroy_ = false;
    // Marks where this round's objects begin, so those of earlier rounds do not get OnDestroy
    // again.
    size_t first = doomed.size();
    for (auto& o : objects_) {
      if (!o->destroyPending() || o->tornDown_) continue;
      stack.push_back(o.get());
      while (!stack.empty()) {  // children go with their parent
        GameObject* g = stack.back();
        stack.pop_back();
        if (g->tornDown_) continue;
        g->tornDown_ = true;
        g->MarkDestroyPending();
        doomed.push_back(g);
        for (Transform* c : g->transform()->children()) stack.push_back(c->gameObject());
      }
    }
    // Callbacks wait until the search is over: an OnDestroy that creates an object grows objects_,
    // which would invalidate the loop above.
    for (size_t i = first; i < doomed.size(); ++i) {
      for (auto& c : doomed[i]->components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) {
          TearDownBehaviour(*b, *this);
          if (b->awoken_) b->OnDestroy();
          b->MarkDestroyPending();
        }
      }
    }
  }
  for (auto& slot : behaviours_) {
    if (slot && slot->destroyPending()) slot = nullptr;
  }
  for (auto& slot : pendingStart_) {
    if (slot && slot->destroyPending()) slot = nullptr;
  }
  for (auto& slot : pendingAwake_) {
    if (slot && slot->destroyPending()) slot = nullptr;
  }
  EraseNulls(behaviours_);
  EraseNulls(pendingStart_);
  // Detach doomed roots of a surviving parent, then free.
  for (GameObject* o : doomed) {
    const Transform* p = o->transform()->parent();
    if (p && !p->gameObject()->destroyPending()) o->transform()->DetachFromParent();
  }
  // Links between doomed objects are cut before any is freed, because ~GameObject follows its
  // parent and child pointers and could otherwise touch freed memory.
  for (GameObject* o : doomed) {
    for (Transform* c : o->transform()->children_) c->parent_ = nullptr;
    o->transform()->children_.clear();
    o->transform()->parent_ = nullptr;
  }
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](auto& o) { return o->destroyPending(); }),
                 objects_.end());
}

void Engine::RequestSceneLoad(int buildIndex, std::shared_ptr<AsyncOperation> op) {
  scenes_.pending.push_back({buildIndex, std::move(op)});
}

// Makes at most one switch per call. With a held load of scene 2 ahead of an immediate load of
// scene 3, scene 3 is switched to and scene 2 stays pending.
void Engine::SwitchScene() {
  if (scenes_.pending.empty()) return;
  auto& pending = scenes_.pending;
  // Background loads switch in the order they were asked, and one held back by its activation flag
  // holds the later ones; an immediate load never waits behind it (the held load's owner may have
  // gone with its scene, leaving it held for ever).
  auto next = pending.begin();
  if (next->op && !next->op->allowSceneActivation) {
    next->op->progress = 0.9f;
    next = std::find_if(pending.begin(), pending.end(), [](const SceneRegistry::Pending& p) { return !p.op; });
  }
  if (next == pending.end()) return;
  auto request = *next;
  pending.erase(next);
  const SceneRegistry::Entry* entry = scenes_.Find(request.buildIndex);
  if (!entry) return;

  for (auto& o : objects_) {
    if (o->sceneId_ != kKeptSceneId) o->MarkDestroyPending();
  }
  anyObjectToDestroy_ = true;
  Cleanup();

  // Raised after the old scene is gone and before the build, so new root objects get the new id.
  ++activeSceneId_;
  scenes_.active = Scene{entry->name, entry->buildIndex};
  {
    BuildScope scope;
    if (entry->build) entry->build();
  }
  if (request.op) {
    // Reported once BuildScope has closed, when the new scene's Awake calls have run; its Start
    // calls follow in the next frame.
    request.op->progress = 1.0f;
    request.op->isDone = true;
  }
}

void Engine::Shutdown() {
  if (shutDown_) return;
  // Set first, so an OnApplicationQuit that calls Shutdown returns at once.
  shutDown_ = true;
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->awoken_ && b->isActiveAndEnabled()) b->OnApplicationQuit();
  }
  DestroyAllObjects();
}

void Engine::DestroyAllObjects() {
  // Kept objects are marked as well, unlike in a scene switch.
  for (auto& o : objects_) o->MarkDestroyPending();
  anyObjectToDestroy_ = true;
  Cleanup();
  objects_.clear();
}

void Engine::SendApplicationPause(bool paused) {
  for (size_t i = 0; i < behaviours_.size(); ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->awoken_ && b->isActiveAndEnabled()) b->OnApplicationPause(paused);
  }
}

}  // namespace engine
