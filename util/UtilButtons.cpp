// Util's button helpers: a whole tree of buttons switched off (dimmed) or back on.
#include "engine/core/GameObject.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "util/Util.h"

namespace Util {

namespace {
constexpr float kFadeSeconds = 1;

// Recurses through obj and all its descendants, changing only the components each one has. Images
// fade over kFadeSeconds, while buttons and labels switch at once. obj must not be null, which
// both callers check first.
void Apply(engine::GameObject* obj, bool enable, float imageAlpha, engine::Color labelColor) {
  if (auto* button = obj->GetComponent<engine::ui::Button>()) button->setEnabled(enable);
  if (auto* image = obj->GetComponent<engine::ui::Image>()) {
    engine::Tweens::Fade(image, imageAlpha, kFadeSeconds).SetUpdate(true);
  }
  if (auto* label = obj->GetComponent<engine::ui::Text>()) label->setColor(labelColor);
  for (engine::Transform* child : obj->transform()->children()) Apply(child->gameObject(), enable, imageAlpha, labelColor);
}
}  // namespace

void ButtonDisable(engine::GameObject* obj) {
  if (obj) Apply(obj, false, 0.5f, {1, 1, 1, 0.2f});
}

void ButtonRestore(engine::GameObject* obj) {
  // The label colour is replaced whole, so labels end up opaque white whatever tint they had
  // before.
  if (obj) Apply(obj, true, 1, {1, 1, 1, 1});
}

}  // namespace Util
