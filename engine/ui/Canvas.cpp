/*
 * Builds canvases and fits root ones to the screen. Create passes a new root straight to
 * FitToScreen, which takes its scale from scaleFactor and sizes the rectangle so that, once
 * scaled, it covers the screen. OnEnable and OnDisable add the canvas to UISystem and take it out
 * again.
 */
#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace engine::ui {

Canvas* Canvas::Create(std::string name, int order, Transform* parent) {
  GameObject* obj = GameObject::Create(std::move(name), parent);
  if (!obj->GetComponent<RectTransform>()) obj->AddComponent<RectTransform>();
  auto* canvas = obj->AddComponent<Canvas>();
  canvas->sortingOrder = order;
  if (canvas->isRootCanvas()) canvas->FitToScreen();
  return canvas;
}

Canvas* Canvas::FindRoot() {
  GameObject* obj = GameObject::Find("Canvas");
  return obj ? obj->GetComponent<Canvas>() : nullptr;
}

bool Canvas::isRootCanvas() const {
  Transform* p = transform()->parent();
  return !p || !p->gameObject()->GetComponentInParent<Canvas>();
}

Canvas* Canvas::rootCanvas() {
  Canvas* root = this;
  for (Transform* p = transform()->parent(); p; p = p->parent()) {
    if (auto* c = p->gameObject()->GetComponent<Canvas>()) root = c;
  }
  return root;
}

// Blending the logarithms treats doubling and halving as equal and opposite. With a 1080 x 1920
// reference, a 2160 x 1920 screen gives w = 1 and h = 0, so a match of 0.5 yields 2^0.5, about
// 1.41.
float Canvas::scaleFactor() const {
  Vector2 screen = UISystem::Get().screenSize();
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
  float w = std::log2(screen.x / referenceResolution.x);
  float h = std::log2(screen.y / referenceResolution.y);
  float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
  return std::exp2(w + (h - w) * m);
}

RectTransform* Canvas::rectTransform() const { return GetComponent<RectTransform>(); }

void Canvas::FitToScreen() {
  RectTransform* rt = rectTransform();
  if (!rt || !isRootCanvas()) return;
  Vector2 screen = UISystem::Get().screenSize();
  float scale = scaleFactor();
  transform()->setLocalScale({scale, scale, 1});
  transform()->setLocalRotation(Quaternion::identity());
  rt->setAnchors({0, 0}, {0, 0});
  rt->setPivot({0.5f, 0.5f});
  rt->setSizeDelta(screen / scale);
  // With no parent rectangle the anchored position is the local position: the screen's centre.
  rt->setAnchoredPosition(screen / 2);
}

void Canvas::OnEnable() {
  auto& ui = UISystem::Get();
  // Zero means no serial yet; a canvas enabled again keeps its first one, and so its place among
  // equal sorting orders.
  if (!serial_) serial_ = ui.NextSerial();
  ui.Register(this);
}

void Canvas::OnDisable() {
  if (Engine* e = Engine::TryCurrent()) {
    if (auto* ui = e->FindService<UISystem>()) ui->Unregister(this);
  }
}

}  // namespace engine::ui
