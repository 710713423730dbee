/*
 * Shows short messages on a single toast object that is created on demand. View() obtains the
 * toast, _show() sizes the box, sets the text and starts the timer, and HideThis() destroys the
 * object when the time is up. The static _instance is what lets a later message find the toast
 * still showing.
 */
#include "app/Show.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/KeptOverlays.h"
#include "engine/render/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "util/RectTransformExtension.h"
#include "util/Util.h"

namespace Zenmoor::Base {

engine::Ref<Show> Show::_instance;

Show* Show::instance() {
  Show* live = _instance.get();
  return live && !live->destroyPending() ? live : nullptr;
}

Show* Show::Obtain() {
  // Reuses the live toast; one with destruction pending is skipped by instance(), and a new one is
  // attached instead.
  if (Show* live = instance()) return live;
  engine::GameObject* obj = KeptOverlays::Attach(kTemplate);
  if (!obj) return nullptr;
  auto* toast = obj->GetComponentInChildren<Show>(true);
  if (!toast) return nullptr;
  _instance = toast;
  if (auto* rt = obj->GetComponent<engine::ui::RectTransform>()) rt->setPivot({0.5f, rt->pivot().y});
  return toast;
}

engine::Vector2 Show::BoxSize(float textWidth) {
  float height = 96;
  float width = textWidth + 100;
  if (textWidth > 800) {
    float lines = textWidth / 800;
    // A width of 300 gives a 400 x 96 box and 2000 gives 900 x 96; 2800 is 3.5 lines, rounded down
    // to 3, so the height is 3 * 44 + 96 = 228.
    if (lines > 3) height = std::floor(lines) * 44 + 96;
    width = 900;
  }
  return {width, height};
}

float Show::DrawScale(float boxWidth) {
  if (boxWidth <= 0) return kDrawScale;
  // A box 400 wide is drawn at the full 1.8, while one 900 wide is held to 1000 / 900, about 1.11.
  return std::min(kDrawScale, kMaxDrawnWidth / boxWidth);
}

float Show::MeasureText(std::string_view message) {
  float width = 0;
  for (char32_t c : engine::ui::DecodeUtf8(engine::ui::SanitizeUtf8(message))) {
    width += static_cast<float>(engine::Text::GlyphAdvance(c, kMeasureFontSize, false));
  }
  return width;
}

void Show::View(std::string_view message) {
  if (message.empty()) return;
  if (Show* toast = Obtain()) toast->_show(message);
}

void Show::View(std::string_view message, float delay) {
  if (message.empty()) return;
  Show* toast = Obtain();
  if (!toast) return;
  toast->StartRoutine(Util::DelayCallback(
      [text = std::string(message)] {
        if (Show* current = instance()) current->_show(text);
      },
      delay));
}

void Show::_show(std::string_view message) {
  if (background && textRt) {
    engine::Vector2 box = BoxSize(MeasureText(message));
    if (auto* rt = background->rectTransform()) {
      RectTransformExtension::SetWidth(rt, box.x);
      RectTransformExtension::SetHeight(rt, box.y);
      const float scale = DrawScale(box.x);
      rt->transform()->setLocalScale({scale, scale, 1});
    }
  }
  if (auto* label = messagesText.get()) label->setText(message);
  // Activated before the timer starts, since this object hosts the routine.
  gameObject()->SetActive(true);
  if (auto* box = background.get()) box->gameObject()->SetActive(true);
  StartRoutine(Util::DelayToInvokeDo([this] { HideThis(); }, kVisibleSeconds));
}

void Show::HideThis() {
  gameObject()->SetActive(false);
  engine::Destroy(gameObject());
  // Cleared at once, without waiting for OnDestroy(), so the next View() attaches a new toast.
  if (_instance.get() == this) _instance.reset();
}

void Show::Awake() { _instance = this; }

void Show::OnDestroy() {
  if (_instance.get() == this) _instance.reset();
}

}  // namespace Zenmoor::Base

namespace Util {
void OnCopy(std::string_view value) {
  CopyToClipboard(value);
  Zenmoor::Base::Show::View("复制成功！");
}
}  // namespace Util
