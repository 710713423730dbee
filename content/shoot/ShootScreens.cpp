/*
 * Assembles the game's display and panels on one canvas and ties them to their controllers. The
 * builders add full-size nodes, store the parts that change in controller fields and give the
 * buttons their handlers. Main and InGame find their controller at the moment of a press, while
 * the pause panel's switches are bound to that panel's own controller. BuildShootScreens creates
 * the two controllers first, then the screens from back to front; LinkShootScreens is a separate
 * later step, as it needs the play field.
 */
#include "content/shoot/ShootScreens.h"

#include "content/art/PaintCache.h"
#include "content/shoot/ShootArt.h"
#include "content/shoot/ShootScreenKit.h"
#include "content/shoot/ShootSounds.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "shoot/ExchangeController.h"
#include "shoot/GameoverController.h"
#include "shoot/PauseController.h"
#include "shoot/UIController.h"
#include "shoot/UIManager.h"

namespace content::shoot {

namespace {

using content::art::ArtKey;
using content::art::PaintCache;
using engine::Color;
using engine::PixelCanvas;
using engine::Vector2;
using namespace content::scenes;
using namespace Zenmoor::Game::Shoot;
namespace ui = engine::ui;

// A handler that reaches the scene's live screen when pressed.
std::function<void()> Main(void (UIManager::*handler)()) {
  // Captures the method alone and looks the instance up per press, so the button holds no pointer
  // that could go stale, and a press with no instance does nothing.
  return [handler] {
    if (UIManager* m = UIManager::instance()) (m->*handler)();
  };
}

std::function<void()> InGame(void (UIController::*handler)()) {
  return [handler] {
    if (UIController* c = UIController::Instance()) (c->*handler)();
  };
}

// A gold medal on a ribbon with "新纪录" on it: the new best.
engine::GameObject* Medal(engine::Transform* parent, Vector2 pos) {
  auto sprite = PaintCache::Get().Canvas(ArtKey("shoot.medal"), [] {
    PixelCanvas c(200, 230);
    c.FillPolygon({{50, 0}, {92, 0}, {116, 104}, {74, 104}}, Palette::Accent);
    // This band mirrors the first about x = 100, so the two cross. Both end at y 104, under the
    // disc painted next, which reaches up to 145 - 80 = 65.
    c.FillPolygon({{150, 0}, {108, 0}, {84, 104}, {126, 104}}, Palette::AccentDark);
    c.FillCircle({100, 145}, 80, Color::FromBytes(0xe0, 0x9b, 0x12));
    // A radius of 67 inside 80 leaves a darker rim of 13 pixels; the gradient's centre, up and
    // left of the disc's, puts the highlight there.
    c.FillCircle({100, 145}, 67, engine::Paint::Radial({82, 122}, 82, Color::FromBytes(0xff, 0xe6, 0x80),
                                                       Color::FromBytes(0xf5, 0xb7, 0x1a)));
    return c;
  });
  auto* img = Picture("medal", parent, sprite, pos);
  // The disc's centre is at 145 in a picture 230 high, 30 below the middle, which is why the text
  // is shifted down.
  Label("New", img->transform(), "新纪录", {0, -28}, {170, 64}, 40, Palette::Ink, ui::TextAnchor::MiddleCenter, true);
  return img->gameObject();
}

void BuildMain(UIManager& manager, engine::Transform* canvas) {
  // No full-screen graphic: presses between the bars reach the play field.
  auto* main = FullNode("main", canvas);
  manager.main = main->gameObject();
  auto* t = main->transform();
  PauseButton(t, {-440, 850}, Main(&UIManager::OnPause));
  // The top bar is shared with BuildGameplay: this box spans x -210 to 190, between the pause
  // button's edge at -375 and the coin box, which starts at 200. Widening it by more than 20 units
  // would run it into the coins.
  auto* scoreBox = RoundedPanel("ScoreBox", t, {-10, 850}, {400, 130}, Palette::Panel, 65, Palette::PanelEdge, 6);
  scoreBox->raycastTarget = false;
  Label("Caption", scoreBox->transform(), "分数", {-120, 0}, {140, 90}, 42, Palette::SoftInk,
        ui::TextAnchor::MiddleCenter, true);
  manager.score = Label("score", scoreBox->transform(), "0", {55, 0}, {250, 110}, 66, Palette::Ink,
                        ui::TextAnchor::MiddleCenter, true);
}

// Writes the badge's label through `count` without a check, so it must not be null, unlike
// SoundSwitch's `offMark`.
ui::Button* BoostButton(std::string name, engine::Transform* parent, Vector2 pos, const SpritePtr& picture,
                        void (UIController::*handler)(), ui::Text** count) {
  constexpr float kSide = 128;
  auto* img = Picture(std::move(name), parent, picture, pos);
  img->rectTransform()->setSizeDelta({kSide, kSide});
  // The picture itself is the button's press area, so it has to take raycasts; the size set above
  // gives the boosts the same 128-unit target whatever their pictures measure.
  img->raycastTarget = true;
  auto* button = img->gameObject()->AddComponent<ui::Button>();
  button->onClick.AddListener(InGame(handler));
  *count = CountBadge(img->transform(), kSide);
  return button;
}

void BuildGameplay(UIController& controller, engine::Transform* canvas) {
  auto* hud = FullNode("gameplay", canvas);
  controller.gameplayUI = hud->gameObject();
  auto* t = hud->transform();
  CoinBox coins = BuildCoinBox("CoinBox", t, {345, 850}, {290, 110});
  controller.coinImgTrans = coins.icon;
  controller.coinsTxt = coins.count;
  auto* best = Label("bestScore", t, "Best: 0", {-10, 748}, {520, 64}, 42, Color(1, 1, 1, 0.9f),
                     ui::TextAnchor::MiddleCenter, true);
  controller.bestScoreTxt = best;

  // The boosts stand at the left edge above the player's reach (its body stops at about y -40):
  // within the left thumb's reach while the right hand steers, and a drag that starts on the
  // player never lands on a boost.
  // On a dock of their own, so that they never read as items falling by.
  auto* dock = RoundedPanel("BoostDock", t, {-452, 230}, {160, 480}, ShootPalette::Glass, 64, Color(1, 1, 1, 0.4f), 4);
  // Presses in the 22-unit gaps between the buttons (150 apart, 128 high) pass through the dock to
  // the field.
  dock->raycastTarget = false;
  ShootArt& art = ShootArt::Get();
  ui::Text* count = nullptr;
  // The buttons come after the dock so that they draw over it. One `count` variable serves the
  // three calls, so each label must be copied to its field before the next call overwrites it.
  controller.missileBtn = BoostButton("MissileButton", t, {-452, 380}, art.missileItem(), &UIController::MissileBtn, &count);
  controller.missileTxt = count;
  controller.bombBtn = BoostButton("BombButton", t, {-452, 230}, art.bombItem(), &UIController::BombBtn, &count);
  controller.bombTxt = count;
  controller.laserBtn = BoostButton("LaserButton", t, {-452, 80}, art.laserItem(), &UIController::LaserBtn, &count);
  controller.laserTxt = count;
}

PauseController* BuildPause(engine::Transform* canvas) {
  auto* root = FullNode("pause", canvas);
  auto* pause = root->gameObject()->AddComponent<PauseController>();
  pause->music = ShootSounds::Get().music;
  engine::Ref<PauseController> ref(pause);
  auto* t = root->transform();
  Backdrop("Dim", t, Palette::Shade, Palette::Shade);
  auto* card = RoundedPanel("Card", t, {0, 0}, {820, 1120}, Palette::Panel, 60, Palette::PanelEdge, 8);
  auto* ct = card->transform();
  Label("Title", ct, "暂停", {0, 440}, {600, 120}, 84, Palette::Ink, ui::TextAnchor::MiddleCenter, true);
  engine::GameObject* musicOff = nullptr;
  engine::GameObject* soundOff = nullptr;
  // The switches act on this panel's controller, while the buttons below act on the main screen.
  SoundSwitch("MusicSwitch", ct, {-150, 250}, true, CallOn(ref, &PauseController::onClickMusic), &musicOff);
  SoundSwitch("SoundSwitch", ct, {150, 250}, false, CallOn(ref, &PauseController::onClickSound), &soundOff);
  pause->musicClose = musicOff;
  pause->soundClose = soundOff;
  // Continue resumes the game: the main screen restores the time scale and hides the panel.
  PillButton("ContinueButton", ct, "继续游戏", {0, -30}, {600, 160}, Palette::Primary, Palette::PrimaryDark,
             Main(&UIManager::OnPauseClose), 56);
  PillButton("ExchangeButton", ct, "兑换中心", {0, -210}, {600, 160}, Palette::Accent, Palette::AccentDark,
             Main(&UIManager::OnExchange), 56);
  PillButton("HomeButton", ct, "返回首页", {0, -390}, {600, 160}, ShootPalette::Purple, ShootPalette::PurpleDark,
             Main(&UIManager::OnHome), 56);
  root->gameObject()->SetActive(false);
  return pause;
}

GameoverController* BuildGameover(engine::Transform* canvas) {
  auto* root = FullNode("gameover", canvas);
  auto* panel = root->gameObject()->AddComponent<GameoverController>();
  auto* t = root->transform();
  Backdrop("Dim", t, Palette::Shade, Palette::Shade);
  auto* card = RoundedPanel("Card", t, {0, 0}, {880, 1180}, Palette::Panel, 60, Palette::PanelEdge, 8);
  auto* ct = card->transform();
  Label("Title", ct, "游戏结束", {0, 490}, {640, 120}, 84, Palette::Ink, ui::TextAnchor::MiddleCenter, true);
  Label("ScoreCaption", ct, "本局得分", {0, 375}, {500, 64}, 44, Palette::SoftInk, ui::TextAnchor::MiddleCenter, true);
  panel->score = Label("score", ct, "0", {0, 275}, {700, 130}, 110, Palette::Ink, ui::TextAnchor::MiddleCenter, true);
  auto* bestBox = RoundedPanel("BestBox", ct, {0, 135}, {600, 110}, Color::FromBytes(0xf6, 0xe9, 0xd2), 55);
  Label("Caption", bestBox->transform(), "最高分", {-150, 0}, {240, 80}, 44, Palette::SoftInk,
        ui::TextAnchor::MiddleCenter, true);
  panel->best = Label("best", bestBox->transform(), "0", {110, 0}, {320, 90}, 58, Palette::PrimaryDark,
                      ui::TextAnchor::MiddleCenter, true);
  panel->medal = Medal(ct, {310, 470});
  // Hidden on its own, so activating the panel does not reveal it; the medal needs its own
  // activation.
  panel->medal->SetActive(false);

  PillButton("ReplayButton", ct, "再来一局", {0, -40}, {640, 160}, Palette::Primary, Palette::PrimaryDark,
             Main(&UIManager::OnRePlay), 60);
  // Two of these at x -160 and 160 leave a gap of 20 and span 620 in all, close to the 640 of the
  // replay button above.
  const Vector2 small{300, 140};
  PillButton("UpgradeButton", ct, "升级", {-160, -225}, small, Palette::Accent, Palette::AccentDark,
             Main(&UIManager::OnUpgrade), 52);
  PillButton("CharacterButton", ct, "角色", {160, -225}, small, ShootPalette::Purple, ShootPalette::PurpleDark,
             Main(&UIManager::OnCharacter), 52);
  PillButton("RankButton", ct, "排行榜", {-160, -395}, small, ShootPalette::Trophy, ShootPalette::TrophyDark,
             Main(&UIManager::OnRank), 52);
  PillButton("HomeButton", ct, "返回首页", {160, -395}, small, Color::FromBytes(0x4d, 0x96, 0xff),
             Color::FromBytes(0x2a, 0x68, 0xc9), Main(&UIManager::OnHome), 52);
  root->gameObject()->SetActive(false);
  return panel;
}

}  // namespace

ShootScreens BuildShootScreens() {
  ui::Canvas* canvas = ShootCanvas();
  auto* t = canvas->transform();
  ShootScreens screens;
  // Both controllers must exist before the builders below, which write into their fields. They get
  // no parent, so hiding a screen leaves them active.
  screens.manager = engine::GameObject::Create("UIManager")->AddComponent<UIManager>();
  screens.controller = engine::GameObject::Create("UIController")->AddComponent<UIController>();
  // Later siblings draw over earlier ones, so the order matters: the display first, then the
  // panels, with the exchange panel last because it opens over the pause panel.
  BuildGameplay(*screens.controller, t);
  BuildMain(*screens.manager, t);
  screens.manager->pause = BuildPause(t);
  GameoverController* gameover = BuildGameover(t);
  screens.manager->gameover = gameover;
  // Both controllers refer to the same panel: the manager by its component, this one by its
  // object.
  screens.controller->gameOverUI = gameover->gameObject();
  screens.manager->exchange = BuildExchangePanel(t);
  return screens;
}

void LinkShootScreens(const ShootScreens& screens, engine::GameObject* gameMain) {
  // A default ShootScreens has a null manager and is skipped. BuildShootScreens leaves `gameMain`
  // unset, so this has to follow it once the play field exists.
  if (screens.manager) screens.manager->gameMain = gameMain;
}

}  // namespace content::shoot
