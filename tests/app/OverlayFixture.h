// A scene with a root "Canvas" and small stand-ins for the overlay templates, built from the same
// components as the game's, for the toast, busy overlay and timer tests.
#pragma once

#include <memory>
#include <string>

#include "app/Loading.h"
#include "app/Show.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneManager.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace apptest {

// Returns the RectTransform, not the object, so callers can stretch it at once and reach the
// object through gameObject(). A null parent leaves the node without one, as the template roots
// need.
inline engine::ui::RectTransform* UiNode(const std::string& name, engine::Transform* parent) {
  auto* obj = engine::GameObject::Create(name, parent);
  return obj->AddComponent<engine::ui::RectTransform>();
}

// Read inside the template's builder, not at registration, so a new value takes effect with the
// next overlay that is built.
inline int gLoadingPictures = 7;

// Registers with Engine::Current(), so an engine must exist first, and the templates must be in
// place before a test calls Show.
inline void RegisterOverlayStandIns() {
  auto& resources = engine::Engine::Current().resources();
  resources.Register(Zenmoor::Base::Loading::kTemplate, [] {
    auto* root = UiNode("Loading", nullptr);
    root->StretchToParent();
    auto* loading = root->gameObject()->AddComponent<Zenmoor::Base::Loading>();
    for (int i = 0; i < gLoadingPictures; ++i) {
      // The pictures look alike, so a test can tell which one was picked only by comparing the
      // sprites themselves.
      loading->background.push_back(engine::Sprite::FromCanvas(engine::PixelCanvas(2, 2, engine::Color::black())));
    }
    auto* back = root->gameObject()->AddComponent<engine::ui::Image>();
    // With a picture count of 0 the image keeps no sprite, and indexing the empty list is avoided.
    if (!loading->background.empty()) back->sprite = loading->background[0];
    loading->back = back;
    loading->loadingImage = UiNode("loadingImage", root->transform())->gameObject();
    loading->loadingText = UiNode("loadingText", root->transform())->gameObject()->AddComponent<engine::ui::Text>();
    return root->gameObject();
  });
  resources.Register(Zenmoor::Base::Show::kTemplate, [] {
    auto* root = UiNode("Show", nullptr);
    root->StretchToParent();
    auto* toast = root->gameObject()->AddComponent<Zenmoor::Base::Show>();
    auto* box = UiNode("background", root->transform());
    toast->background = box->gameObject()->AddComponent<engine::ui::Image>();
    box->gameObject()->SetActive(false);  // as the game's template: shown with its first message
    // Placed under the box rather than the root, so the text is hidden and shown together with its
    // background.
    auto* text = UiNode("messagesText", box->transform());
    text->StretchToParent();
    toast->messagesText = text->gameObject()->AddComponent<engine::ui::Text>();
    toast->textRt = text;
    return root->gameObject();
  });
}

// Scenes "First" (0) and "Second" (1), each with a root "Canvas"; "Bare" (2) without one.
inline void RegisterScenes() {
  auto& scenes = engine::Engine::Current().scenes();
  scenes.Register("First", 0, [] { engine::ui::Canvas::Create(); });
  scenes.Register("Second", 1, [] { engine::ui::Canvas::Create(); });
  scenes.Register("Bare", 2, [] { engine::GameObject::Create("Nothing"); });
}

// LoadScene only asks for the switch; the step carries it out. That step also spends 1/60 s, which
// counts towards timers already running.
inline void Enter(engine::Engine& engine, const char* scene) {
  engine::SceneManager::LoadScene(scene);
  engine.Step(1 / 60.f);
}

// True only for a direct child of an object named "Canvas"; a null object or one without a parent
// gives false.
inline bool UnderCanvas(engine::GameObject* obj) {
  auto* parent = obj ? obj->transform()->parent() : nullptr;
  return parent && parent->gameObject()->name() == "Canvas";
}

}  // namespace apptest
