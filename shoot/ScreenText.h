// Small helpers of the shooter's screens: labels that get new text only when their number changes
// (a frame whose numbers stand still makes no text), and parts a scene may lack.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Text.h"

namespace Zenmoor::Game::Shoot {

// Writes `prefix` followed by `value` into the label unless `shown` already holds that value.
void ShowNumber(const engine::Ref<engine::ui::Text>& label, int64_t value, std::optional<int64_t>& shown,
                std::string_view prefix = {});
// Writes a fixed text in place of the number, once; the next number is written again.
void ShowText(const engine::Ref<engine::ui::Text>& label, std::string_view text, std::optional<int64_t>& shown);

inline void SetActive(const engine::Ref<engine::GameObject>& obj, bool on) {
  if (engine::GameObject* o = obj.get()) o->SetActive(on);
}
template <class T>
void SetActive(const engine::Ref<T>& component, bool on) {
  if (T* c = component.get()) c->gameObject()->SetActive(on);
}

}  // namespace Zenmoor::Game::Shoot
