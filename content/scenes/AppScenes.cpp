/*
 * Builds the app's plain scenes (start, home, clearing, big winner and guide) along with the two
 * loading overlays and the text object for the start scene's titles. RegisterAppScenes is the
 * entry point: it stores a builder for each, and every scene builder is wrapped so that the app
 * controller is fetched before the scene is made. Scene builders put their widgets on a fresh
 * canvas, while the overlays are built without a parent and have their bar and percentage linked
 * to the loading component by node name.
 */
#include <string>

#include "app/AdText.h"
#include "app/AppController.h"
#include "app/AsyncLoadGame.h"
#include "app/AsyncLoadMessage.h"
#include "app/ClearSceneData.h"
#include "app/NewAsyncLoadScene.h"
#include "app/Sences.h"
#include "content/scenes/Scenes.h"
#include "content/scenes/ScreenKit.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Canvas.h"

namespace content::scenes {

namespace {

using engine::Color;
using engine::PixelCanvas;
using engine::Vector2;
namespace ui = engine::ui;
namespace Names = Zenmoor::Base::SceneNames;

// The start scene loads the text object by this name and RegisterAppScenes registers it under the
// same one.
constexpr const char* kAdTextTemplate = "Prefab/_BASE/AdText";

ui::Canvas* SceneCanvas() { return ui::Canvas::Create("Canvas"); }

// The start scene uses this for its titles in depth; the other scene builders here make a canvas
// and no camera.
engine::Camera* SceneCamera(bool perspective, Color background) {
  auto* obj = engine::GameObject::Create("Main Camera");
  obj->setTag("MainCamera");
  auto* cam = obj->AddComponent<engine::Camera>();
  cam->orthographic = !perspective;
  cam->backgroundColor = background;
  // The camera stands back at z -10, so objects around the world's origin lie in front of it.
  obj->transform()->setPosition({0, 0, -10});
  return cam;
}

// The game's title drawn by code: a cell and a virus facing each other over a ribbon banner.
ui::Image* TitleBanner(engine::Transform* parent, Vector2 pos, const std::string& title) {
  auto* banner = RoundedPanel("Banner", parent, pos, {860, 230}, Palette::Primary, 115, Palette::White, 8);
  Label("Title", banner->transform(), title, {0, 4}, {820, 200}, 112, Palette::White, ui::TextAnchor::MiddleCenter,
        true);
  // The two figures are placed relative to the banner, 400 to each side and 150 above its centre.
  // They are its siblings, so moving the banner later would leave them behind.
  Picture("Cell", parent, CellSprite(220, Palette::Cell), {pos.x - 400, pos.y + 150});
  Picture("Virus", parent, VirusSprite(220, Palette::Virus), {pos.x + 400, pos.y + 150});
  return banner;
}

// A dimmed full-screen overlay with a rounded card, a progress bar and its percentage.
engine::GameObject* LoadingOverlay(const std::string& name, const std::string& caption) {
  // The node names Card, Slider and Percent are a contract with BindBar, which looks them up.
  auto* root = FullNode(name, nullptr);
  auto* dim = root->gameObject()->AddComponent<ui::Image>();
  dim->setColor(Palette::Shade);  // takes the presses meant for the scene below
  auto* card = RoundedPanel("Card", root->transform(), {0, 0}, {820, 420}, Palette::Panel, 48, Palette::PanelEdge, 8);
  Label("Caption", card->transform(), caption, {0, 110}, {760, 90}, 56, Palette::Ink, ui::TextAnchor::MiddleCenter,
        true);
  ProgressBar("Slider", card->transform(), {0, -10}, {680, 64}, Color::FromBytes(0xe9, 0xdf, 0xcf), Palette::Accent);
  Label("Percent", card->transform(), "0%", {0, -110}, {400, 70}, 48, Palette::SoftInk);
  return root->gameObject();
}

// A template lets one function serve both loading components, which need nothing in common but the
// fields loadingSlider and loadingText. The root must come from LoadingOverlay: the lookups by
// name are used directly, so a renamed node has to be renamed here too.
template <class Overlay>
void BindBar(engine::GameObject* root, Overlay* overlay) {
  auto* card = root->transform()->Find("Card");
  overlay->loadingSlider = card->Find("Slider")->gameObject()->template GetComponent<ui::Slider>();
  overlay->loadingText = card->Find("Percent")->gameObject()->template GetComponent<ui::Text>();
}

void BuildStart() {
  SceneCamera(true, Palette::SkyTop);
  // The loader stands in the world so that the advert titles it spawns fly in depth before the camera.
  auto* loaderObj = engine::GameObject::Create("Loader");
  auto* loader = loaderObj->AddComponent<Zenmoor::Game::Base::NewAsyncLoadScene>();
  // The text object must be registered before this scene is built. That holds because
  // RegisterAppScenes stores all its builders before one of them has to run.
  loader->adText = engine::Resources::Load(kAdTextTemplate);

  auto* canvas = SceneCanvas();
  auto* t = canvas->transform();
  TitleBanner(t, {0, 380}, "Zenmoor");
  Label("Subtitle", t, "细胞大作战", {0, 170}, {900, 100}, 64, Palette::White, ui::TextAnchor::MiddleCenter, true);
  auto* sliderRoot = Node("Loading", t, {0, -640}, {820, 200});
  // The slider field gets the whole group and loadingSlider the bar inside it, so switching the
  // group off hides the bar and the percentage together.
  loader->slider = sliderRoot->gameObject();
  loader->loadingSlider = ProgressBar("Slider", sliderRoot->transform(), {0, 20}, {760, 60},
                                      Color(1, 1, 1, 0.25f), Palette::Primary);
  loader->loadingText = Label("Percent", sliderRoot->transform(), "0%", {0, -60}, {400, 70}, 44, Palette::White);
  Label("Hint", t, "正在加载…", {0, -800}, {800, 70}, 46, Color(1, 1, 1, 0.7f));
}

void BuildMainHome() {
  auto* canvas = SceneCanvas();
  auto* t = canvas->transform();
  Backdrop("Background", t, Palette::SkyTop, Palette::SkyBottom);
  TitleBanner(t, {0, 420}, "Zenmoor");
  Label("Subtitle", t, "感染棋盘 · 病毒射手", {0, 200}, {900, 90}, 56, Palette::White, ui::TextAnchor::MiddleCenter);
  // The handler captures nothing and names the target scene, so the home scene needs no controller
  // for its button.
  PillButton("StartButton", t, "开始游戏", {0, -300}, {640, 190}, Palette::Primary, Palette::PrimaryDark,
             [] { Zenmoor::Base::Sences::LoadScene(Names::BattleMain); }, 72);
  Label("Version", t, std::string("v").append(engine::Application::version()), {0, -880}, {600, 60}, 40, Color(1, 1, 1, 0.6f));
}

void BuildClearScene() {
  auto* canvas = SceneCanvas();
  Backdrop("Background", canvas->transform(), Palette::SkyTop, Palette::SkyBottom);
  Label("Caption", canvas->transform(), "加载中…", {0, 0}, {800, 100}, 56, Palette::White);
  // The scene's work is left to this component; the caption is what the player sees meanwhile.
  engine::GameObject::Create("ClearSceneData")->AddComponent<Zenmoor::Game::Base::ClearSceneData>();
}

void BuildBigWinner() {
  auto* canvas = SceneCanvas();
  auto* t = canvas->transform();
  Backdrop("Background", t, Color::FromBytes(0x6a, 0x1b, 0x9a), Color::FromBytes(0xff, 0x8f, 0x00));
  TitleBanner(t, {0, 360}, "大赢家");
  Label("Message", t, "恭喜！你是今天的大赢家", {0, 60}, {960, 100}, 60, Palette::White, ui::TextAnchor::MiddleCenter,
        true);
  PillButton("HomeButton", t, "返回", {0, -500}, {560, 170}, Palette::Accent, Palette::AccentDark,
             [] { Zenmoor::Base::Sences::LoadScene(Names::BattleMain); });
}

void BuildGuideScene() {
  auto* canvas = SceneCanvas();
  auto* t = canvas->transform();
  Backdrop("Background", t, Palette::SkyTop, Palette::SkyBottom);
  // The card spans y -570 to 730 and the button below it -825 to -655, which leaves 85 units
  // between them. A taller card would eat into that gap.
  auto* card = RoundedPanel("Card", t, {0, 80}, {944, 1300}, Palette::Panel, 56, Palette::PanelEdge, 8);
  Label("Title", card->transform(), "玩法说明", {0, 540}, {860, 110}, 72, Palette::Ink, ui::TextAnchor::MiddleCenter,
        true);
  Picture("Cell", card->transform(), CellSprite(180, Palette::Cell), {-220, 340});
  Picture("Virus", card->transform(), VirusSprite(180, Palette::Virus), {220, 340});
  auto* rules = Label("Rules", card->transform(),
                      "点选你的细胞，再点一个空格：\n相邻的空格复制一个新细胞，\n隔一格的空格整体跳过去。\n"
                      "落子后，周围的病毒都变成你的细胞。\n无路可走时对局结束，细胞多者获胜。",
                      {0, -120}, {820, 640}, 46, Palette::Ink, ui::TextAnchor::UpperCenter);
  // Overflow lets the rules run past their box of 640 instead of being cut when the font makes
  // them taller.
  rules->verticalOverflow = ui::VerticalWrapMode::Overflow;
  PillButton("BackButton", t, "知道了", {0, -740}, {560, 170}, Palette::Primary, Palette::PrimaryDark,
             [] { Zenmoor::Base::Sences::LoadScene(Names::BattleMain); });
}

engine::GameObject* BuildAdText() {
  auto* obj = engine::GameObject::Create("AdText");
  auto* mesh = obj->AddComponent<engine::TextMesh>();
  mesh->text = "";
  mesh->fontSize = 48;
  mesh->characterSize = 0.08f;
  // The text starts with zero alpha, so a copy that has just been activated is still invisible
  // until its alpha is raised.
  mesh->color = Color(1, 1, 1, 0);
  auto* ad = obj->AddComponent<Zenmoor::Game::Base::AdText>();
  ad->text = mesh;
  obj->SetActive(false);  // the loader shows each copy once its title is set
  return obj;
}

engine::GameObject* BuildMessageLoading() {
  auto* root = LoadingOverlay("MessageLoading", "正在返回首页…");
  // The component is added first, as the argument, and BindBar then fills its two fields.
  BindBar(root, root->AddComponent<Zenmoor::Game::Base::AsyncLoadMessage>());
  return root;
}

engine::GameObject* BuildGameLoading() {
  auto* root = LoadingOverlay("GameLoading", "游戏加载中…");
  // This follows the same steps as the message overlay; the caption, the node name and the
  // component differ.
  BindBar(root, root->AddComponent<Zenmoor::Game::Base::AsyncLoadGame>());
  return root;
}

// Every scene of the app makes sure the app controller (back key, pause and quit times) exists: it
// is made by the first scene that opens and then kept for the whole run.
engine::SceneBuilder WithAppController(void (*build)()) {
  // The returned closure keeps the plain function pointer and fetches the controller each time the
  // scene is built. The fetch comes first, so the builder can count on the controller.
  return [build] {
    Zenmoor::Base::AppController::Get();
    build();
  };
}

}  // namespace

void RegisterAppScenes() {
  // Each scene is registered with both its name and its index from SceneNames; the two must be
  // kept as a pair when a scene is added.
  auto& engine = engine::Engine::Current();
  Zenmoor::Game::Base::NewAsyncLoadScene::DeclareConfiguration();
  engine.scenes().Register(Names::Start, Names::StartIndex, WithAppController(BuildStart));
  engine.scenes().Register(Names::MainHome, Names::MainHomeIndex, WithAppController(BuildMainHome));
  engine.scenes().Register(Names::ClearScene, Names::ClearSceneIndex, WithAppController(BuildClearScene));
  engine.scenes().Register(Names::BigWinner, Names::BigWinnerIndex, WithAppController(BuildBigWinner));
  engine.scenes().Register(Names::Guide, Names::GuideIndex, WithAppController(BuildGuideScene));
  // These three are resources and not scenes, so they are registered without the controller
  // wrapper.
  engine.resources().Register(kAdTextTemplate, BuildAdText);
  engine.resources().Register(Zenmoor::Game::Base::AsyncLoadMessage::kTemplate, BuildMessageLoading);
  engine.resources().Register(Zenmoor::Game::Base::AsyncLoadGame::kTemplate, BuildGameLoading);
}

}  // namespace content::scenes
