// The app controller's object and the quit dialog: a dimmed screen with a rounded panel, its
// question and the continue, quit and close buttons.
#include <string>

#include "app/AppController.h"
#include "app/AppQuitController.h"
#include "content/app/ShellKit.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace content::app {

namespace {

using engine::Color;
using engine::Vector2;

const Color kPanel = Color::FromBytes(0xff, 0xf8, 0xec);
const Color kInk = Color::FromBytes(0x3a, 0x2e, 0x4f);
const Color kPrimary = Color::FromBytes(0xff, 0x9f, 0x1c);
const Color kAccent = Color::FromBytes(0x2e, 0xc4, 0xb6);
const Color kSoft = Color::FromBytes(0x7a, 0x6e, 0x8c);

engine::ui::Button* DialogButton(const char* name, engine::Transform* parent, Vector2 anchor, Vector2 size, Color fill,
                                 const char* caption) {
  auto* box = RoundedBox(name, parent, anchor, size, fill, size.y / 2);
  box->raycastTarget = true;
  auto* button = box->gameObject()->AddComponent<engine::ui::Button>();
  auto* label = Label("Text", box->transform(), caption, {0, 0}, size, 44, Color::white());
  label->fontStyle = engine::ui::FontStyle::Bold;
  return button;
}

engine::GameObject* BuildApp() {
  auto* obj = engine::GameObject::Create("App");
  auto* controller = obj->AddComponent<Zenmoor::Base::AppController>();
  controller->statusBar = true;
  controller->states = Zenmoor::Base::AndroidStatusBar::States::Visible;
  return obj;
}

engine::GameObject* BuildAppQuit() {
  auto* root = FullNode("AppQuit", nullptr);
  auto* dim = root->gameObject()->AddComponent<engine::ui::Image>();
  dim->setColor(Color(0.05f, 0.06f, 0.12f, 0.62f));  // also keeps presses off the screen below
  auto* dialog = root->gameObject()->AddComponent<Zenmoor::Base::AppQuitController>();

  auto* panel = RoundedBox("Panel", root->transform(), {0.5f, 0.5f}, {860, 560}, kPanel, 48);
  auto* t = panel->transform();
  Label("Title", t, "退出游戏", {0, 190}, {700, 80}, 56, kInk)->fontStyle = engine::ui::FontStyle::Bold;
  Label("Message", t, "确定要退出游戏吗？", {0, 60}, {760, 90}, 42, kSoft);

  auto* keep = DialogButton("ContinueButton", t, {0.28f, 0.2f}, {340, 120}, kAccent, "继续游戏");
  keep->onClick.AddListener([dialog = engine::Ref<Zenmoor::Base::AppQuitController>(dialog)] {
    if (dialog) dialog->onClickContinuePlay();
  });
  auto* quit = DialogButton("QuitButton", t, {0.72f, 0.2f}, {340, 120}, kPrimary, "退出");
  quit->onClick.AddListener([dialog = engine::Ref<Zenmoor::Base::AppQuitController>(dialog)] {
    if (dialog) dialog->onClickQuit();
  });
  auto* close = DialogButton("CloseButton", t, {1, 1}, {96, 96}, kSoft, "×");
  close->onClick.AddListener([dialog = engine::Ref<Zenmoor::Base::AppQuitController>(dialog)] {
    if (dialog) dialog->onClickClose();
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
