// Button: runs its onClick listeners when a press that began on it is released on it, while it
// is interactable.
#pragma once

#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class Button : public Selectable {
 public:
  UIEvent<> onClick;
  void OnPointerClick(PointerEventData& data) override;
};

}  // namespace engine::ui
