// Input: the pointer (mouse or first touch), touches, the mouse wheel and keys, read once at the
// start of each frame (Input phase) from the window's events or from injected ones (driver, tests),
// which queue and apply in order exactly as window events do.
//
// Within a frame, after the state is read:
//   1. the pointer claimer (the UI's EventSystem) sees the pointer and says whether the UI has the
//      current press;
//   2. presses the UI did not take go to the scene: the 2D physics raycaster of each camera that has
//      one (Physics2DRaycaster) finds the nearest collider under the pointer, and the nearest object
//      from it upwards with an enabled pointer handler gets OnPointerDown; the release gives it
//      OnPointerUp, and OnPointerClick when released over the same object;
//   3. frame listeners run (typed text, keys for the selected control).
// Screen positions are logical screen pixels, origin bottom-left.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/PointerEventData.h"
#include "engine/input/KeyCode.h"

union SDL_Event;

namespace engine {

class Physics2DRaycaster;

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  Vector2 deltaPosition;  // since the last frame
  float deltaTime = 0;    // seconds since the touch last changed
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

// The pointer as the UI sees it in one frame.
struct PointerFrame {
  Vector2 position;
  bool down = false;  // pressed this frame
  bool held = false;  // pressed now
  bool up = false;    // released this frame
  Vector2 wheel;      // wheel notches this frame, y > 0 away from the user
  int pointerId = -1; // -1 the mouse, else the first touch's finger
};

class InputSystem : public Service {
 public:
  InputSystem();
  ~InputSystem() override;
  static InputSystem& Get() { return Engine::Current().GetService<InputSystem>(); }

  // --- injection (applied at the start of the next frame) ---
  void InjectMouseDown(Vector2 screen, int button = 0);
  void InjectMouseMove(Vector2 screen);
  void InjectMouseUp(Vector2 screen, int button = 0);
  // Began, Moved, Ended or Canceled; a Began for a finger already down is taken as Moved.
  void InjectTouch(int fingerId, TouchPhase phase, Vector2 screen);
  void InjectWheel(Vector2 notches);
  void InjectKey(KeyCode key, bool down);
  void InjectText(std::string utf8);
  // An SDL event from the window (the window loop pumps them): mouse, touch, wheel, keys, text, quit.
  void HandleSdlEvent(const SDL_Event& event);

  // --- the UI's share ---
  using PointerClaimer = std::function<bool(const PointerFrame&)>;
  // One claimer (the UI's); null removes it.
  void SetPointerClaimer(PointerClaimer claimer);
  int AddFrameListener(std::function<void()> listener);
  void RemoveFrameListener(int id);
  // The current press (held, or released this frame) was taken by the UI.
  bool pressClaimed() const { return pressClaimed_; }
  PointerFrame pointerFrame() const;

  // --- state of this frame ---
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vector2 mousePosition() const { return mousePosition_; }
  Vector2 lastMousePosition() const { return lastMousePosition_; }  // at the end of the last frame
  Vector2 mouseScrollDelta() const { return wheel_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  // Out of range gives a default touch.
  Touch GetTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }
  bool GetKeyDown(KeyCode key) const;
  bool GetKey(KeyCode key) const;
  bool GetKeyUp(KeyCode key) const;
  // Pressed this frame, or repeating while held as the keyboard repeats it (for editing text).
  bool GetKeyRepeat(KeyCode key) const;
  bool anyKeyDown() const;
  // Text typed this frame (UTF-8) and the text an input method is composing.
  const std::string& inputString() const { return text_; }
  const std::string& compositionString() const { return composition_; }
  int compositionCursor() const { return compositionCursor_; }

  // Mouse or first touch.
  bool pointerDown() const;
  bool pointerHeld() const;
  bool pointerUp() const;
  Vector2 pointerPosition() const;

  // --- the scene's pointer events ---
  // The object that took the press now held, and the last one clicked (null when gone).
  GameObject* scenePress() const { return scenePress_.get(); }
  GameObject* lastSceneClick() const { return lastClick_.get(); }
  // Clicks delivered to scene objects so far.
  uint64_t sceneClickCount() const { return sceneClicks_; }
  // The object a press at this point would reach (the raycasters' choice), or null.
  GameObject* SceneHandlerAt(Vector2 screen) const;

  // Internal (Physics2DRaycaster).
  void AddRaycaster(Physics2DRaycaster* r);
  void RemoveRaycaster(Physics2DRaycaster* r);

 private:
  struct Event {
    enum class Type { MouseDown, MouseUp, MouseMove, Touch, Wheel, KeyDown, KeyRepeat, KeyUp, Text, Editing } type;
    Vector2 position;
    int button = 0;
    int finger = 0;
    TouchPhase phase = TouchPhase::Began;
    KeyCode key = KeyCode::None;
    std::string text;
    int cursor = 0;
  };
  void OnInputPhase();
  void BeginFrame();
  void Apply(const Event& e);
  void RouteScenePointer();
  void Dispatch(GameObject* target, void (Behaviour::*hook)(PointerEventData&));

  Engine::HookId hook_ = 0;
  std::vector<Event> queue_;
  std::vector<Event> applying_;
  std::vector<int> listenerIds_;
  // Mouse buttons 0..2: held now, down / up this frame.
  bool held_[3] = {};
  bool down_[3] = {};
  bool up_[3] = {};
  Vector2 mousePosition_;
  Vector2 lastMousePosition_;
  Vector2 wheel_;
  std::vector<Touch> touches_;
  std::vector<double> touchChanged_;  // time of each touch's last change
  int pointerFinger_ = -1;            // the touch that drives the pointer
  bool keyHeld_[static_cast<int>(KeyCode::Count)] = {};
  bool keyDown_[static_cast<int>(KeyCode::Count)] = {};
  bool keyUp_[static_cast<int>(KeyCode::Count)] = {};
  bool keyRepeat_[static_cast<int>(KeyCode::Count)] = {};
  std::string text_;
  std::string composition_;
  int compositionCursor_ = 0;

  PointerClaimer claimer_;
  bool pressClaimed_ = false;
  struct Listener {
    int id;
    std::function<void()> fn;
  };
  std::vector<Listener> listeners_;
  int nextListener_ = 1;

  std::vector<Physics2DRaycaster*> raycasters_;
  Ref<GameObject> scenePress_;
  Ref<GameObject> lastClick_;
  uint64_t sceneClicks_ = 0;
  PointerEventData pressData_;
};

// The game's reads of the current engine's input.
namespace Input {
bool GetMouseButtonDown(int button);
bool GetMouseButton(int button);
bool GetMouseButtonUp(int button);
Vector3 mousePosition();
Vector2 mouseScrollDelta();
// "Mouse ScrollWheel" (0.1 a notch), "Mouse X" and "Mouse Y" (pixels moved this frame / 10); 0 for others.
float GetAxis(std::string_view name);
int touchCount();
Touch GetTouch(int index);
bool GetKeyDown(KeyCode key);
bool GetKey(KeyCode key);
bool GetKeyUp(KeyCode key);
bool anyKeyDown();
std::string inputString();
inline bool touchSupported() { return true; }
}  // namespace Input

}  // namespace engine
