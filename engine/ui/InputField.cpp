#include "engine/ui/InputField.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

std::u32string InputField::Filter(std::u32string_view typed) const {
  std::u32string out;
  for (char32_t c : typed) {
    if (c < 0x20 || c == 0x7F || c == 0xFFFD) continue;  // control characters and bytes that were not UTF-8
    if (contentType == ContentType::IntegerNumber) {
      bool sign = c == U'-' && caret_ == 0 && out.empty() && (chars_.empty() || chars_[0] != U'-');
      if (!(c >= U'0' && c <= U'9') && !sign) continue;
    }
    out.push_back(c);
  }
  if (characterLimit > 0) {
    size_t room = chars_.size() >= static_cast<size_t>(characterLimit) ? 0 : characterLimit - chars_.size();
    if (out.size() > room) out.resize(room);
  }
  return out;
}

void InputField::setText(std::string_view utf8) {
  std::u32string typed = DecodeUtf8(SanitizeUtf8(utf8));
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
  if (text_ != before) onValueChanged.Invoke(text_);
}

void InputField::Refresh() {
  if (Text* t = textComponent.get()) {
    std::u32string shown = contentType == ContentType::Password ? std::u32string(chars_.size(), U'*') : chars_;
    std::string s = EncodeUtf8(shown.substr(0, caret_)) + composition_ + EncodeUtf8(shown.substr(caret_));
    t->setText(s);
  }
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
    SDL_Rect area{static_cast<int>(r.x), static_cast<int>(screenH - r.yMax()), static_cast<int>(r.width),
                  static_cast<int>(r.height)};
    SDL_SetTextInputRect(&area);
  }
  SDL_StartTextInput();
  Refresh();
}

void InputField::OnDeselect() {
  if (!focused_) return;
  focused_ = false;
  composition_.clear();
  SDL_StopTextInput();
  Refresh();
  onEndEdit.Invoke(text_);
}

void InputField::OnTextInput(std::string_view utf8) {
  if (!focused_ || !IsInteractable()) return;
  composition_.clear();
  std::u32string add = Filter(DecodeUtf8(SanitizeUtf8(utf8)));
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
    case UIKey::Left: setCaretPosition(caret_ - 1); break;
    case UIKey::Right: setCaretPosition(caret_ + 1); break;
    case UIKey::Home: setCaretPosition(0); break;
    case UIKey::End: setCaretPosition(n); break;
    case UIKey::Return: {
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
    if (Engine* e = Engine::TryCurrent(); e && e->FindService<EventSystem>()) DeactivateInputField();
    OnDeselect();
  }
}

}  // namespace engine::ui
