// The one live instance of an overlay or dialog built from its template under the scene's "Canvas"
// (the loaders' overlays, the battle guide, the account dialogs).
#pragma once

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Resources.h"
#include "engine/core/Transform.h"

namespace Zenmoor::Base {

// `instance` while it lives and is not being destroyed; otherwise a new copy of the template under
// "Canvas" (local placement, scale 1) whose T, found among the copy's objects, becomes `instance`.
// Null when the scene has no "Canvas" or the template cannot be built.
template <class T>
T* OpenOverlay(engine::Ref<T>& instance, const char* templatePath) {
  if (T* live = instance.get(); live && !live->destroyPending()) return live;
  engine::GameObject* canvas = engine::GameObject::Find("Canvas");
  if (!canvas) return nullptr;
  engine::GameObject* obj = engine::Instantiate(engine::Resources::Load(templatePath));
  if (!obj) return nullptr;
  obj->transform()->SetParent(canvas->transform(), false);
  obj->transform()->setLocalScale({1, 1, 1});
  T* overlay = obj->GetComponentInChildren<T>(true);
  if (overlay) instance = overlay;
  return overlay;
}

// `instance` while it lives; otherwise a new copy of the template under "Canvas" (local placement),
// with a T added on its root when the template has none, which becomes `instance`. Null when the
// scene has no "Canvas" or the template is missing.
template <class T>
T* OpenDialog(engine::Ref<T>& instance, const char* templatePath) {
  if (instance) return instance.get();
  engine::GameObject* canvas = engine::GameObject::Find("Canvas");
  if (!canvas) return nullptr;
  const auto* original = engine::Resources::Load(templatePath);
  if (!original) return nullptr;
  engine::GameObject* dialog = engine::Instantiate(original);
  if (!dialog) return nullptr;
  T* controller = dialog->GetComponent<T>();
  if (!controller) controller = dialog->AddComponent<T>();
  dialog->transform()->SetParent(canvas->transform(), false);
  instance = controller;
  return controller;
}

}  // namespace Zenmoor::Base
