// The app controller's object and the quit dialog: a dimmed screen with the screen kit's dialog
// card, its question and the continue, quit and close buttons.
#include <string>

#include "app/AppController.h"
#include "app/AppQuitController.h"
#include "content/app/ShellKit.h"
#include "content/scenes/ScreenKit.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/PixelCanvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content::app {

namespace {

using engine::Color;
using engine::Vector2;
// The screen kit's builders; this folder's own Node, FullNode and Label stay for the toast.
using content::scenes::PillButton;
using content::scenes::RoundButton;
using content::scenes::RoundedPanel;
namespace Palette = content::scenes::Palette;
namespace ui = engine::ui;

void GlyphCross(engine::PixelCanvas& c) {
  const float s = static_cast<float>(c.width());
  c.DrawLine({s * 0.32f, s * 0.32f}, {s * 0.68f, s * 0.68f}, s * 0.1f, Palette::White);
  c.DrawLine({s * 0.68f, s * 0.32f}, {s * 0.32f, s * 0.68f}, s * 0.1f, Palette::White);
}

engine::GameObject* BuildApp() {
  auto* obj = engine::GameObject::Create("App");
  auto* controller = obj->AddComponent<Zenmoor::Base::AppController>();
  controller->statusBar = true;
  controller->states = Zenmoor::Base::AndroidStatusBar::States::Visible;
  return obj;
}

engine::GameObject* BuildAppQuit() {
  auto* root = scenes::FullNode("AppQuit", nullptr);
  auto* dim = root->gameObject()->AddComponent<ui::Image>();
  dim->setColor(Palette::Shade);  // also keeps presses off the screen below
  auto* dialog = root->gameObject()->AddComponent<Zenmoor::Base::AppQuitController>();
  engine::Ref<Zenmoor::Base::AppQuitController> self(dialog);

  // The same card as the other dialogs: a rimmed panel, a title banner across its top edge, a close
  // cross in its corner.
  const Vector2 size{880, 640};
  auto* panel = RoundedPanel("Panel", root->transform(), {0, 0}, size, Palette::Panel, 60, Palette::PanelEdge, 8);
  auto* t = panel->transform();
  auto* banner = RoundedPanel("Banner", t, {0, size.y / 2 - 10}, {520, 140}, Palette::Primary, 70, Palette::White, 6);
  scenes::Label("Title", banner->transform(), "退出游戏", {0, 2}, {480, 120}, 64, Palette::White,
                ui::TextAnchor::MiddleCenter, true);
  scenes::Label("Message", t, "确定要退出游戏吗？", {0, 70}, {780, 100}, 48, Palette::Ink);
  PillButton("ContinueButton", t, "继续游戏", {-195, -160}, {350, 150}, Palette::Accent, Palette::AccentDark, [self] {
    if (self) self->onClickContinuePlay();
  }, 52);
  PillButton("QuitButton", t, "退出", {195, -160}, {350, 150}, Palette::Primary, Palette::PrimaryDark, [self] {
    if (self) self->onClickQuit();
  }, 52);
  RoundButton("CloseButton", t, {size.x / 2 - 60, size.y / 2 - 60}, 100, Palette::Danger, Palette::DangerDark,
              GlyphCross, [self] {
                if (self) self->onClickClose();
              });
  root->gameObject()->SetActive(false);  // shown by the back key
  return root->gameObject();
}

}  // namespace

void RegisterAppTemplates() {
  auto& resources = engine::Engine::Current().resources();
  resources.Register(Zenmoor::Base::AppController::kTemplate, BuildApp);
  resources.Register(Zenmoor::Base::AppQuitController::kTemplate, BuildAppQuit);
}

}  // namespace content::app
