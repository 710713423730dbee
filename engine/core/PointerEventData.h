// What a pointer handler learns of the press, release or click that reached it.
#pragma once

#include "engine/core/Math.h"

namespace engine {

class GameObject;

struct PointerEventData {
  int pointerId = -1;             // -1 the mouse's left button, else a touch id
  Vector2 position;               // screen pixels, origin bottom left
  Vector2 pressPosition;          // where the press began
  Vector2 delta;                  // movement since the last event
  int clickCount = 0;
  bool dragging = false;
  GameObject* pointerPress = nullptr;  // the object that took the press
  bool used = false;
};

}  // namespace engine
