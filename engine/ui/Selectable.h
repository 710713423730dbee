// Selectable: the base of the controls a person presses (Button, Slider, InputField, Dropdown).
// It shows its state by tinting its target graphic: normal, pressed, or disabled when not
// interactable. A control that is not interactable still covers what lies under it.
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

struct ColorBlock {
  Color normal = Color::white();
  Color pressed{0.78f, 0.78f, 0.78f, 1};
  Color disabled{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1;
};

class Selectable : public Behaviour, public SelectReceiver {
 public:
  enum class State { Normal, Pressed, Disabled };

  ColorBlock colors;
  Ref<Graphic> targetGraphic;  // the graphic on the same object when left empty

  bool interactable() const { return interactable_; }
  void setInteractable(bool on);
  bool IsInteractable() const { return interactable_ && isActiveAndEnabled(); }
  State currentState() const;
  bool isPressed() const { return pressed_; }

  bool HandlesPointer() const override { return true; }
  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  void UpdateLook();

 private:
  bool interactable_ = true;
  bool pressed_ = false;
};

}  // namespace engine::ui
