/*
 * Keeps a chosen index over a list of options and builds a temporary popup of buttons to change
 * it. Each index change goes through Set, which clamps it, refreshes the caption and notifies when
 * asked. Show puts the popup under the root canvas and keeps it in list_, which also marks the
 * dropdown as open; the popup's buttons call back into setValue and Hide.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Dropdown::SetOptions(std::vector<OptionData> options) {
  options_ = std::move(options);
  // Fits the old index to the new options without running listeners: index 4 over three new
  // options becomes 2.
  Set(value_, false);
}

void Dropdown::AddOptions(const std::vector<std::string>& captions) {
  for (auto& c : captions) options_.push_back({SanitizeUtf8(c), nullptr});
  Set(value_, false);
}

void Dropdown::ClearOptions() {
  options_.clear();
  Set(0, false);
}

void Dropdown::setValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::Set(int v, bool notify) {
  int clamped = options_.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options_.size()) - 1);
  // Compared after clamping, so asking for 9 when the last of three options is already chosen
  // notifies nobody. The value and caption are updated before listeners run, so they read the new
  // state.
  bool changed = clamped != value_;
  value_ = clamped;
  RefreshShownValue();
  if (changed && notify) onValueChanged.Invoke(value_);
}

std::string Dropdown::shownCaption() const {
  return options_.empty() ? std::string() : options_[static_cast<size_t>(value_)].text;
}

void Dropdown::RefreshShownValue() {
  if (Text* t = captionText.get()) t->setText(shownCaption());
}

void Dropdown::Show() {
  if (list_ || !IsInteractable()) return;
  auto* rt = GetComponent<RectTransform>();
  Canvas* canvas = gameObject()->GetComponentInParent<Canvas>();
  Canvas* root = canvas ? canvas->rootCanvas() : nullptr;
  if (!rt || !root) return;
  // The button listeners hold this reference instead of a bare pointer, so they can tell when the
  // dropdown is gone.
  Ref<Dropdown> self(this);
  // The open list is its own canvas on top, so nothing of the screen draws over it.
  Canvas* layer = Canvas::Create("Dropdown List", 30000, root->transform());
  layer->overrideSorting = true;
  layer->sortingOrder = 30000;
  GameObject* obj = layer->gameObject();
  list_ = obj;
  obj->GetComponent<RectTransform>()->StretchToParent();
  // A press anywhere outside the options closes the list.
  GameObject* blocker = GameObject::Create("Blocker", obj->transform());
  blocker->AddComponent<RectTransform>()->StretchToParent();
  blocker->AddComponent<Image>()->setColor(Color::clear());
  blocker->AddComponent<Button>()->onClick.AddListener([self] {
    if (self) self->Hide();
  });

  Rect mine = rt->worldRect();
  Vector2 origin = root->transform()->InverseTransformPoint(Vector3{mine.x, mine.y, 0});
  Vector3 far = root->transform()->InverseTransformPoint(Vector3{mine.xMax(), mine.yMax(), 0});
  float width = far.x - origin.x;
  auto* rootRt = root->rectTransform();
  Rect rootRect = rootRt->rect();
  GameObject* panel = GameObject::Create("Panel", obj->transform());
  auto* panelRt = panel->AddComponent<RectTransform>();
  panelRt->setAnchors({0, 0}, {0, 0});
  panelRt->setPivot({0, 1});
  // Three options of height 80 with a padding of 10 make a panel 260 high.
  panelRt->setSizeDelta({width, itemHeight * static_cast<float>(options_.size()) + 2 * listPadding});
  // origin is measured from the root's pivot, but anchors at {0, 0} count from the parent's
  // lower-left corner, so that corner is subtracted. In a root 1080 wide with a centred pivot,
  // rootRect.x is -540 and an origin.x of -440 becomes 100. The panel's top-left pivot makes it
  // hang from the dropdown's lower edge.
  panelRt->setAnchoredPosition({origin.x - rootRect.x, origin.y - rootRect.y});
  auto* panelImage = panel->AddComponent<Image>();
  panelImage->sprite = listSprite;
  panelImage->setColor(Color::white());
  for (size_t i = 0; i < options_.size(); ++i) {
    GameObject* item = GameObject::Create("Item " + std::to_string(i) + ": " + options_[i].text, panel->transform());
    auto* itemRt = item->AddComponent<RectTransform>();
    itemRt->setAnchors({0, 1}, {1, 1});
    itemRt->setPivot({0.5f, 1});
    itemRt->setSizeDelta({-2 * listPadding, itemHeight});
    // With a height of 80 and a padding of 10, the rows start at -10, -90 and -170 from the
    // panel's top.
    itemRt->setAnchoredPosition({0, -listPadding - itemHeight * static_cast<float>(i)});
    auto* bg = item->AddComponent<Image>();
    bg->sprite = itemSprite;
    bg->setColor(static_cast<int>(i) == value_ ? selectedItemColor : itemColor);
    int index = static_cast<int>(i);
    item->AddComponent<Button>()->onClick.AddListener([self, index] {
      if (!self) return;
      self->setValue(index);
      // Checked again because setValue runs listeners, and one of them may have destroyed the
      // dropdown.
      if (self) self->Hide();
    });
    GameObject* label = GameObject::Create("Item Label", item->transform());
    auto* labelRt = label->AddComponent<RectTransform>();
    labelRt->StretchToParent();
    labelRt->setOffsetMin({itemTextInset, 0});
    auto* text = label->AddComponent<Text>();
    text->setText(options_[i].text);
    text->alignment = TextAnchor::MiddleLeft;
    text->raycastTarget = false;
    if (Text* caption = captionText.get()) {
      text->fontSize = caption->fontSize;
      text->setColor(caption->color());
    }
  }
}

void Dropdown::Hide() {
  if (GameObject* obj = list_.get()) {
    // Deactivated first so that the list is out of use even while its destruction is still
    // pending.
    obj->SetActive(false);
    Destroy(obj);
  }
  list_.reset();
}

void Dropdown::OnPointerClick(PointerEventData&) {
  if (!IsInteractable()) return;
  if (list_) {
    Hide();
  } else {
    Show();
  }
}

void Dropdown::Awake() {
  Selectable::Awake();
  RefreshShownValue();
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

}  // namespace engine::ui
