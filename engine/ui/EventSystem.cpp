/*
 * Turns pointer samples and typed input into calls on UI behaviours. The constructor hooks
 * ProcessPointer and ReadTypedInput into InputSystem, and the destructor unhooks them. A press
 * lives in press_, drag_ and a few flags that are set on the down sample and cleared by ClearPress
 * after the release. The selection is separate state that outlasts the press and decides who gets
 * text and keys. Click sends made-up samples through the same ProcessPointer.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIDriver.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

namespace {

// Climbs from the object through its parents to the first one with an active behaviour that
// handles the pointer, so a press on a button's label reaches the button.
GameObject* PointerHandlerOf(GameObject* obj) {
  for (Transform* t = obj ? obj->transform() : nullptr; t; t = t->parent()) {
    for (auto& c : t->gameObject()->components()) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (b && !b->destroyPending() && b->isActiveAndEnabled() && b->HandlesPointer()) return t->gameObject();
    }
  }
  return nullptr;
}

// The same climb, looking for a DragReceiver. It is a separate search because one press can have a
// button as its press handler and the list around it as its drag handler.
GameObject* DragHandlerOf(GameObject* obj) {
  for (Transform* t = obj ? obj->transform() : nullptr; t; t = t->parent()) {
    for (auto& c : t->gameObject()->components()) {
      auto* b = dynamic_cast<Behaviour*>(c.get());
      if (b && !b->destroyPending() && b->isActiveAndEnabled() && dynamic_cast<DragReceiver*>(b)) return t->gameObject();
    }
  }
  return nullptr;
}

bool Usable(GameObject* obj) { return obj && !obj->destroyPending() && obj->activeInHierarchy(); }

}  // namespace

EventSystem::EventSystem() {
  auto& input = InputSystem::Get();
  input.SetPointerClaimer([this](const PointerFrame& f) { return ProcessPointer({f.position, f.down, f.held, f.up, f.wheel}); });
  frameListener_ = input.AddFrameListener([this] { ReadTypedInput(); });
  RegisterDriverCommands();
}

EventSystem::~EventSystem() {
  Engine* e = Engine::TryCurrent();
  if (auto* input = e ? e->FindService<InputSystem>() : nullptr) {
    // The claimer and the listener both capture this, so they must not stay in an input system
    // that outlives the event system.
    input->SetPointerClaimer(nullptr);
    input->RemoveFrameListener(frameListener_);
  }
}

void EventSystem::ReadTypedInput() {
  auto& input = InputSystem::Get();
  // Sent only on a change, which includes the change to an empty string that ends a composition.
  if (input.compositionString() != lastComposition_) {
    lastComposition_ = input.compositionString();
    SubmitTextEditing(lastComposition_, input.compositionCursor());
  }
  if (!input.inputString().empty()) SubmitText(input.inputString());
  static constexpr std::pair<KeyCode, UIKey> kKeys[] = {
      {KeyCode::Backspace, UIKey::Backspace}, {KeyCode::Delete, UIKey::Delete}, {KeyCode::LeftArrow, UIKey::Left},
      {KeyCode::RightArrow, UIKey::Right},    {KeyCode::Home, UIKey::Home},     {KeyCode::End, UIKey::End},
      {KeyCode::Return, UIKey::Return},       {KeyCode::Tab, UIKey::Tab}};
  for (auto [code, key] : kKeys) {
    if (input.GetKeyDown(code)) SubmitKey(key);
  }
}

std::vector<Graphic*> EventSystem::RaycastAll(Vector2 p) {
  std::vector<Graphic*> hits;
  for (const UIDrawItem& item : UISystem::Get().DrawOrder()) {
    if (!item.graphic->raycastTarget) continue;
    if (item.clipped && !item.clip.Contains(p)) continue;
    if (item.bounded && !item.bounds.Contains(p)) continue;
    if (item.graphic->Raycast(p)) hits.push_back(item.graphic);
  }
  // Draw order runs from back to front, so the hits are reversed to put the top-most first.
  std::reverse(hits.begin(), hits.end());
  return hits;
}

Graphic* EventSystem::RaycastTop(Vector2 p) {
  // The front-most hit, walking from the front: the same answer as RaycastAll's first, without a list.
  const std::vector<UIDrawItem>& order = UISystem::Get().DrawOrder();
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    if (!it->graphic->raycastTarget) continue;
    if (it->clipped && !it->clip.Contains(p)) continue;
    if (it->bounded && !it->bounds.Contains(p)) continue;
    if (it->graphic->Raycast(p)) return it->graphic;
  }
  return nullptr;
}

GameObject* EventSystem::HandlerAt(Vector2 p) {
  Graphic* top = RaycastTop(p);
  return top ? PointerHandlerOf(top->gameObject()) : nullptr;
}

// Targets are gathered before any call because a handler may add or remove components, which would
// upset a loop over the live list. Each is then looked up through its Ref and must still be
// enabled when its turn comes.
void EventSystem::Dispatch(GameObject* obj, void (*fn)(Behaviour&, PointerEventData&)) {
  if (!Usable(obj)) return;
  std::vector<Ref<Behaviour>> targets;
  for (auto& c : obj->components()) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    if (b && b->HandlesPointer()) targets.emplace_back(b);
  }
  for (auto& t : targets) {
    if (Behaviour* b = t.get(); b && b->isActiveAndEnabled()) fn(*b, data_);
  }
}

// Leaves pressTaken_ and the selection alone; ProcessPointer decides how long pressTaken_ lasts.
void EventSystem::ClearPress() {
  press_.reset();
  drag_.reset();
  pressing_ = false;
  eligibleForClick_ = false;
  data_.dragging = false;
  data_.pointerPress = nullptr;
}

bool EventSystem::ProcessPointer(const PointerSample& s) {
  data_.delta = s.position - lastPosition_;
  data_.position = s.position;
  lastPosition_ = s.position;
  Graphic* top = RaycastTop(s.position);
  overUI_ = top != nullptr;

  if (s.down) {
    if (pressing_) ClearPress();
    // Decided once, when the press begins: a press that starts off the UI stays untaken even if
    // the pointer later moves over a control.
    pressTaken_ = top != nullptr;
    pressing_ = true;
    data_.pressPosition = s.position;
    data_.delta = {};
    data_.clickCount = 1;
    data_.used = false;
    GameObject* handler = top ? PointerHandlerOf(top->gameObject()) : nullptr;
    press_ = handler;
    drag_ = top ? DragHandlerOf(top->gameObject()) : nullptr;
    data_.pointerPress = handler;
    eligibleForClick_ = handler != nullptr;
    // A press on empty space, or on a handler without a Selectable, clears the selection.
    GameObject* select = handler && handler->GetComponent<Selectable>() ? handler : nullptr;
    if (select != selected_.get()) SetSelectedGameObject(select);
    if (handler) Dispatch(handler, [](Behaviour& b, PointerEventData& d) { b.OnPointerDown(d); });
  }

  // The down sample is left out, so a drag starts on a later sample at the earliest. The release
  // sample is included, so movement that arrives with it still counts.
  if (pressing_ && (s.held || s.up) && !s.down) {
    GameObject* drag = drag_.get();
    if (drag && !Usable(drag)) {
      drag_.reset();
      drag = nullptr;
    }
    // Measured from where the press began, not from the last sample: at a threshold of 10, going
    // from (100, 100) to (106, 108) is exactly 10 and starts the drag.
    if (drag && !data_.dragging && (s.position - data_.pressPosition).magnitude() >= dragThreshold) {
      data_.dragging = true;
      Dispatch(drag, [](Behaviour& b, PointerEventData& d) { b.OnBeginDrag(d); });
      // When one object handles both, as a slider may, it keeps the press and can still be clicked
      // after the drag.
      if (press_.get() && press_.get() != drag) {
        // The list scrolls instead: the control under the finger lets go without a click.
        Dispatch(press_.get(), [](Behaviour& b, PointerEventData& d) { b.OnPointerUp(d); });
        press_.reset();
        eligibleForClick_ = false;
      }
    }
    // A resting pointer sends no OnDrag. A drag that began just above gets its first OnDrag in
    // this same sample if the pointer moved.
    if (drag && data_.dragging && data_.delta != Vector2{}) {
      Dispatch(drag, [](Behaviour& b, PointerEventData& d) { b.OnDrag(d); });
    }
  }

  if (pressing_ && s.up) {
    GameObject* press = press_.get();
    if (press) Dispatch(press, [](Behaviour& b, PointerEventData& d) { b.OnPointerUp(d); });
    // The release must resolve to the same handler as the press: sliding off a button cancels the
    // click, while moving from its label to its background does not.
    if (press && eligibleForClick_ && Usable(press) && (top ? PointerHandlerOf(top->gameObject()) : nullptr) == press) {
      Dispatch(press, [](Behaviour& b, PointerEventData& d) { b.OnPointerClick(d); });
    }
    if (data_.dragging && drag_.get()) Dispatch(drag_.get(), [](Behaviour& b, PointerEventData& d) { b.OnEndDrag(d); });
    bool taken = pressTaken_;
    ClearPress();
    // ClearPress has already reset pressing_, so the next sample without a down or up clears this
    // flag in the branch below. A press, a release and an idle sample over a button therefore
    // return true, true and false.
    pressTaken_ = taken;  // stays readable for the frame of the release
  } else if (!pressing_ && !s.up) {
    pressTaken_ = false;
  }

  if (s.wheel != Vector2{} && top) {
    // The wheel goes to the nearest object above the hit that has an enabled ScrollReceiver and
    // stops there, so an inner list scrolls without moving the outer one.
    for (Transform* t = top->gameObject()->transform(); t; t = t->parent()) {
      bool handled = false;
      for (auto& c : t->gameObject()->components()) {
        auto* b = dynamic_cast<Behaviour*>(c.get());
        auto* r = dynamic_cast<ScrollReceiver*>(c.get());
        if (b && r && b->isActiveAndEnabled()) {
          r->OnScroll(data_, s.wheel);
          handled = true;
        }
      }
      if (handled) break;
    }
  }
  return pressTaken_;
}

void EventSystem::SetSelectedGameObject(GameObject* obj) {
  GameObject* old = selected_.get();
  if (old == obj) return;
  // Stored before the callbacks so that OnDeselect already sees the new selection.
  selected_ = obj;
  if (old) {
    for (auto& c : old->components()) {
      if (auto* r = dynamic_cast<SelectReceiver*>(c.get())) r->OnDeselect();
    }
  }
  // OnDeselect may itself have changed the selection; that nested call has then sent its own
  // OnSelect, and this one would be out of date.
  if (obj && selected_.get() == obj) {
    for (auto& c : obj->components()) {
      if (auto* r = dynamic_cast<SelectReceiver*>(c.get())) r->OnSelect();
    }
  }
}

namespace {
// A selected object that is inactive, or whose receiver is disabled, gets no input but stays
// selected.
template <class Fn>
void ToText(GameObject* obj, Fn fn) {
  if (!Usable(obj)) return;
  for (auto& c : obj->components()) {
    auto* b = dynamic_cast<Behaviour*>(c.get());
    auto* r = dynamic_cast<TextReceiver*>(c.get());
    if (b && r && b->isActiveAndEnabled()) fn(*r);
  }
}
}  // namespace

void EventSystem::SubmitText(std::string_view utf8) {
  ToText(selected_.get(), [&](TextReceiver& r) { r.OnTextInput(utf8); });
}

void EventSystem::SubmitTextEditing(std::string_view utf8, int cursor) {
  ToText(selected_.get(), [&](TextReceiver& r) { r.OnTextEditing(utf8, cursor); });
}

void EventSystem::SubmitKey(UIKey key) {
  ToText(selected_.get(), [&](TextReceiver& r) { r.OnKey(key); });
}

EventSystem::ClickResult EventSystem::Click(GameObject* target) {
  ClickResult result;
  if (!target) {
    result.error = "no such object";
    return result;
  }
  if (!Usable(target)) {
    result.error = target->path() + " is not active";
    return result;
  }
  auto* rt = target->GetComponent<RectTransform>();
  if (!rt) {
    result.error = target->path() + " is not a UI control";
    return result;
  }
  // Brings the rectangles up to date before the centre is read from them.
  UISystem::Get().Layout();
  Vector2 centre = rt->worldRect().center();
  GameObject* handler = HandlerAt(centre);
  // The target is resolved like the hit, so clicking a label inside a button succeeds when the
  // button takes the press.
  GameObject* wanted = PointerHandlerOf(target);
  Graphic* top = RaycastTop(centre);
  // What the press will meet is judged before it lands: a listener may hide or destroy the control.
  std::string by = handler ? handler->path() : top ? top->gameObject()->path() : "";
  auto* selectable = handler ? handler->GetComponent<Selectable>() : nullptr;
  bool interactable = !selectable || selectable->IsInteractable();
  std::string targetPath = target->path();
  result.hit = handler;
  // Press and release come at the same point, so no distance builds up towards a drag. Both are
  // sent even when the checks below will report an error.
  ProcessPointer({centre, true, true, false, {}});
  ProcessPointer({centre, false, false, true, {}});
  // The null test matters when neither the target nor the point has a handler: the two would then
  // compare equal and pass for a click.
  if (!handler || handler != wanted) {
    result.error = by.empty() ? targetPath + " takes no presses at its centre" : targetPath + " is covered by " + by;
    return result;
  }
  if (!interactable) {
    result.error = targetPath + " is not interactable";
    return result;
  }
  result.clicked = true;
  return result;
}

}  // namespace engine::ui
