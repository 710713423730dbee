/*
 * Switches a behaviour on and off, telling the engine only once the behaviour is awoken and its
 * object is active.
 */
#include "engine/core/Behaviour.h"

#include "engine/core/Engine.h"

namespace engine {

Behaviour::~Behaviour() {
  if (!routines_.empty() && Engine::TryCurrent()) StopAllRoutines();
}

bool Behaviour::isActiveAndEnabled() const { return enabled_ && gameObject() && gameObject()->activeInHierarchy(); }

void Behaviour::setEnabled(bool on) {
  if (enabled_ == on) return;
  // Set before the engine is called, so isActiveAndEnabled() already gives the new state there.
  enabled_ = on;
  if (Transform* t = transform()) t->MarkStructureChanged();
  if (!gameObject() || !gameObject()->activeInHierarchy() || !awoken_) return;
  auto& e = Engine::Current();
  if (on) {
    e.Activate(*this);
  } else {
    e.Deactivate(*this);
  }
}

}  // namespace engine
