/*
 * Lets driver commands operate and inspect the UI by object path. Click and Type act through the
 * event system, so they meet the same routing as a person's input, and each failed step ends the
 * command with a reason. FindFields adds whatever the object's components can tell to a find
 * reply. RegisterDriverCommands connects all three to the driver.
 */
#include "engine/ui/UIDriver.h"

#include "engine/core/GameObject.h"
#include "engine/driver/Driver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/input/DriverCommands.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

namespace {

std::vector<double> ColorList(Color c) { return {c.r, c.g, c.b, c.a}; }

void Click(const Driver::Request& q, Driver::Reply& r) {
  std::string path = q.String("path");
  GameObject* obj = Driver::FindByPath(path);
  if (!obj) return r.Fail("no object at " + path);
  if (!obj->GetComponent<RectTransform>()) {
    // A scene object: pressed at its place on screen, through the same routing as a person's click.
    auto scene = ClickSceneObject(*obj);
    if (scene.hit) r.Set("hit", scene.hit->path());
    if (!scene.clicked) return r.Fail(scene.error);
    return r.Set("clicked", path);
  }
  auto result = EventSystem::Get().Click(obj);
  // Set ahead of the failure check, so a click that landed on another object also records which
  // one it hit.
  if (result.hit) r.Set("hit", result.hit->path());
  if (!result.clicked) return r.Fail(result.error);
  r.Set("clicked", path);
}

void Type(const Driver::Request& q, Driver::Reply& r) {
  std::string path = q.String("path");
  GameObject* obj = Driver::FindByPath(path);
  if (!obj) return r.Fail("no object at " + path);
  auto* field = obj->GetComponent<InputField>();
  if (!field) return r.Fail(path + " is not an input field");
  if (!q.Has("text")) return r.Fail("type needs text");
  auto& es = EventSystem::Get();
  // A field that is already selected is not pressed again.
  if (es.currentSelectedGameObject() != obj) {
    // Focus it as a person would: by pressing it.
    auto click = es.Click(obj);
    if (!click.clicked) return r.Fail(click.error);
  }
  // Being selected is not enough: text is sent only once the field itself reports focus.
  if (!field->isFocused()) return r.Fail(path + " does not take text");
  // Clearing waits until focus is certain, so a failed command leaves the old text in place.
  if (q.Bool("clear")) field->setText("");
  es.SubmitText(q.String("text"));
  // Read before Return is sent, so the reply holds the typed text even if a submit listener
  // empties the field.
  std::string text = field->text();
  if (q.Bool("submit")) es.SubmitKey(UIKey::Return);
  r.Set("text", text);
}

void FindFields(GameObject& obj, Driver::Reply& r) {
  auto* rt = obj.GetComponent<RectTransform>();
  if (!rt) return;
  // Brings the layout up to date first, otherwise the rectangle could predate a move made since
  // the last draw.
  UISystem::Get().Layout();
  Rect w = rt->worldRect();
  r.Set("rect", std::vector<double>{w.x, w.y, w.width, w.height});
  if (auto* t = obj.GetComponent<Text>()) {
    r.Set("text", t->text());
    r.Set("fontSize", t->fontSize);
    r.Set("textColor", ColorList(t->color()));
  } else if (auto* label = obj.GetComponentInChildren<Text>()) {
    // Reached only when the object has no Text of its own, as with a button whose caption sits on
    // a child.
    r.Set("label", label->text());
  }
  if (auto* img = obj.GetComponent<Image>()) {
    r.Set("color", ColorList(img->color()));
    r.Set("hasSprite", img->sprite != nullptr);
  }
  if (auto* s = obj.GetComponent<Selectable>()) {
    // Also false when the control is inactive or disabled, not just when its interactable switch
    // is off.
    r.Set("interactable", s->IsInteractable());
  }
  if (auto* f = obj.GetComponent<InputField>()) {
    r.Set("inputText", f->text());
    r.Set("focused", f->isFocused());
  }
  if (auto* s = obj.GetComponent<Slider>()) r.Set("value", s->value());
  if (auto* d = obj.GetComponent<Dropdown>()) {
    r.Set("value", d->value());
    r.Set("caption", d->shownCaption());
    std::vector<std::string> options;
    for (auto& o : d->options()) options.push_back(o.text);
    r.Set("options", options);
  }
  if (auto* c = obj.GetComponent<Canvas>()) r.Set("sortingOrder", c->sortingOrder);
}

}  // namespace

void RegisterDriverCommands() {
  // The flag lasts for the whole process, so later calls add no second set of commands or find
  // fields.
  static bool registered = false;
  if (registered) return;
  registered = true;
  Driver::RegisterCommand("click", Click, "clicks a UI control through the event system: {path}");
  Driver::RegisterCommand("type", Type, "types into an input field: {path, text, submit?, clear?}");
  Driver::AddFindExtension(FindFields);
}

}  // namespace engine::ui
