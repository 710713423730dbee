/*
 * Two engine hooks move the overlays between canvases. Keep registers an overlay; at the end of a
 * frame BeforeSwitch unparents the registered ones if the first pending load is about to activate,
 * and Reattach puts them under the canvas it finds in the Input phase. detached_ carries them from
 * one hook to the other.
 */
#include "app/KeptOverlays.h"

#include <algorithm>

#include "engine/core/Resources.h"
#include "engine/core/SceneManager.h"

namespace Zenmoor::Base {

KeptOverlays::KeptOverlays() {
  auto& engine = engine::Engine::Current();
  endHook_ = engine.AddHook(engine::Phase::EndFrame, [this] { BeforeSwitch(); });
  inputHook_ = engine.AddHook(engine::Phase::Input, [this] { Reattach(); }, engine::HookOrder::SceneAttach);
}

KeptOverlays::~KeptOverlays() {
  // Both hooks capture this, so they must not outlive the service; the engine itself may be gone
  // by now.
  if (auto* engine = engine::Engine::TryCurrent()) {
    engine->RemoveHook(endHook_);
    engine->RemoveHook(inputHook_);
  }
}

engine::GameObject* KeptOverlays::Attach(const char* templatePath) {
  engine::GameObject* canvas = engine::GameObject::Find("Canvas");
  if (!canvas) return nullptr;
  engine::GameObject* obj = engine::Instantiate(engine::Resources::Load(templatePath));
  if (!obj) return nullptr;
  engine::DontDestroyOnLoad(obj);
  obj->transform()->SetParent(canvas->transform(), false);
  obj->transform()->setLocalScale({1, 1, 1});
  Get().Keep(obj);
  return obj;
}

void KeptOverlays::Keep(engine::GameObject* overlay) {
  // Dead references go first, and an overlay kept twice is listed once, so it is also detached
  // once.
  std::erase_if(overlays_, [](const auto& r) { return !r; });
  if (std::none_of(overlays_.begin(), overlays_.end(), [&](const auto& r) { return r.get() == overlay; })) {
    overlays_.push_back(overlay);
  }
}

void KeptOverlays::BeforeSwitch() {
  const auto& pending = engine::Engine::Current().scenes().pending;
  if (pending.empty()) return;
  const auto& next = pending.front();
  // A load that is still held does not switch scenes yet, so the overlays stay on their canvas.
  if (next.op && !next.op->allowSceneActivation) return;
  if (!engine::Engine::Current().scenes().Find(next.buildIndex)) return;
  for (auto& ref : overlays_) {
    engine::GameObject* obj = ref.get();
    // An overlay without a parent may still be waiting in detached_ for a canvas; skipping it
    // avoids a second entry.
    if (!obj || obj->destroyPending() || !obj->transform()->parent()) continue;
    obj->transform()->SetParent(nullptr, false);
    detached_.push_back(ref);
  }
}

void KeptOverlays::Reattach() {
  if (detached_.empty()) return;
  engine::GameObject* canvas = engine::GameObject::Find("Canvas");
  if (!canvas) return;  // a later scene with a canvas takes them
  for (auto& ref : detached_) {
    if (engine::GameObject* obj = ref.get(); obj && !obj->destroyPending()) {
      obj->transform()->SetParent(canvas->transform(), false);
    }
  }
  detached_.clear();
}

}  // namespace Zenmoor::Base
