// EventSystem: routes the pointer and typed text to UI controls.
//
// A press goes to the top-most graphic under the pointer that takes presses (raycastTarget), in
// drawing order; the object that handles it is that graphic's object or the nearest one above it
// with a pointer handler (a button, a slider, a list). A disabled control still covers what is under
// it; it only does not act. A press that lands on no UI graphic is not taken, and the scene's own
// raycaster may use it (see currentPressTaken). A drag that starts on a control inside a list goes to
// the list and cancels the control's click. Typed text and editing keys go to the selected control.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/PointerEventData.h"

namespace engine {
class GameObject;
}

namespace engine::ui {

class Graphic;

// One frame of the pointer (mouse or first touch), in screen pixels with the origin bottom-left.
struct PointerSample {
  Vector2 position;
  bool down = false;  // pressed this frame
  bool held = false;  // pressed now
  bool up = false;    // released this frame
  Vector2 wheel;      // wheel notches this frame (y > 0: away from the user)
};

enum class UIKey { Backspace, Delete, Left, Right, Home, End, Return, Tab };

// Behaviours that take drags (lists, sliders) derive from this too.
class DragReceiver {
 public:
  virtual ~DragReceiver() = default;
};
class ScrollReceiver {
 public:
  virtual ~ScrollReceiver() = default;
  virtual void OnScroll(PointerEventData& data, Vector2 wheel) = 0;
};
// The selected control gets typed text and editing keys.
class TextReceiver {
 public:
  virtual ~TextReceiver() = default;
  virtual void OnTextInput(std::string_view utf8) = 0;
  // Text being composed by an input method, not yet committed ("" when composition ends).
  virtual void OnTextEditing(std::string_view /*utf8*/, int /*cursor*/) {}
  virtual void OnKey(UIKey key) = 0;
};
class SelectReceiver {
 public:
  virtual ~SelectReceiver() = default;
  virtual void OnSelect() {}
  virtual void OnDeselect() {}
};

// Takes the pointer from the input system before the scene's raycasters see it, and the frame's
// typed text and editing keys for the selected control.
class EventSystem final : public Service {
 public:
  EventSystem();
  ~EventSystem() override;
  static EventSystem& Get() { return Engine::Current().GetService<EventSystem>(); }

  float dragThreshold = 10;  // pixels the pointer moves before a press becomes a drag

  // UI graphics under the point that take presses, top-most first.
  std::vector<Graphic*> RaycastAll(Vector2 screenPoint);
  Graphic* RaycastTop(Vector2 screenPoint);
  // The object that would handle a press at the point (null when none).
  GameObject* HandlerAt(Vector2 screenPoint);

  // Feeds one frame of the pointer. Returns whether the UI has the press (the current press began
  // on a UI graphic).
  bool ProcessPointer(const PointerSample& sample);
  // The press now held, or released this frame, began on the UI: the scene must ignore it.
  bool currentPressTaken() const { return pressTaken_; }
  // The pointer is over a UI graphic that takes presses.
  bool IsPointerOverGameObject() const { return overUI_; }

  GameObject* currentSelectedGameObject() const { return selected_.get(); }
  void SetSelectedGameObject(GameObject* obj);

  void SubmitText(std::string_view utf8);
  void SubmitTextEditing(std::string_view utf8, int cursor);
  void SubmitKey(UIKey key);

  // A press and release at the centre of `target`, through the same routing as a person's click.
  // Fails (with the reason) when the target is hidden, covered by another control or not
  // interactable; the press still goes wherever a person's would.
  struct ClickResult {
    bool clicked = false;
    std::string error;
    GameObject* hit = nullptr;  // what took the press
  };
  ClickResult Click(GameObject* target);

 private:
  void Dispatch(GameObject* obj, void (*fn)(Behaviour&, PointerEventData&));
  void ReadTypedInput();
  int frameListener_ = 0;
  std::string lastComposition_;
  void ClearPress();
  Ref<GameObject> press_;
  Ref<GameObject> drag_;
  Ref<GameObject> selected_;
  PointerEventData data_;
  bool pressing_ = false;
  bool eligibleForClick_ = false;
  bool pressTaken_ = false;
  bool overUI_ = false;
  Vector2 lastPosition_;
};

}  // namespace engine::ui
