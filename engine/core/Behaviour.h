// Behaviour: a component with the engine's hooks. Hooks run in this order for one behaviour:
//   Awake (once, when its object is first active) -> OnEnable -> Start (once, before its first Update)
//   -> Update / LateUpdate every frame while enabled and active -> OnDisable -> OnDestroy.
// Deactivating the object disables the behaviour and ends its routines; re-activating does not restart them.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/PointerEventData.h"
#include "engine/core/Routine.h"

namespace engine {

class Collider2D;

class Behaviour : public Component {
 public:
  ~Behaviour() override;

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  // Enabled and on an object active in the hierarchy.
  bool isActiveAndEnabled() const;

  // Runs the routine's first step now; later steps resume after the frame's updates.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
  virtual void OnPointerDown(PointerEventData& /*data*/) {}
  virtual void OnPointerUp(PointerEventData& /*data*/) {}
  virtual void OnPointerClick(PointerEventData& /*data*/) {}
  virtual void OnBeginDrag(PointerEventData& /*data*/) {}
  virtual void OnDrag(PointerEventData& /*data*/) {}
  virtual void OnEndDrag(PointerEventData& /*data*/) {}
  // Which of the pointer hooks above this behaviour handles (so raycasters skip the others).
  virtual bool HandlesPointer() const { return false; }

 private:
  friend class GameObject;
  friend class Engine;
  friend class RoutineScheduler;
  friend struct detail::RoutinePromise;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable yet
  bool wantsUpdate_ = false;
  bool wantsLateUpdate_ = false;
  std::vector<detail::RoutinePromise*> routines_;
};

}  // namespace engine
