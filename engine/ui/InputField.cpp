/*
 * Turns text and key events into one edited line, held in chars_ with caret_ as an index into it.
 * Typed text passes through Filter and goes in at the caret; Changed then encodes it into text_,
 * and Refresh updates the Text, the caret bar and the placeholder. Focus follows the EventSystem's
 * selection: OnSelect starts SDL text input, OnDeselect stops it and fires onEndEdit. Text still
 * being composed stays in composition_, which is shown at the caret but is not part of text_.
 */
#include "engine/ui/InputField.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/render/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

std::u32string InputField::Filter(std::u32string_view typed) const {
  std::u32string out;
  for (char32_t c : typed) {
    if (c < 0x20 || c == 0x7F || c == 0xFFFD) continue;  // control characters and bytes that were not UTF-8
    if (contentType == ContentType::IntegerNumber) {
      // A minus is accepted only as the first character put in at the start, and not in front of
      // another minus: typing "1-2" into an empty field leaves "12".
      bool sign = c == U'-' && caret_ == 0 && out.empty() && (chars_.empty() || chars_[0] != U'-');
      if (!(c >= U'0' && c <= U'9') && !sign) continue;
    }
    out.push_back(c);
  }
  if (characterLimit > 0) {
    // Room is counted in characters, not bytes: with a limit of 5 and 3 present, only the first 2
    // of 4 typed characters are kept. Testing for a full field first keeps the unsigned
    // subtraction from wrapping.
    size_t room = chars_.size() >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - chars_.size();
    if (out.size() > room) out.resize(room);
  }
  return out;
}

void InputField::setText(std::string_view utf8) {
  std::u32string typed = DecodeUtf8(SanitizeUtf8(utf8));
  // Filter reads chars_ and caret_, so both are emptied before it runs; otherwise the old text
  // would use up the limit and could get a leading minus refused.
  chars_.clear();
  caret_ = 0;
  chars_ = Filter(typed);
  caret_ = static_cast<int>(chars_.size());
  Changed();
}

void InputField::setCaretPosition(int p) {
  caret_ = std::clamp(p, 0, static_cast<int>(chars_.size()));
  Refresh();
}

void InputField::Changed() {
  std::string before = text_;
  text_ = EncodeUtf8(chars_);
  Refresh();
  // Fires after text_ and the display are up to date, and not when an edit leaves the same text,
  // such as setText with the current value.
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::Refresh() {
  if (Text* t = textComponent.get()) {
    std::u32string shown = contentType == ContentType::Password ? std::u32string(chars_.size(), U'*') : chars_;
    // The composition is spliced in at the caret for display only; chars_ stays as it was until
    // OnTextInput commits.
    std::string s = EncodeUtf8(shown.substr(0, caret_)) + composition_ + EncodeUtf8(shown.substr(caret_));
    t->setText(s);
  }
  // Must follow setText above, because the caret's place is measured against the text now shown.
  PlaceCaret();
  if (Graphic* p = placeholder.get()) {
    bool show = chars_.empty() && composition_.empty();
    if (p->gameObject()->activeSelf() != show) p->gameObject()->SetActive(show);
  }
}

void InputField::ActivateInputField() {
  if (!IsInteractable()) return;
  EventSystem::Get().SetSelectedGameObject(gameObject());
}

void InputField::DeactivateInputField() {
  if (EventSystem::Get().currentSelectedGameObject() == gameObject()) {
    EventSystem::Get().SetSelectedGameObject(nullptr);
  }
}

void InputField::OnPointerClick(PointerEventData&) { ActivateInputField(); }

void InputField::OnSelect() {
  if (!IsInteractable()) return;
  focused_ = true;
  caret_ = static_cast<int>(chars_.size());
  // Places the input method's candidate window under the field.
  if (auto* rt = GetComponent<RectTransform>()) {
    Rect r = rt->worldRect();
    float screenH = UISystem::Get().screenSize().y;
    // SDL counts y down from the top of the window while worldRect counts up, so the top edge is
    // flipped: on a 1080 high screen, yMax 300 gives y 780.
    SDL_Rect area{static_cast<int>(r.x), static_cast<int>(screenH - r.yMax()), static_cast<int>(r.width),
                  static_cast<int>(r.height)};
    SDL_SetTextInputRect(&area);
  }
  SDL_StartTextInput();
  focusTime_ = Time::unscaledTime();
  Refresh();
}

void InputField::OnDeselect() {
  if (!focused_) return;
  // Cleared before the callback, so a second call, from onEndEdit or from OnDisable, returns at
  // the guard and editing ends once.
  focused_ = false;
  composition_.clear();
  SDL_StopTextInput();
  Refresh();
  onEndEdit.Invoke(text_);
}

void InputField::OnTextInput(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  focusTime_ = Time::unscaledTime();  // the caret shows while typing
  composition_.clear();
  std::u32string add = Filter(DecodeUtf8(SanitizeUtf8(utf8)));
  // Even with nothing to insert, the cleared composition still has to disappear from the Text.
  if (add.empty()) return Refresh();
  chars_.insert(static_cast<size_t>(caret_), add);
  caret_ += static_cast<int>(add.size());
  Changed();
}

void InputField::OnTextEditing(std::string_view utf8, int) {
  if (!focused_) return;
  composition_ = SanitizeUtf8(utf8);
  Refresh();
}

void InputField::OnKey(UIKey key) {
  if (!focused_ || !IsInteractable()) return;
  int n = static_cast<int>(chars_.size());
  switch (key) {
    case UIKey::Backspace:
      if (caret_ > 0) {
        chars_.erase(static_cast<size_t>(caret_ - 1), 1);
        --caret_;
        Changed();
      }
      break;
    case UIKey::Delete:
      if (caret_ < n) {
        chars_.erase(static_cast<size_t>(caret_), 1);
        Changed();
      }
      break;
    // Stepping past either end is harmless, since setCaretPosition clamps to the text.
    case UIKey::Left: setCaretPosition(caret_ - 1); break;
    case UIKey::Right: setCaretPosition(caret_ + 1); break;
    case UIKey::Home: setCaretPosition(0); break;
    case UIKey::End: setCaretPosition(n); break;
    case UIKey::Return: {
      // An onSubmit handler may destroy this field; the Ref tells whether it is still there to
      // deactivate.
      Ref<InputField> self(this);
      onSubmit.Invoke(text_);
      if (self) DeactivateInputField();
      break;
    }
    case UIKey::Tab: break;
  }
}

void InputField::Awake() {
  Selectable::Awake();
  if (!textComponent) textComponent = GetComponentInChildren<Text>(true);
  Refresh();
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  if (focused_) {
    // The selection is given up only while an engine with an EventSystem exists, as this can run
    // during shutdown. The direct OnDeselect ends editing if the field is still focused after
    // that.
    if (Engine* e = Engine::TryCurrent(); e && e->FindService<EventSystem>()) DeactivateInputField();
    OnDeselect();
  }
}

}  // namespace engine::ui

namespace engine::ui {

void InputField::PlaceCaret() {
  Text* t = textComponent.get();
  RectTransform* textRect = t ? t->rectTransform() : nullptr;
  if (!textRect) return;
  // The bar is built on first focus, as a child of the Text, so a field that is never focused has
  // none. It ignores raycasts so that it takes no presses from the field.
  if (!caret_graphic_ && focused_) {
    GameObject* obj = GameObject::Create("Caret", t->transform());
    obj->AddComponent<RectTransform>();
    auto* img = obj->AddComponent<Image>();
    img->raycastTarget = false;
    caret_graphic_ = img;
  }
  Graphic* caret = caret_graphic_.get();
  if (!caret) return;
  caret->gameObject()->SetActive(focused_);
  if (!focused_) return;
  // The caret stands after the characters before it and any composition in progress.
  std::u32string shown = contentType == ContentType::Password ? std::u32string(chars_.size(), U'*') : chars_;
  std::string before = EncodeUtf8(shown.substr(0, static_cast<size_t>(caret_))) + composition_;
  float x = ::engine::Text::Measure(before, std::max(1, t->fontSize), t->fontStyle == FontStyle::Bold).x;
  float width = ::engine::Text::Measure(t->text(), std::max(1, t->fontSize), t->fontStyle == FontStyle::Bold).x;
  Rect r = textRect->rect();
  // The alignment's remainder by 3 picks the column: 0 left, 1 centre, 2 right. The whole shown
  // text's width decides where centred and right-aligned lines start.
  int column = static_cast<int>(t->alignment) % 3;
  float start = column == 0 ? r.xMin() : column == 1 ? r.center().x - width / 2 : r.xMax() - width;
  float height = static_cast<float>(t->fontSize) * 1.2f;
  auto* rt = caret->rectTransform();
  rt->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
  // With the pivot on its left edge, the bar begins exactly where the measured text before it
  // ends.
  rt->setPivot({0, 0.5f});
  rt->setSizeDelta({std::max(2.0f, t->fontSize / 16.0f), height});
  // Anchored at the text rectangle's centre, which is its local origin plus the centre offset.
  rt->setAnchoredPosition({start + x - r.center().x, 0});
  Color c = t->color();
  c.a = 1;
  caret->setColor(c);
}

void InputField::LateUpdate() {
  Graphic* caret = caret_graphic_.get();
  if (!caret || !focused_) return;
  double since = Time::unscaledTime() - focusTime_;
  // Even intervals since focusTime_ show the bar and odd ones hide it: 0.3 s is interval 0, on;
  // 0.6 s is interval 1, off; 1.1 s is interval 2, on.
  bool on = static_cast<long long>(since / kCaretBlink) % 2 == 0;
  caret->setEnabled(on);
}

}  // namespace engine::ui
