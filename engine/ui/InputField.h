// InputField: one line of text typed by a person. While selected it asks SDL for text input, so
// an input method (Chinese pinyin, for one) composes into it: the composition shows at the caret and
// is committed as UTF-8 text. The caret moves by whole characters; Backspace and Delete remove whole
// characters; Return submits and ends editing. Typed text that is not UTF-8, control characters and
// characters past characterLimit are dropped.
#pragma once

#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine::ui {

class InputField : public Selectable, public TextReceiver {
 public:
  enum class ContentType { Standard, IntegerNumber, Password };

  Ref<Text> textComponent;   // shows the text
  Ref<Graphic> placeholder;  // shown while the text is empty
  int characterLimit = 0;    // 0: none
  ContentType contentType = ContentType::Standard;
  UIEvent<const std::string&> onValueChanged;
  UIEvent<const std::string&> onEndEdit;
  UIEvent<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  void setText(std::string_view utf8);  // from code: sanitised and limited, no submit
  int caretPosition() const { return caret_; }  // in characters
  void setCaretPosition(int p);
  bool isFocused() const { return focused_; }
  const std::string& composition() const { return composition_; }
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& data) override;
  void OnSelect() override;
  void OnDeselect() override;
  void OnTextInput(std::string_view utf8) override;
  void OnTextEditing(std::string_view utf8, int cursor) override;
  void OnKey(UIKey key) override;
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

  static constexpr float kCaretBlink = 0.53f;  // seconds on, then off
  // The caret bar (shown while focused), placed after the caret's character in the text.
  Graphic* caretGraphic() const { return caret_graphic_.get(); }

 private:
  void PlaceCaret();
  Ref<Graphic> caret_graphic_;
  double focusTime_ = 0;
  std::u32string Filter(std::u32string_view typed) const;
  void Changed();
  void Refresh();
  std::string text_;
  std::u32string chars_;
  std::string composition_;
  int caret_ = 0;
  bool focused_ = false;
};

}  // namespace engine::ui
