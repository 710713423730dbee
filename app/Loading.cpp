/*
 * Static calls drive a shared overlay through _instance. Show and SetMessage get it from Obtain,
 * which builds one when none is live, and Hide destroys it.
 */
#include "app/Loading.h"

#include "app/KeptOverlays.h"
#include "app/TimerEx.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "util/Util.h"

namespace Zenmoor::Base {

engine::Ref<Loading> Loading::_instance;

Loading* Loading::instance() {
  Loading* live = _instance.get();
  // An overlay awaiting destruction counts as none, so Show builds a new one instead of reviving
  // it.
  return live && !live->destroyPending() ? live : nullptr;
}

Loading* Loading::Obtain() {
  if (Loading* live = instance()) return live;
  engine::GameObject* obj = KeptOverlays::Attach(kTemplate);
  if (!obj) return nullptr;
  auto* overlay = obj->GetComponentInChildren<Loading>(true);
  if (!overlay) return nullptr;
  _instance = overlay;
  // Done once per built overlay, since repeating it would add up: a pivot y of 0.5 becomes 1.
  if (auto* rt = obj->GetComponent<engine::ui::RectTransform>()) rt->setPivot({0, rt->pivot().y + 0.5f});
  return overlay;
}

void Loading::ShowWithText(std::string_view text) {
  gameObject()->SetActive(true);
  // A later Show does not extend the time: shown at 0 and again at 15 seconds, the overlay still
  // hides at 20.
  TimerEx::Schedule(this, kAutoHideSeconds, [] { Loading::Hide(); });
  if (auto* label = loadingText.get()) label->setText(text);
}

void Loading::Show(LoadingStyle style) {
  Loading* overlay = Obtain();
  if (!overlay) return;
  if (style != LoadingStyle::clear && overlay->background.size() >= 5) {
    if (auto* image = overlay->back.get()) {
      // The upper bound must be exclusive: five pictures allow indexes 2, 3 and 4.
      image->sprite = overlay->background[Util::RandomRange(2, static_cast<int>(overlay->background.size()))];
    }
  }
  overlay->ShowWithText(kDefaultText);
}

void Loading::Show(std::string_view message) {
  Loading* overlay = Obtain();
  if (!overlay) return;
  overlay->ShowWithText(message.empty() ? std::string_view(kEmptyMessageText) : message);
}

void Loading::SetMessage(std::string_view message) {
  Loading* overlay = Obtain();
  if (!overlay) return;
  if (auto* label = overlay->loadingText.get()) label->setText(message);
}

void Loading::Hide() {
  Loading* overlay = instance();
  if (!overlay) return;
  overlay->gameObject()->SetActive(false);
  // Destruction is deferred, so the line above takes the overlay off the screen first.
  engine::Destroy(overlay->gameObject());
  _instance.reset();
}

void Loading::Awake() { _instance = this; }

void Loading::Update() {
  if (auto* spinner = loadingImage.get()) spinner->transform()->Rotate({0, 0, kSpinDegreesPerFrame});
}

void Loading::OnDestroy() {
  // An old overlay destroyed late must not clear the reference to a newer one.
  if (_instance.get() == this) _instance.reset();
}

}  // namespace Zenmoor::Base
