/*
 * Keeps a control's pressed flag and tints its target graphic to match. Pointer, lifecycle and
 * setter calls change their flags first and call UpdateLook last, because it works the colour out
 * afresh from currentState.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine::ui {

void Selectable::setInteractable(bool on) {
  interactable_ = on;
  // Dropping the press keeps a control switched off mid-press from looking pressed when it is
  // switched on again.
  if (!on) pressed_ = false;
  UpdateLook();
}

Selectable::State Selectable::currentState() const {
  if (!IsInteractable()) return State::Disabled;
  return pressed_ ? State::Pressed : State::Normal;
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (!IsInteractable()) return;
  pressed_ = true;
  UpdateLook();
}

void Selectable::OnPointerUp(PointerEventData&) {
  pressed_ = false;
  UpdateLook();
}

void Selectable::Awake() {
  if (!targetGraphic) targetGraphic = GetComponent<Graphic>();
  UpdateLook();
}

void Selectable::OnEnable() { UpdateLook(); }

void Selectable::OnDisable() {
  pressed_ = false;
  UpdateLook();
}

void Selectable::UpdateLook() {
  Graphic* g = targetGraphic.get();
  if (!g) return;
  Color c = colors.normal;
  switch (currentState()) {
    case State::Normal: c = colors.normal; break;
    case State::Pressed: c = colors.pressed; break;
    case State::Disabled: c = colors.disabled; break;
  }
  float m = colors.colorMultiplier;
  // Alpha is multiplied too: at 2, the disabled alpha of 0.5 becomes 1.
  g->setTint({std::min(1.0f, c.r * m), std::min(1.0f, c.g * m), std::min(1.0f, c.b * m), std::min(1.0f, c.a * m)});
}

}  // namespace engine::ui
