/*
 * Connects the Button on the same object to a component's OnButtonClick() through one template
 * that both classes call from Start().
 */
#include "app/UIButtonBaseHome.h"

#include "app/Sences.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"

namespace Zenmoor::Base {
namespace {

template <class T>
void BindClick(T* self) {
  auto* button = self->gameObject()->template GetComponent<engine::ui::Button>();
  if (!button) {
    engine::Debug::LogWarning("button component missing on " + self->gameObject()->name());
    return;
  }
  // The listener holds a checked reference instead of a bare pointer, so a click after the
  // component is gone does nothing.
  engine::Ref<T> ref(self);
  button->onClick.AddListener([ref] {
    if (ref) ref->OnButtonClick();
  });
}

}  // namespace

void UIButtonBaseHome::Start() { BindClick(this); }

void UIButtonBaseHome::OnButtonClick() { Sences::LoadScene(SceneNames::BattleMain); }

void BaseButton::Start() { BindClick(this); }

}  // namespace Zenmoor::Base
