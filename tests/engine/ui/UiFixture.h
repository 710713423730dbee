// Small helpers shared by the UI tests: a screen-sized canvas at the reference resolution and
// quick ways to place rectangles, images and buttons on it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace uitest {

using namespace engine;
using namespace engine::ui;

struct UiFixture : ::testing::Test {
  Engine engine;
  Canvas* canvas = Canvas::Create();

  // A rectangle with point anchors at the parent's centre: `centre` and `size` in canvas units.
  RectTransform* Box(const std::string& name, Vector2 centre, Vector2 size, Transform* parent = nullptr) {
    GameObject* obj = GameObject::Create(name, parent ? parent : canvas->transform());
    auto* rt = obj->AddComponent<RectTransform>();
    rt->setSizeDelta(size);
    rt->setAnchoredPosition(centre);
    return rt;
  }
  Image* Panel(const std::string& name, Vector2 centre, Vector2 size, Color color, Transform* parent = nullptr) {
    auto* img = Box(name, centre, size, parent)->gameObject()->AddComponent<Image>();
    img->setColor(color);
    return img;
  }
  Button* MakeButton(const std::string& name, Vector2 centre, Vector2 size, int* clicks, Transform* parent = nullptr) {
    GameObject* obj = Panel(name, centre, size, Color::white(), parent)->gameObject();
    auto* b = obj->AddComponent<Button>();
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // Canvas units to screen pixels at the default screen (which is the reference resolution).
  static Vector2 Screen(Vector2 canvasFromCentre) { return canvasFromCentre + Vector2{540, 960}; }
  void Tap(Vector2 screen) {
    auto& es = EventSystem::Get();
    es.ProcessPointer({screen, true, true, false, {}});
    es.ProcessPointer({screen, false, false, true, {}});
  }
};

}  // namespace uitest
