// Dropdown: a choice among options with captions. Its caption text shows the chosen option; a
// click opens a list of the options above everything else, and choosing one (or pressing outside
// the list) closes it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UIEvent.h"

namespace engine {
class GameObject;
class Sprite;
}  // namespace engine

namespace engine::ui {

struct OptionData {
  std::string text;
  std::shared_ptr<Sprite> image;
};

class Dropdown : public Selectable {
 public:
  Ref<Text> captionText;
  float itemHeight = 80;
  // The open list's look. Without pictures it is a plain white panel with square rows. `listSprite`
  // is stretched over the panel, `itemSprite` under each row (tinted by the row colours), and the
  // rows sit `listPadding` inside the panel's edges.
  std::shared_ptr<Sprite> listSprite;
  std::shared_ptr<Sprite> itemSprite;
  Color itemColor = Color::white();
  Color selectedItemColor{0.85f, 0.9f, 1, 1};
  float listPadding = 0;
  float itemTextInset = 20;
  UIEvent<int> onValueChanged;

  const std::vector<OptionData>& options() const { return options_; }
  void SetOptions(std::vector<OptionData> options);
  void AddOptions(const std::vector<std::string>& captions);
  void ClearOptions();
  int value() const { return value_; }
  void setValue(int v);  // clamped to the options; listeners run when it changes
  void SetValueWithoutNotify(int v);
  // The caption of the chosen option ("" without options).
  std::string shownCaption() const;
  void RefreshShownValue();

  void Show();
  void Hide();
  bool isExpanded() const { return static_cast<bool>(list_); }
  GameObject* listObject() const { return list_.get(); }

  void OnPointerClick(PointerEventData& data) override;
  void Awake() override;
  void OnDisable() override;

 private:
  void Set(int v, bool notify);
  std::vector<OptionData> options_;
  int value_ = 0;
  Ref<GameObject> list_;     // the open list, under the root canvas
};

}  // namespace engine::ui
