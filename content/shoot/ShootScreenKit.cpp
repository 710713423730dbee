/*
 * Builds the pieces the shooter's screens share, and one whole panel out of them. The glyph
 * painters work in fractions of the canvas width, so they fit buttons of different sizes; the off
 * mark and the padlock go through PaintCache under keys that carry their size. Builders return the
 * label, mark or button that changes later, for a controller to hold. BuildExchangePanel adds its
 * controller first, binds the handlers to it, fills its fields and then hides the root.
 */
#include "content/shoot/ShootScreenKit.h"

#include "content/art/PaintCache.h"
#include "content/shoot/ShootArt.h"
#include "content/shoot/ShootSounds.h"
#include "engine/core/GameObject.h"
#include "engine/render/PixelCanvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "shoot/ExchangeController.h"

namespace content::shoot {

using content::art::ArtKey;
using content::art::PaintCache;
using engine::Color;
using engine::PixelCanvas;
using engine::Vector2;
namespace ui = engine::ui;
using namespace content::scenes;
using Zenmoor::Game::Shoot::ExchangeController;

namespace {

// Y grows downward here. On a 100-pixel canvas the strokes meet at the tip (39, 50) and reach out
// to (57, 33) and (57, 67).
void GlyphBack(PixelCanvas& c) {
  const float s = static_cast<float>(c.width());
  const Vector2 m{s * 0.47f, s * 0.5f};
  c.DrawLine({m.x + s * 0.1f, m.y - s * 0.17f}, {m.x - s * 0.08f, m.y}, s * 0.08f, Palette::White);
  c.DrawLine({m.x - s * 0.08f, m.y}, {m.x + s * 0.1f, m.y + s * 0.17f}, s * 0.08f, Palette::White);
  // The radius is half the stroke width, so the dot rounds the corner where the strokes meet.
  c.FillCircle({m.x - s * 0.08f, m.y}, s * 0.04f, Palette::White);
}

void GlyphPause(PixelCanvas& c) {
  const float s = static_cast<float>(c.width());
  c.FillRoundedRect({s * 0.33f, s * 0.3f, s * 0.12f, s * 0.38f}, s * 0.04f, Palette::White);
  c.FillRoundedRect({s * 0.55f, s * 0.3f, s * 0.12f, s * 0.38f}, s * 0.04f, Palette::White);
}

void GlyphNote(PixelCanvas& c) {
  const float s = static_cast<float>(c.width());
  c.FillCircle({s * 0.4f, s * 0.64f}, s * 0.09f, Palette::White);
  c.DrawLine({s * 0.48f, s * 0.64f}, {s * 0.48f, s * 0.28f}, s * 0.05f, Palette::White);
  c.DrawLine({s * 0.48f, s * 0.3f}, {s * 0.64f, s * 0.38f}, s * 0.06f, Palette::White);
}

void GlyphSpeaker(PixelCanvas& c) {
  const float s = static_cast<float>(c.width());
  c.FillPolygon({{s * 0.28f, s * 0.42f}, {s * 0.4f, s * 0.42f}, {s * 0.54f, s * 0.3f}, {s * 0.54f, s * 0.7f},
                 {s * 0.4f, s * 0.58f}, {s * 0.28f, s * 0.58f}},
                Palette::White);
  // A full ring, not an arc: its left part falls on the white cone and is lost there, so what
  // shows right of the cone's mouth at 0.54 reads as a sound wave.
  c.StrokeCircle({s * 0.56f, s * 0.5f}, s * 0.14f, s * 0.04f, Color(1, 1, 1, 0.9f));
}

engine::GameObject* OffMark(engine::Transform* parent, int diameter) {
  // The diameter is part of the key because the painter depends on it; without it, marks of two
  // sizes would share one picture.
  auto sprite = PaintCache::Get().Canvas(ArtKey("off").Add(diameter), [diameter] {
    const float d = static_cast<float>(diameter);
    PixelCanvas c(diameter, diameter);
    c.DrawLine({d * 0.22f, d * 0.22f}, {d * 0.78f, d * 0.78f}, d * 0.11f, Palette::White);
    // Narrower than the white stroke below it: at diameter 160 that is 11.2 over 17.6 pixels,
    // leaving a white rim of 3.2 on each side.
    c.DrawLine({d * 0.22f, d * 0.22f}, {d * 0.78f, d * 0.78f}, d * 0.07f, Palette::Danger);
    return c;
  });
  return Picture("Off", parent, sprite, {0, 0})->gameObject();
}

}  // namespace

ui::Canvas* ShootCanvas() {
  // The root canvas found is taken without a check of its name, so repeated calls build on one
  // canvas.
  if (ui::Canvas* canvas = ui::Canvas::FindRoot()) return canvas;
  return ui::Canvas::Create("Canvas");
}

CoinBox BuildCoinBox(std::string name, engine::Transform* parent, Vector2 pos, Vector2 size) {
  CoinBox box;
  auto* panel = RoundedPanel(std::move(name), parent, pos, size, ShootPalette::Glass, size.y / 2,
                             Color(1, 1, 1, 0.35f), 4);
  panel->raycastTarget = false;
  const float iconSide = size.y * 0.78f;
  // The icon sits at the centre of the rounded left end. For a box of 290 by 110 it is centred at
  // x -90 and ends near -47, while the count's box runs from about -34 to 126, inside the edge at
  // 145.
  auto* icon = Picture("CoinIcon", panel->transform(), ShootArt::Get().coin(), {-size.x / 2 + size.y / 2, 0});
  icon->rectTransform()->setSizeDelta({iconSide, iconSide});
  box.icon = icon->rectTransform();
  box.count = Label("Count", panel->transform(), "0", {size.y * 0.42f, 0}, {size.x - size.y - 20, size.y}, 
                    static_cast<int>(size.y * 0.5f), ShootPalette::Gold, ui::TextAnchor::MiddleCenter, true);
  return box;
}

ui::Button* BackButton(engine::Transform* parent, Vector2 pos, std::function<void()> onClick) {
  return RoundButton("BackButton", parent, pos, 130, Palette::Accent, Palette::AccentDark, GlyphBack,
                     std::move(onClick));
}

ui::Button* PauseButton(engine::Transform* parent, Vector2 pos, std::function<void()> onClick) {
  return RoundButton("PauseButton", parent, pos, 130, Palette::Primary, Palette::PrimaryDark, GlyphPause,
                     std::move(onClick));
}

ui::Button* SoundSwitch(std::string name, engine::Transform* parent, Vector2 pos, bool music,
                        std::function<void()> onClick, engine::GameObject** offMark) {
  constexpr int kDiameter = 160;
  auto* button = RoundButton(std::move(name), parent, pos, kDiameter, Palette::Accent, Palette::AccentDark,
                             music ? GlyphNote : GlyphSpeaker, std::move(onClick));
  engine::GameObject* off = OffMark(button->transform(), kDiameter);
  // The mark starts hidden and the setting is not read here, so showing it is left to whoever
  // receives the pointer, which may be null if the mark is not needed.
  off->SetActive(false);
  if (offMark) *offMark = off;
  // The caption belongs to `parent`, so hiding the button alone leaves it in place. Its top edge,
  // 120 - 35 = 85 below the centre, clears the button's radius of 80.
  Label("Caption", parent, music ? "音乐" : "音效", {pos.x, pos.y - 120}, {220, 70}, 46, Palette::SoftInk);
  return button;
}

ui::Text* CountBadge(engine::Transform* control, float diameter) {
  // This offset puts the badge's centre on the rim: at 128 it is about 46 right and up, where the
  // circle's diagonal point is at 45.
  auto* badge = Picture("Badge", control, content::scenes::BadgeSprite(), {diameter * 0.36f, diameter * 0.36f});
  auto* count = Label("Count", badge->transform(), "0", {0, 2}, {64, 64}, 38, Palette::White,
                      ui::TextAnchor::MiddleCenter, true);
  // A number wider than the 64-unit box runs past it instead of wrapping to a second line.
  count->horizontalOverflow = ui::HorizontalWrapMode::Overflow;
  return count;
}

ui::Image* Padlock(std::string name, engine::Transform* parent, Vector2 pos, int size) {
  auto sprite = PaintCache::Get().Canvas(ArtKey("shoot.padlock").Add(size), [size] {
    const float s = static_cast<float>(size);
    PixelCanvas c(size, size);
    // The shackle over a body with a keyhole; a dark rim so it reads over light and dark alike.
    c.StrokeCircle({s * 0.5f, s * 0.4f}, s * 0.2f, s * 0.11f, Palette::Ink);
    c.StrokeCircle({s * 0.5f, s * 0.4f}, s * 0.2f, s * 0.07f, Color::FromBytes(0xd8, 0xdc, 0xe6));
    // Painted after the shackle, so the body hides the ring's lower part and the rest reads as a
    // bow.
    c.FillRoundedRect({s * 0.18f, s * 0.42f, s * 0.64f, s * 0.5f}, s * 0.09f, Palette::Ink);
    // Inset by 0.03 of the size to leave a dark rim; the gradient runs from 0.45 to 0.89, the top
    // and bottom of this inner body.
    c.FillRoundedRect({s * 0.21f, s * 0.45f, s * 0.58f, s * 0.44f}, s * 0.07f,
                      engine::Paint::Linear({0, s * 0.45f}, {0, s * 0.89f}, ShootPalette::Gold, Palette::PrimaryDark));
    c.FillCircle({s * 0.5f, s * 0.62f}, s * 0.06f, Palette::Ink);
    c.FillRect({s * 0.475f, s * 0.62f, s * 0.05f, s * 0.15f}, Palette::Ink);
    return c;
  });
  return Picture(std::move(name), parent, sprite, pos);
}

ExchangeController* BuildExchangePanel(engine::Transform* canvas) {
  auto* root = FullNode("exchange", canvas);
  auto* panel = root->gameObject()->AddComponent<ExchangeController>();
  panel->music = ShootSounds::Get().music;
  // The handlers get a Ref, not the raw pointer, so a press after the controller is gone does
  // nothing.
  engine::Ref<ExchangeController> ref(panel);
  auto* t = root->transform();
  Backdrop("Dim", t, Palette::Shade, Palette::Shade);
  auto* card = RoundedPanel("Card", t, {0, 0}, {860, 1180}, Palette::Panel, 60, Palette::PanelEdge, 8);
  auto* ct = card->transform();
  Label("Title", ct, "兑换中心", {0, 470}, {640, 120}, 80, Palette::Ink, ui::TextAnchor::MiddleCenter, true);
  RoundButton("CloseButton", ct, {360, 500}, 110, Palette::Danger, Palette::DangerDark,
              [](PixelCanvas& c) {
                const float s = static_cast<float>(c.width());
                c.DrawLine({s * 0.36f, s * 0.34f}, {s * 0.64f, s * 0.62f}, s * 0.08f, Palette::White);
                c.DrawLine({s * 0.64f, s * 0.34f}, {s * 0.36f, s * 0.62f}, s * 0.08f, Palette::White);
              },
              CallOn(ref, &ExchangeController::onClickClose));

  // Builds one row centred at `y` and returns its value label for the controller. At 180 high,
  // rows centred at 275 and 65 leave a gap of 30.
  auto row = [&](const char* name, const char* caption, const char* rate, float y) {
    auto* box = RoundedPanel(name, ct, {0, y}, {740, 180}, Color::FromBytes(0xf6, 0xe9, 0xd2), 40);
    Label("Caption", box->transform(), caption, {-200, 30}, {300, 70}, 48, Palette::Ink, ui::TextAnchor::MiddleLeft,
          true);
    Label("Rate", box->transform(), rate, {-200, -36}, {300, 56}, 38, Palette::SoftInk, ui::TextAnchor::MiddleLeft);
    return Label("Value", box->transform(), "0", {170, 0}, {360, 110}, 64, Palette::PrimaryDark,
                 ui::TextAnchor::MiddleRight, true);
  };
  panel->goldValue = row("Gold", "金豆", "金币 × 10", 275);
  panel->luckyValue = row("Lucky", "幸运值", "金币 ÷ 100", 65);

  engine::GameObject* musicOff = nullptr;
  engine::GameObject* soundOff = nullptr;
  SoundSwitch("MusicSwitch", ct, {-150, -130}, true, CallOn(ref, &ExchangeController::onClickMusic), &musicOff);
  SoundSwitch("SoundSwitch", ct, {150, -130}, false, CallOn(ref, &ExchangeController::onClickSound), &soundOff);
  panel->musicClose = musicOff;
  panel->soundClose = soundOff;
  // The panel opens over the shop, the carousel or the paused game: this button goes back to it.
  PillButton("ContinueButton", ct, "返回", {0, -440}, {600, 160}, Palette::Primary, Palette::PrimaryDark,
             CallOn(ref, &ExchangeController::onClickContinuePlay), 56);
  // Hidden last, once the controller has its labels and marks, so whoever activates the root finds
  // them set.
  root->gameObject()->SetActive(false);
  return panel;
}

}  // namespace content::shoot
