/*
 * Collects pointer, touch, wheel, key and text input in a queue and turns it into state that holds
 * for a frame. SDL events and injected ones share that queue, and the readable state changes when
 * the engine's input phase runs OnInputPhase. That phase clears the last frame's edges, applies
 * queued events in order, routes the pointer to the scene and then runs the frame listeners, which
 * therefore see the finished state. Mouse button 0 and the pointer finger share one slot, so scene
 * code treats them as one pointer. Pointer positions are screen pixels with the origin at the
 * bottom left.
 */
#include "engine/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <iterator>
#include <exception>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Physics2DRaycaster.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

KeyCode FromSdl(SDL_Keycode k) {
  // Relies on letters, digits and function keys being consecutive in KeyCode as they are in SDL: d
  // becomes A + 3. Reordering the enum would break the mapping without a compile error.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_DELETE: return KeyCode::Delete;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_HOME: return KeyCode::Home;
    case SDLK_END: return KeyCode::End;
    case SDLK_PAGEUP: return KeyCode::PageUp;
    case SDLK_PAGEDOWN: return KeyCode::PageDown;
    case SDLK_LSHIFT: return KeyCode::LeftShift;
    case SDLK_RSHIFT: return KeyCode::RightShift;
    case SDLK_LCTRL: return KeyCode::LeftControl;
    case SDLK_RCTRL: return KeyCode::RightControl;
    case SDLK_LALT: return KeyCode::LeftAlt;
    case SDLK_RALT: return KeyCode::RightAlt;
    default: return KeyCode::None;
  }
}

int ButtonIndex(Uint8 sdlButton) {
  // SDL counts left 1, middle 2, right 3, while the button arrays here use left 0, right 1, middle
  // 2. Other buttons give -1, which HandleSdlEvent drops.
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
  }
}

bool ValidButton(int b) { return b >= 0 && b < 3; }
bool ValidKey(KeyCode k) { return k > KeyCode::None && k < KeyCode::Count; }

double Now() { return Engine::Current().time().unscaledTime; }

}  // namespace

InputSystem::InputSystem() {
  // Touches drive the pointer here; SDL's own mouse events made from touches would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The hook captures this, so the destructor has to take it out again. An Engine must be current
  // when the InputSystem is built.
  hook_ = Engine::Current().AddHook(Phase::Input, [this] { OnInputPhase(); }, HookOrder::InputEvents);
}

InputSystem::~InputSystem() {
  if (Engine* e = Engine::TryCurrent()) e->RemoveHook(hook_);
}

// --- injection ---

void InputSystem::InjectMouseDown(Vector2 p, int button) {
  // Queued like the other injected events: button state and position change in a later input
  // phase, where Apply ignores a button outside 0 to 2.
  Event e{Event::Type::MouseDown};
  e.position = p;
  e.button = button;
  queue_.push_back(std::move(e));
}

void InputSystem::InjectMouseMove(Vector2 p) {
  Event e{Event::Type::MouseMove};
  e.position = p;
  queue_.push_back(std::move(e));
}

void InputSystem::InjectMouseUp(Vector2 p, int button) {
  Event e{Event::Type::MouseUp};
  e.position = p;
  e.button = button;
  queue_.push_back(std::move(e));
}

void InputSystem::InjectTouch(int fingerId, TouchPhase phase, Vector2 p) {
  Event e{Event::Type::Touch};
  e.finger = fingerId;
  e.phase = phase;
  e.position = p;
  queue_.push_back(std::move(e));
}

void InputSystem::InjectWheel(Vector2 notches) {
  Event e{Event::Type::Wheel};
  e.position = notches;
  queue_.push_back(std::move(e));
}

void InputSystem::InjectKey(KeyCode key, bool down) {
  Event e{down ? Event::Type::KeyDown : Event::Type::KeyUp};
  e.key = key;
  queue_.push_back(std::move(e));
}

void InputSystem::InjectText(std::string utf8) {
  Event e{Event::Type::Text};
  e.text = std::move(utf8);
  queue_.push_back(std::move(e));
}

void InputSystem::HandleSdlEvent(const SDL_Event& ev) {
  Renderer& r = Renderer::Get();
  // SDL measures y downwards from the top, so mouse positions are subtracted from the height: y
  // 100 on a screen 600 high becomes 500.
  float h = static_cast<float>(r.screenHeight()), w = static_cast<float>(r.screenWidth());
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (ev.button.which == SDL_TOUCH_MOUSEID) return;
      int b = ButtonIndex(ev.button.button);
      if (b < 0) return;
      // With a logical size set, SDL already gives mouse positions in logical pixels.
      Vector2 p{static_cast<float>(ev.button.x), h - static_cast<float>(ev.button.y)};
      if (ev.type == SDL_MOUSEBUTTONDOWN) InjectMouseDown(p, b); else InjectMouseUp(p, b);
      return;
    }
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
      InjectMouseMove({static_cast<float>(ev.motion.x), h - static_cast<float>(ev.motion.y)});
      return;
    case SDL_MOUSEWHEEL: {
      float dy = static_cast<float>(ev.wheel.y), dx = static_cast<float>(ev.wheel.x);
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        dy = -dy;
        dx = -dx;
      }
      InjectWheel({dx, dy});
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions come normalised to the logical view.
      Vector2 p{ev.tfinger.x * w, (1 - ev.tfinger.y) * h};
      TouchPhase phase = ev.type == SDL_FINGERDOWN ? TouchPhase::Began
                         : ev.type == SDL_FINGERUP ? TouchPhase::Ended
                                                   : TouchPhase::Moved;
      // The mask keeps the id non-negative, which matters because a negative pointerFinger_ means
      // that no finger is the pointer.
      InjectTouch(static_cast<int>(ev.tfinger.fingerId & 0x7fffffff), phase, p);
      return;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyCode k = FromSdl(ev.key.keysym.sym);
      if (k == KeyCode::None) return;
      // A held key sends further key downs marked as repeats. They go in as KeyRepeat, so they set
      // keyRepeat_ without raising keyDown_ again.
      if (ev.key.repeat) {
        if (ev.type == SDL_KEYDOWN) {
          Event e{Event::Type::KeyRepeat};
          e.key = k;
          queue_.push_back(std::move(e));
        }
        return;
      }
      InjectKey(k, ev.type == SDL_KEYDOWN);
      return;
    }
    case SDL_TEXTINPUT:
      InjectText(ev.text.text);
      return;
    case SDL_TEXTEDITING: {
      Event e{Event::Type::Editing};
      e.text = ev.edit.text;
      e.cursor = ev.edit.start;
      queue_.push_back(std::move(e));
      return;
    }
    default:
      return;
  }
}

// --- the frame ---

void InputSystem::BeginFrame() {
  std::fill(std::begin(down_), std::end(down_), false);
  std::fill(std::begin(up_), std::end(up_), false);
  std::fill(std::begin(keyDown_), std::end(keyDown_), false);
  std::fill(std::begin(keyUp_), std::end(keyUp_), false);
  std::fill(std::begin(keyRepeat_), std::end(keyRepeat_), false);
  wheel_ = {};
  text_.clear();
  // Taken before the new events are applied, so its difference from mousePosition_ is this frame's
  // movement, which GetAxis reads.
  lastMousePosition_ = mousePosition_;
  double now = Now();
  for (size_t i = 0; i < touches_.size();) {
    // A lifted finger stays listed for the frame it ended in and goes at the start of the next.
    // touches_ and touchChanged_ are parallel by index, so both must lose the same entry; i stays
    // put because the following entry has moved into its place.
    if (touches_[i].phase == TouchPhase::Ended || touches_[i].phase == TouchPhase::Canceled) {
      touches_.erase(touches_.begin() + static_cast<std::ptrdiff_t>(i));
      touchChanged_.erase(touchChanged_.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    touches_[i].phase = TouchPhase::Stationary;
    touches_[i].deltaPosition = {};
    touches_[i].deltaTime = static_cast<float>(now - touchChanged_[i]);
    ++i;
  }
  // held_ still has the previous frame's value here. In the frame of the release it is true, so
  // the claim survives that frame and can be asked for afterwards.
  if (!held_[0]) pressClaimed_ = false;
}

void InputSystem::Apply(const Event& e) {
  switch (e.type) {
    case Event::Type::MouseDown:
      if (!ValidButton(e.button)) return;
      mousePosition_ = e.position;
      down_[e.button] = true;
      held_[e.button] = true;
      return;
    case Event::Type::MouseUp:
      if (!ValidButton(e.button)) return;
      mousePosition_ = e.position;
      // A release with no press before it gives no up edge. A press and release in one frame leave
      // down_ and up_ both true and held_ false, a case RouteScenePointer handles.
      if (held_[e.button]) up_[e.button] = true;
      held_[e.button] = false;
      return;
    case Event::Type::MouseMove:
      mousePosition_ = e.position;
      return;
    case Event::Type::Wheel:
      wheel_ += e.position;
      return;
    case Event::Type::KeyDown:
      if (!ValidKey(e.key)) return;
      // keyDown_ marks the change from up to held, so a second KeyDown does not raise it.
      // keyRepeat_ is set by the first press too, so GetKeyRepeat alone covers a press and its
      // repeats.
      if (!keyHeld_[static_cast<int>(e.key)]) keyDown_[static_cast<int>(e.key)] = true;
      keyHeld_[static_cast<int>(e.key)] = true;
      keyRepeat_[static_cast<int>(e.key)] = true;
      return;
    case Event::Type::KeyRepeat:
      if (ValidKey(e.key) && keyHeld_[static_cast<int>(e.key)]) keyRepeat_[static_cast<int>(e.key)] = true;
      return;
    case Event::Type::KeyUp:
      if (!ValidKey(e.key)) return;
      if (keyHeld_[static_cast<int>(e.key)]) keyUp_[static_cast<int>(e.key)] = true;
      keyHeld_[static_cast<int>(e.key)] = false;
      return;
    case Event::Type::Text:
      text_ += e.text;
      composition_.clear();
      return;
    case Event::Type::Editing:
      composition_ = e.text;
      compositionCursor_ = e.cursor;
      return;
    case Event::Type::Touch:
      break;
  }
  double now = Now();
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.finger; });
  if (it == touches_.end()) {
    if (e.phase != TouchPhase::Began && e.phase != TouchPhase::Moved) return;  // no such finger
    Touch t;
    t.fingerId = e.finger;
    t.position = e.position;
    t.phase = TouchPhase::Began;
    touches_.push_back(t);
    touchChanged_.push_back(now);
    // The first finger becomes the pointer and keeps the role until it lifts. Fingers that land
    // meanwhile are tracked in touches_ alone and do not inherit the role: after the lift, a
    // finger has to land anew to become the pointer.
    if (pointerFinger_ < 0) {
      pointerFinger_ = e.finger;
      mousePosition_ = e.position;
      down_[0] = held_[0] = true;
    }
    return;
  }
  size_t i = static_cast<size_t>(it - touches_.begin());
  Touch& t = *it;
  t.deltaPosition += e.position - t.position;
  t.position = e.position;
  t.deltaTime = static_cast<float>(now - touchChanged_[i]);
  touchChanged_[i] = now;
  bool ending = e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled;
  if (ending) {
    t.phase = e.phase;
  } else if (t.phase != TouchPhase::Began) {
    t.phase = TouchPhase::Moved;
  }
  if (t.fingerId == pointerFinger_) {
    mousePosition_ = e.position;
    if (ending) {
      up_[0] = held_[0];
      held_[0] = false;
      pointerFinger_ = -1;
    }
  }
}

void InputSystem::OnInputPhase() {
  BeginFrame();
  // Handlers below may inject more: those wait for the next frame.
  // Kept buffers: the frame's events and listener ids reuse last frame's capacity.
  std::vector<Event>& events = applying_;
  events.clear();
  events.swap(queue_);
  // One press and release of the pointer per frame: once it is released, the mouse's next event
  // (the move to a second click that came between the same two frames) or a new touch, and whatever
  // follows, wait for the next frame, so that the first click or tap is seen where it was made
  // instead of being replaced by the second. Other fingers of a touch go on moving and lifting.
  auto isPointer = [](const Event& e) {
    return e.type == Event::Type::MouseDown || e.type == Event::Type::MouseUp ||
           e.type == Event::Type::MouseMove || (e.type == Event::Type::Touch && e.phase == TouchPhase::Began);
  };
  auto isRelease = [](const Event& e) {
    return (e.type == Event::Type::MouseUp && e.button == 0) ||
           (e.type == Event::Type::Touch && (e.phase == TouchPhase::Ended || e.phase == TouchPhase::Canceled));
  };
  size_t applied = 0;
  // For a queue of down, up, move, down, up, the first two are applied and the loop stops at the
  // move; the other three make the second click in the next frame. Key, wheel and text events
  // behind the stop wait as well, which keeps the order.
  for (bool released = false; applied < events.size(); ++applied) {
    const Event& e = events[applied];
    if (released && isPointer(e)) break;
    if (isRelease(e)) released = true;
    Apply(e);
  }
  if (applied < events.size()) {
    // Put back in front of anything queued meanwhile, so that older events stay first.
    queue_.insert(queue_.begin(), std::make_move_iterator(events.begin() + static_cast<std::ptrdiff_t>(applied)),
                  std::make_move_iterator(events.end()));
  }
  events.clear();
  RouteScenePointer();
  std::vector<int>& ids = listenerIds_;
  ids.clear();
  // A listener may add or remove listeners while it runs. Walking a copy of the ids and looking
  // each one up skips the removed ones and leaves added ones for the next frame. fn is copied
  // because a listener that removes itself would otherwise destroy the function being run.
  for (const Listener& l : listeners_) ids.push_back(l.id);
  for (int id : ids) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(), [id](const Listener& l) { return l.id == id; });
    if (it == listeners_.end()) continue;
    auto fn = it->fn;
    fn();
  }
}

PointerFrame InputSystem::pointerFrame() const {
  PointerFrame f;
  f.position = mousePosition_;
  f.down = down_[0];
  f.held = held_[0];
  f.up = up_[0];
  f.wheel = wheel_;
  f.pointerId = pointerFinger_ >= 0 ? pointerFinger_ : -1;
  return f;
}

void InputSystem::RouteScenePointer() {
  PointerFrame f = pointerFrame();
  bool claimed = false;
  // The claimer is asked in frames without a press too, but its answer takes effect in the frame
  // of a press. One that throws a std::exception counts as not claiming, so the press goes to the
  // scene.
  if (claimer_) {
    try {
      claimed = claimer_(f);
    } catch (const std::exception& ex) {
      Debug::LogError(std::string("the pointer claimer failed: ") + ex.what());
    }
  }
  if (f.down) pressClaimed_ = claimed;
  if (f.down && !claimed) {
    GameObject* target = SceneHandlerAt(f.position);
    pressData_ = PointerEventData{};
    pressData_.pointerId = f.pointerId;
    pressData_.position = pressData_.pressPosition = f.position;
    pressData_.clickCount = 1;
    pressData_.pointerPress = target;
    scenePress_ = target;
    if (target) Dispatch(target, &Behaviour::OnPointerDown);
  } else if (scenePress_ && (f.held || f.up)) {
    pressData_.delta = f.position - pressData_.position;
    pressData_.position = f.position;
  }
  if (f.up) {
    GameObject* pressed = scenePress_.get();
    scenePress_.reset();
    if (!pressed) return;
    pressData_.position = f.position;
    Dispatch(pressed, &Behaviour::OnPointerUp);
    Ref<GameObject> keep(pressed);
    // A click needs the release to resolve to the same object as the press: pressing on A and
    // releasing over B sends A an OnPointerUp and no click to either. The count goes up even if a
    // click handler then fails; the driver compares it to detect a new click.
    if (keep && SceneHandlerAt(f.position) == keep.get()) {
      lastClick_ = keep.get();
      ++sceneClicks_;
      Dispatch(keep.get(), &Behaviour::OnPointerClick);
    }
  }
}

void InputSystem::Dispatch(GameObject* target, void (Behaviour::*hook)(PointerEventData&)) {
  // The list is taken up front because a handler may destroy or disable those after it; each is
  // tested again right before its call. A std::exception is logged and the remaining handlers
  // still run.
  std::vector<Ref<Behaviour>> handlers;
  for (Behaviour* b : target->GetComponents<Behaviour>()) {
    if (b->HandlesPointer()) handlers.push_back(b);
  }
  for (auto& ref : handlers) {
    Behaviour* b = ref.get();
    if (!b || b->destroyPending() || !b->isActiveAndEnabled()) continue;
    try {
      (b->*hook)(pressData_);
    } catch (const std::exception& ex) {
      Debug::LogError(std::string("a pointer handler of ") + target->name() + " failed: " + ex.what());
    }
  }
}

GameObject* InputSystem::SceneHandlerAt(Vector2 screen) const {
  std::vector<Physics2DRaycaster*> order;
  for (Physics2DRaycaster* r : raycasters_) {
    if (r->isActiveAndEnabled() && !r->destroyPending() && r->eventCamera()) order.push_back(r);
  }
  // The camera drawn last is on top.
  std::stable_sort(order.begin(), order.end(), [](Physics2DRaycaster* a, Physics2DRaycaster* b) {
    return a->eventCamera()->depth > b->eventCamera()->depth;
  });
  for (Physics2DRaycaster* r : order) {
    // The first camera with a hit settles the search. If nothing from the hit object up to its
    // root handles pointers, the result is null, so a plain collider in front blocks handlers
    // behind it.
    GameObject* hit = r->RaycastTop(screen);
    if (!hit) continue;
    // The nearest collider decides: its object, or the nearest one above it, that handles pointers.
    for (Transform* t = hit->transform(); t; t = t->parent()) {
      for (Behaviour* b : t->gameObject()->GetComponents<Behaviour>()) {
        if (b->HandlesPointer() && b->isActiveAndEnabled() && !b->destroyPending()) return t->gameObject();
      }
    }
    return nullptr;
  }
  return nullptr;
}

// There is one claimer at a time: setting another replaces it, and an empty function leaves
// presses to the scene.
void InputSystem::SetPointerClaimer(PointerClaimer claimer) { claimer_ = std::move(claimer); }

int InputSystem::AddFrameListener(std::function<void()> listener) {
  // Ids count up and are not handed out again on removal, so a stale id does not remove a later
  // listener.
  int id = nextListener_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void InputSystem::RemoveFrameListener(int id) {
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

// Plain pointers are kept, so a raycaster has to be removed before it is destroyed.
void InputSystem::AddRaycaster(Physics2DRaycaster* r) { raycasters_.push_back(r); }
void InputSystem::RemoveRaycaster(Physics2DRaycaster* r) { std::erase(raycasters_, r); }

// --- reads ---

bool InputSystem::GetMouseButtonDown(int b) const { return ValidButton(b) && down_[b]; }
bool InputSystem::GetMouseButton(int b) const { return ValidButton(b) && held_[b]; }
bool InputSystem::GetMouseButtonUp(int b) const { return ValidButton(b) && up_[b]; }

Touch InputSystem::GetTouch(int index) const {
  if (index < 0 || index >= static_cast<int>(touches_.size())) return {};
  return touches_[static_cast<size_t>(index)];
}

bool InputSystem::GetKeyDown(KeyCode k) const { return ValidKey(k) && keyDown_[static_cast<int>(k)]; }
bool InputSystem::GetKey(KeyCode k) const { return ValidKey(k) && keyHeld_[static_cast<int>(k)]; }
bool InputSystem::GetKeyUp(KeyCode k) const { return ValidKey(k) && keyUp_[static_cast<int>(k)]; }

bool InputSystem::GetKeyRepeat(KeyCode k) const { return ValidKey(k) && keyRepeat_[static_cast<int>(k)]; }

bool InputSystem::anyKeyDown() const {
  // Mouse buttons count too, and so does the pointer finger landing, as it sets down_[0].
  return std::any_of(std::begin(keyDown_), std::end(keyDown_), [](bool b) { return b; }) ||
         std::any_of(std::begin(down_), std::end(down_), [](bool b) { return b; });
}

bool InputSystem::pointerDown() const { return down_[0]; }
bool InputSystem::pointerHeld() const { return held_[0]; }
bool InputSystem::pointerUp() const { return up_[0]; }
Vector2 InputSystem::pointerPosition() const { return mousePosition_; }

namespace Input {
bool GetMouseButtonDown(int b) { return InputSystem::Get().GetMouseButtonDown(b); }
bool GetMouseButton(int b) { return InputSystem::Get().GetMouseButton(b); }
bool GetMouseButtonUp(int b) { return InputSystem::Get().GetMouseButtonUp(b); }
Vector3 mousePosition() { return InputSystem::Get().mousePosition(); }
Vector2 mouseScrollDelta() { return InputSystem::Get().mouseScrollDelta(); }
float GetAxis(std::string_view name) {
  // Values are scaled to a tenth: a move of 20 pixels to the right gives 2.0 and 3 wheel notches
  // give 0.3. An unknown name reads as 0.
  auto& in = InputSystem::Get();
  if (name == "Mouse ScrollWheel") return in.mouseScrollDelta().y * 0.1f;
  if (name == "Mouse X") return (in.mousePosition() - in.lastMousePosition()).x * 0.1f;
  if (name == "Mouse Y") return (in.mousePosition() - in.lastMousePosition()).y * 0.1f;
  return 0;
}
int touchCount() { return InputSystem::Get().touchCount(); }
Touch GetTouch(int index) { return InputSystem::Get().GetTouch(index); }
bool GetKeyDown(KeyCode k) { return InputSystem::Get().GetKeyDown(k); }
bool GetKey(KeyCode k) { return InputSystem::Get().GetKey(k); }
bool GetKeyUp(KeyCode k) { return InputSystem::Get().GetKeyUp(k); }
bool anyKeyDown() { return InputSystem::Get().anyKeyDown(); }
std::string inputString() { return InputSystem::Get().inputString(); }
}  // namespace Input

}  // namespace engine
