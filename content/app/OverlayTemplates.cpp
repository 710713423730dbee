// The busy overlay and the toast, drawn by code: a dimmed panel with a dotted spinner, and a
// rounded dark box with white text.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/Loading.h"
#include "app/Show.h"
#include "content/app/AppShell.h"
#include "content/app/ShellKit.h"
#include "content/art/PaintCache.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content::app {

namespace {

using engine::Color;
using engine::Vector2;

// Twelve dots round a circle, fading along the turn.
std::shared_ptr<engine::Sprite> SpinnerSprite() {
  return art::PaintCache::Get().Canvas(art::ArtKey("spinner"), [] {
    engine::PixelCanvas canvas(128, 128);
    for (int i = 0; i < 12; ++i) {
      float angle = static_cast<float>(i) * engine::kPi * 2 / 12;
      Vector2 centre{64 + 46 * std::cos(angle), 64 - 46 * std::sin(angle)};
      float alpha = 0.2f + 0.8f * static_cast<float>(i) / 11;
      canvas.FillCircle(centre, 6.5f + 3.0f * static_cast<float>(i) / 11, Color(1, 1, 1, alpha));
    }
    return canvas;
  });
}

// A dimming picture: a soft vertical gradient of the tint.
std::shared_ptr<engine::Sprite> DimSprite(Color top, Color bottom) {
  return art::PaintCache::Get().Canvas(art::ArtKey("dim").Add(top).Add(bottom), [&] {
    engine::PixelCanvas canvas(8, 64);
    canvas.FillRect({0, 0, 8, 64}, engine::Paint::Linear({0, 0}, {0, 64}, top, bottom));
    return canvas;
  });
}

engine::GameObject* BuildLoading() {
  auto* root = FullNode("Loading", nullptr);
  auto* loading = root->gameObject()->AddComponent<Zenmoor::Base::Loading>();

  // One picture per style, in the order of LoadingStyle; the first is the plain dimming.
  const Color tints[] = {{0.02f, 0.03f, 0.08f, 0.55f}, {0.85f, 0.87f, 0.9f, 0.55f}, {0.25f, 0.27f, 0.3f, 0.62f},
                         {0.04f, 0.2f, 0.1f, 0.62f},   {0.25f, 0.04f, 0.06f, 0.62f}, {0.25f, 0.2f, 0.02f, 0.62f},
                         {0.03f, 0.08f, 0.25f, 0.62f}};
  for (Color tint : tints) {
    Color deeper{tint.r * 0.6f, tint.g * 0.6f, tint.b * 0.6f, std::min(1.0f, tint.a + 0.12f)};
    loading->background.push_back(DimSprite(tint, deeper));
  }
  auto* back = root->gameObject()->AddComponent<engine::ui::Image>();
  back->sprite = loading->background[0];
  loading->back = back;

  auto* spinner = Node("loadingImage", root->transform(), {0, 40}, {128, 128});
  spinner->gameObject()->AddComponent<engine::ui::Image>()->sprite = SpinnerSprite();
  loading->loadingImage = spinner->gameObject();

  loading->loadingText = Label("loadingText", root->transform(), Zenmoor::Base::Loading::kDefaultText, {0, -80},
                               {900, 60}, 36, Color::white());
  return root->gameObject();
}

engine::GameObject* BuildShow() {
  auto* root = FullNode("Show", nullptr);
  auto* toast = root->gameObject()->AddComponent<Zenmoor::Base::Show>();
  // Above the middle of the screen: below the title bars, above the board's lower half and the
  // menus' buttons, which stay pressable and visible under a notice.
  auto* box = RoundedBox("background", root->transform(), {0.5f, 0.67f}, {600, 96}, Color(0.1f, 0.1f, 0.12f, 0.86f),
                         24);
  box->gameObject()->SetActive(false);  // shown with its first message
  toast->background = box;
  auto* text = Label("messagesText", box->transform(), "", {0, 0}, {500, 96}, Zenmoor::Base::Show::kMeasureFontSize,
                     Color::white());
  auto* textRt = text->rectTransform();
  textRt->setAnchors({0, 0}, {1, 1});
  textRt->setOffsetMin({30, 8});
  textRt->setOffsetMax({-30, -8});
  text->raycastTarget = false;
  toast->messagesText = text;
  toast->textRt = textRt;
  return root->gameObject();
}

}  // namespace

void RegisterOverlayTemplates() {
  auto& resources = engine::Engine::Current().resources();
  resources.Register(Zenmoor::Base::Loading::kTemplate, BuildLoading);
  resources.Register(Zenmoor::Base::Show::kTemplate, BuildShow);
}

}  // namespace content::app
