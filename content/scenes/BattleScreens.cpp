/*
 * Lays the battle's screens over a board that is already built: the home panel, the bars shown
 * during play, the pause panel and the two game-over panels, with the guide and the confetti
 * registered as templates. AddBattleScreens creates one UIController, and the Build functions fill
 * its fields with the labels, images and objects it is to drive. Presses travel back through small
 * closures that play the click and then call the controller or the panel's own component. Glyphs
 * are painted in fractions of the canvas width, so they scale with their buttons.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "app/AdviseController.h"
#include "account/Constant.h"
#include "battle/UpdateController.h"
#include "app/AppController.h"
#include "battle/AudioController.h"
#include "battle/BattleRoom.h"
#include "battle/GameoverController.h"
#include "battle/GuideController.h"
#include "battle/PauseController.h"
#include "battle/UIController.h"
#include "battle/UIControllerLinks.h"
#include "content/art/PaintCache.h"
#include "content/scenes/Scenes.h"
#include "content/scenes/ScreenKit.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Canvas.h"
#include "ranks/RanksControl.h"

namespace content::scenes {

namespace {

using engine::Color;
using engine::PixelCanvas;
using engine::Vector2;
using Zenmoor::Game::Battle::GameoverController;
using Zenmoor::Game::Battle::GuideController;
using Zenmoor::Game::Battle::PauseController;
using Zenmoor::Game::Battle::UIController;
namespace ui = engine::ui;
using art::ArtKey;
using art::PaintCache;

using Handler = void (UIController::*)();

// Every menu button of the battle scene sounds its press (the sound switch decides whether it is heard).
void ClickSound() {
  // Without an audio controller the press is silent and the button still works.
  if (auto* audio = Zenmoor::Game::Battle::AudioController::instance()) audio->PlayButton();
}

// A button handler that reaches the scene's controller when pressed (it may be replaced by a reload).
std::function<void()> Call(Handler handler) {
  // The controller is looked up at the moment of the press and not stored when the button is
  // built, so a button never holds on to an old one. If there is none, the click sounds and
  // nothing else happens.
  return [handler] {
    ClickSound();
    if (UIController* c = UIController::instance()) (c->*handler)();
  };
}

// This is for panels that carry their own component. The closure copies the Ref and asks it for
// the target on each press, so a target that is gone turns the press into a mere click.
template <class T>
std::function<void()> CallOn(engine::Ref<T> target, void (T::*handler)()) {
  return [target, handler] {
    ClickSound();
    if (T* t = target.get()) (t->*handler)();
  };
}

std::function<void()> OpenRank() {
  // The home panel's cup and the button on the failed game-over panel share this handler; both go
  // through the scene's controller.
  return [] {
    ClickSound();
    if (UIController* c = UIController::instance()) c->OnRank();
  };
}

// Glyphs painted over round buttons.
void GlyphArrow(PixelCanvas& c, bool right) {
  float s = static_cast<float>(c.width());
  float dir = right ? 1.0f : -1.0f;
  // The centre is moved slightly towards the tip, because a triangle centred by its box looks
  // shifted to its flat side. On a canvas of 130 the right arrow's centre is at 71.5, its tip at
  // 92.3 and its flat side at 55.9.
  Vector2 m{s / 2 + dir * s * 0.05f, s / 2};
  c.FillPolygon({{m.x + dir * s * 0.16f, m.y}, {m.x - dir * s * 0.12f, m.y - s * 0.2f},
                 {m.x - dir * s * 0.12f, m.y + s * 0.2f}},
                Palette::White);
}

// Two arrow heads: ten levels at a time.
void GlyphDoubleArrow(PixelCanvas& c, bool right) {
  float s = static_cast<float>(c.width());
  float dir = right ? 1.0f : -1.0f;
  // The two heads sit evenly around the middle: on a canvas of 110 their centres are at 42.9 and
  // 67.1. Multiplying by the direction mirrors the heads, and the pair stays centred.
  for (float shift : {-0.11f, 0.11f}) {
    Vector2 m{s / 2 + dir * s * shift, s / 2};
    c.FillPolygon({{m.x + dir * s * 0.13f, m.y}, {m.x - dir * s * 0.1f, m.y - s * 0.19f},
                   {m.x - dir * s * 0.1f, m.y + s * 0.19f}},
                  Palette::White);
  }
}

void GlyphPause(PixelCanvas& c) {
  float s = static_cast<float>(c.width());
  // The bars span 0.33 to 0.45 and 0.55 to 0.67 of the width, mirrored about the middle. Change
  // both when moving one.
  c.FillRoundedRect({s * 0.33f, s * 0.3f, s * 0.12f, s * 0.38f}, s * 0.04f, Palette::White);
  c.FillRoundedRect({s * 0.55f, s * 0.3f, s * 0.12f, s * 0.38f}, s * 0.04f, Palette::White);
}

void GlyphWind(PixelCanvas& c) {
  float s = static_cast<float>(c.width());
  for (int i = 0; i < 3; ++i) {
    // The three streaks lie at 0.36, 0.49 and 0.62 of the height and end at 0.70, 0.62 and 0.54 of
    // the width, each with a dot at its end for a curl.
    float y = s * (0.36f + 0.13f * i);
    float x0 = s * (0.26f + 0.06f * (i % 2)), x1 = s * (0.7f - 0.08f * i);
    c.DrawLine({x0, y}, {x1, y}, s * 0.06f, Palette::White);
    c.FillCircle({x1, y - s * 0.04f}, s * 0.05f, Palette::White);
  }
}

void GlyphUndo(PixelCanvas& c) {
  float s = static_cast<float>(c.width());
  Vector2 centre{s / 2, s * 0.53f};
  float r = s * 0.2f;
  Vector2 prev;
  for (int i = 0; i <= 24; ++i) {
    // The arc runs from 1.1 to 2.5 pi, 252 degrees in 24 straight pieces of 10.5 degrees. As y
    // grows downwards on the canvas, it goes from the left over the top and the right side to the
    // bottom.
    float a = engine::kPi * (1.1f + 1.4f * i / 24.0f);
    Vector2 p{centre.x + r * std::cos(a), centre.y + r * std::sin(a)};
    // The first pass has no earlier point, so it stores its own and draws nothing.
    if (i > 0) c.DrawLine(prev, p, s * 0.065f, Palette::White);
    prev = p;
  }
  // The arrow head is put at the arc's starting end on the left, pointing back against the
  // direction in which the arc was drawn.
  Vector2 tip{centre.x - r - s * 0.02f, centre.y - s * 0.02f};
  c.FillPolygon({{tip.x - s * 0.11f, tip.y - s * 0.02f}, {tip.x + s * 0.1f, tip.y - s * 0.04f}, {tip.x - s * 0.02f, tip.y + s * 0.14f}},
                Palette::White);
}

void GlyphNote(PixelCanvas& c) {
  float s = static_cast<float>(c.width());
  c.FillCircle({s * 0.4f, s * 0.64f}, s * 0.09f, Palette::White);
  // The stem stands at the right edge of the note's head and the flag starts near its top, so the
  // strokes join.
  c.DrawLine({s * 0.48f, s * 0.64f}, {s * 0.48f, s * 0.28f}, s * 0.05f, Palette::White);
  c.DrawLine({s * 0.48f, s * 0.3f}, {s * 0.64f, s * 0.38f}, s * 0.06f, Palette::White);
}

void GlyphSpeaker(PixelCanvas& c) {
  float s = static_cast<float>(c.width());
  c.FillPolygon({{s * 0.28f, s * 0.42f}, {s * 0.4f, s * 0.42f}, {s * 0.54f, s * 0.3f}, {s * 0.54f, s * 0.7f},
                 {s * 0.4f, s * 0.58f}, {s * 0.28f, s * 0.58f}},
                Palette::White);
  // The ring stands for the sound; its centre is just outside the cone's mouth, so part of it
  // crosses the cone.
  c.StrokeCircle({s * 0.56f, s * 0.5f}, s * 0.14f, s * 0.04f, Color(1, 1, 1, 0.9f));
}

// A cup with handles on a stem and a foot, centred on the button's face.
void GlyphTrophy(PixelCanvas& c) {
  const int d = c.width();
  const float s = static_cast<float>(d);
  // The cup is painted on a canvas of its own so that BlitInkCentred can place it by its painted
  // pixels on the centre of the button's face.
  PixelCanvas ink(d, d);
  // The handles are rings centred on the cup's two side edges. They come first so that the cup
  // covers their inner halves.
  ink.StrokeCircle({s * 0.33f, s * 0.36f}, s * 0.075f, s * 0.045f, Palette::White);
  ink.StrokeCircle({s * 0.67f, s * 0.36f}, s * 0.075f, s * 0.045f, Palette::White);
  ink.FillRoundedRect({s * 0.33f, s * 0.26f, s * 0.34f, s * 0.24f}, s * 0.1f, Palette::White);
  ink.FillRect({s * 0.33f, s * 0.26f, s * 0.34f, s * 0.08f}, Palette::White);  // a flat rim
  // The stem starts at 0.49 and ends at 0.62, while the cup ends at 0.50 and the foot starts at
  // 0.61. The small overlaps keep gaps from showing between the parts.
  ink.FillRect({s * 0.46f, s * 0.49f, s * 0.08f, s * 0.13f}, Palette::White);
  ink.FillRoundedRect({s * 0.36f, s * 0.61f, s * 0.28f, s * 0.08f}, s * 0.03f, Palette::White);
  BlitInkCentred(c, ink, RoundFaceCentre(d));
}

// The question mark is a font glyph: its pixels are placed by their own box, not the font's line
// box, which has room for descenders and would leave the mark low.
void GlyphQuestion(PixelCanvas& c) {
  const int d = c.width();
  PixelCanvas ink(d, d);
  // Drawn three times a pixel or two apart: the font has no heavier face for one glyph, and the
  // mark should weigh as much as the other tools' glyphs.
  const float weight = std::max(1.0f, d * 0.012f);
  // On a button of 150 the copies are 1.8 pixels apart, at 0, 1.8 and 3.6; the step does not go
  // below one pixel. The starting x just has to leave room for the mark, because the blit below
  // centres it.
  for (float dx : {0.0f, weight, 2 * weight}) ink.DrawText("?", static_cast<int>(d * 0.5f), {d * 0.2f + dx, 0}, Palette::White);
  BlitInkCentred(c, ink, RoundFaceCentre(d));
}

void GlyphMail(PixelCanvas& c) {
  float s = static_cast<float>(c.width());
  c.FillRoundedRect({s * 0.27f, s * 0.34f, s * 0.46f, s * 0.32f}, s * 0.04f, Palette::White);
  // The two lines run from the upper corners to one point just below the middle and form the
  // envelope's flap.
  c.DrawLine({s * 0.29f, s * 0.37f}, {s * 0.5f, s * 0.53f}, s * 0.04f, Palette::Accent);
  c.DrawLine({s * 0.71f, s * 0.37f}, {s * 0.5f, s * 0.53f}, s * 0.04f, Palette::Accent);
}

// A red slash over a switch: the "off" mark.
engine::GameObject* OffMark(engine::Transform* parent, float diameter) {
  // The diameter is cut to whole pixels and is part of the cache key, so marks of different sizes
  // do not share a picture.
  int d = static_cast<int>(diameter);
  auto sprite = PaintCache::Get().Canvas(ArtKey("off").Add(d), [d] {
    PixelCanvas c(d, d);
    // The wider white line goes under the red one as an outline: at a diameter of 170 they are
    // 18.7 and 11.9 thick, which leaves 3.4 of white on each side.
    c.DrawLine({d * 0.22f, d * 0.22f}, {d * 0.78f, d * 0.78f}, d * 0.11f, Palette::White);
    c.DrawLine({d * 0.22f, d * 0.22f}, {d * 0.78f, d * 0.78f}, d * 0.07f, Palette::Danger);
    return c;
  });
  return Picture("Off", parent, sprite, {0, 0})->gameObject();
}

// A small round badge with a number, at the top right of a power button.
ui::Text* Badge(engine::Transform* button, float diameter) {
  // On a button of 170 the offset is 61.2 both ways, about 87 from the centre, so the badge sits
  // on the rim, whose radius is 85.
  auto* badge = Picture("Badge", button, BadgeSprite(), {diameter * 0.36f, diameter * 0.36f});
  // The text returned is the number itself; the caller stores it in the controller, and the 3 is
  // just its starting value.
  return Label("Value", badge->transform(), "3", {0, 2}, {64, 64}, 40, Palette::White, ui::TextAnchor::MiddleCenter,
               true);
}

// A dimming layer that covers the screen and takes the presses meant for what lies below.
void Dim(engine::Transform* parent) { Backdrop("Dim", parent, Palette::Shade, Palette::Shade); }

// The victory banner: a ribbon with folded ends and the title on it.
ui::Image* VictoryBanner(engine::Transform* parent, Vector2 pos) {
  auto sprite = PaintCache::Get().Canvas(ArtKey("victory-banner"), [] {
    const int w = 900, h = 300;
    PixelCanvas c(w, h);
    Color ribbon = Palette::Danger, fold = Palette::DangerDark;
    // The folded ends are painted before the ribbon so that it covers their inner edges. The point
    // at (80, 180) cuts the notch, and the right end is the same shape with each x taken from the
    // width.
    c.FillPolygon({{20, 110}, {170, 110}, {170, 250}, {20, 250}, {80, 180}}, fold);
    c.FillPolygon({{w - 20.0f, 110}, {w - 170.0f, 110}, {w - 170.0f, 250}, {w - 20.0f, 250}, {w - 80.0f, 180}}, fold);
    c.FillRoundedRect({110, 60, w - 220.0f, 160}, 30,
                      engine::Paint::Linear({0, 60}, {0, 220}, Color::Lerp(ribbon, Color::white(), 0.25f), ribbon));
    c.StrokeRoundedRect({118, 68, w - 236.0f, 144}, 24, 5, Color(1, 1, 1, 0.8f));
    // The three stars stand at x 370, 450 and 530, the middle one 16 pixels higher. Its top point
    // is at y 2, so raising it further would cut it at the canvas edge.
    for (int i = 0; i < 3; ++i) {
      float x = w / 2.0f + (i - 1) * 80.0f, y = i == 1 ? 22.0f : 38.0f;
      c.FillPolygon({{x, y - 20}, {x + 8, y - 4}, {x + 26, y - 4}, {x + 12, y + 6}, {x + 18, y + 24}, {x, y + 12},
                     {x - 18, y + 24}, {x - 12, y + 6}, {x - 26, y - 4}, {x - 8, y - 4}},
                    Color::FromBytes(0xff, 0xd1, 0x3d));
    }
    return c;
  });
  auto* img = Picture("pass", parent, sprite, pos);
  Label("Title", img->transform(), "胜利！", {0, 10}, {600, 150}, 100, Palette::White, ui::TextAnchor::MiddleCenter, true);
  return img;
}

engine::GameObject* Medal(engine::Transform* parent, Vector2 pos) {
  auto sprite = PaintCache::Get().Canvas(ArtKey("medal"), [] {
    PixelCanvas c(170, 200);
    // The two straps cross, and the disc painted after them hides their lower ends.
    c.FillPolygon({{45, 0}, {80, 0}, {100, 90}, {65, 90}}, Palette::Accent);
    c.FillPolygon({{125, 0}, {90, 0}, {70, 90}, {105, 90}}, Palette::AccentDark);
    c.FillCircle({85, 125}, 68, Color::FromBytes(0xe0, 0x9b, 0x12));
    c.FillCircle({85, 125}, 56, engine::Paint::Radial({70, 105}, 70, Color::FromBytes(0xff, 0xe6, 0x80),
                                                     Color::FromBytes(0xf5, 0xb7, 0x1a)));
    return c;
  });
  auto* img = Picture("medal", parent, sprite, pos);
  // The disc's centre is 25 pixels below the middle of the 200-high picture. In the interface y
  // grows upwards, so the text at -22 lands on the disc.
  Label("New", img->transform(), "新纪录", {0, -22}, {160, 60}, 36, Palette::Ink, ui::TextAnchor::MiddleCenter, true);
  return img->gameObject();
}

void BuildLogin(UIController* controller, engine::Transform* canvas) {
  // This is the one panel that AddBattleScreens leaves switched on. Its background covers the
  // screen, and it is made first, so later panels lie over it.
  auto* login = FullNode("login", canvas);
  controller->login = login->gameObject();
  auto* t = login->transform();
  Backdrop("Background", t, Palette::SkyTop, Palette::SkyBottom);

  // Viruses and cells drift around the title; the viruses pulse.
  struct Deco {
    bool virus;
    Vector2 pos;
    int size;
  };
  // They keep clear of the buttons: the lower pair sits outside the tool bar's buttons.
  for (Deco d : {Deco{true, {-380, 800}, 150}, Deco{false, {390, 780}, 130}, Deco{true, {430, 340}, 110},
                 Deco{false, {-430, 360}, 120}, Deco{true, {-440, -880}, 120}, Deco{false, {450, -890}, 110}}) {
    auto* img = Picture(d.virus ? "Virus" : "Cell", t,
                        d.virus ? VirusSprite(d.size, Palette::Virus) : CellSprite(d.size, Palette::Cell), d.pos);
    // The three viruses go to the controller and the cells do not. An entry changed from cell to
    // virus therefore joins the list without further code.
    if (d.virus) controller->viruss.emplace_back(img->gameObject());
  }

  auto* banner = RoundedPanel("Banner", t, {0, 590}, {820, 220}, Palette::Primary, 110, Palette::White, 8);
  Label("Title", banner->transform(), "细胞大作战", {0, 4}, {780, 190}, 100, Palette::White,
        ui::TextAnchor::MiddleCenter, true);
  // The best level under the title, the honour (often empty) under it: centred, so that the line
  // reads the same with or without an honour.
  controller->level_value = Label("BestLevel", t, "级别：1", {0, 432}, {700, 64}, 44, Palette::White,
                                  ui::TextAnchor::MiddleCenter, true);
  controller->honor_value = Label("Honor", t, "", {0, 364}, {700, 60}, 40, Color::FromBytes(0xff, 0xe6, 0x80),
                                  ui::TextAnchor::MiddleCenter, true);

  // The level selector.
  // One level a time with the inner arrows, ten with the outer ones; each pair lives with the arrow
  // the selector shows.
  auto* selector = RoundedPanel("LevelSelector", t, {0, 170}, {980, 200}, Palette::Panel, 60, Palette::PanelEdge, 6);
  auto* st = selector->transform();
  // Three fields look alike: Level is the selector's text, level_value the best level under the
  // title, and level, set in BuildMain, the number in the top bar.
  controller->Level = Label("Level", st, "级别 1", {0, 4}, {400, 140}, 72, Palette::Ink, ui::TextAnchor::MiddleCenter,
                            true);
  // The button for ten levels is a child of this one, so hiding PreButton hides both. Its x of
  // -133 counts from the parent: -275 - 133 = -408 in the selector, which leaves 13 units between
  // the two circles.
  auto* pre = RoundButton("PreButton", st, {-275, 4}, 130, Palette::Accent, Palette::AccentDark,
                          [](PixelCanvas& c) { GlyphArrow(c, false); }, Call(&UIController::Pre));
  RoundButton("PreTenButton", pre->transform(), {-133, 0}, 110, Palette::AccentDark, Palette::Ink,
              [](PixelCanvas& c) { GlyphDoubleArrow(c, false); }, Call(&UIController::PreTen));
  controller->PreButton = pre->gameObject();
  auto* next = RoundButton("NextButton", st, {275, 4}, 130, Palette::Accent, Palette::AccentDark,
                           [](PixelCanvas& c) { GlyphArrow(c, true); }, Call(&UIController::Next));
  RoundButton("NextTenButton", next->transform(), {133, 0}, 110, Palette::AccentDark, Palette::Ink,
              [](PixelCanvas& c) { GlyphDoubleArrow(c, true); }, Call(&UIController::NextTen));
  // As on the left, the object stored is the inner arrow, and the outer one goes with it.
  controller->NextButton = next->gameObject();

  PillButton("ChallengeButton", t, "闯关模式", {0, -110}, {680, 180}, Palette::Primary, Palette::PrimaryDark,
             Call(&UIController::OnPlayChallenge), 64);
  // Go by the wiring and not by the names here: this button is stored as WindButton and calls
  // OnPlayClassics2, while the one stored as ShootButton calls OnPlayClassics.
  controller->WindButton = PillButton("ClassicsButton", t, "经典模式", {0, -320}, {680, 180}, Palette::Accent,
                                      Palette::AccentDark, Call(&UIController::OnPlayClassics2), 64)
                               ->gameObject();
  controller->ShootButton = PillButton("ShootButton", t, "病毒射手", {0, -530}, {680, 180},
                                       Color::FromBytes(0x8e, 0x5c, 0xe0), Color::FromBytes(0x5e, 0x35, 0xa8),
                                       Call(&UIController::OnPlayClassics), 64)
                                ->gameObject();

  // The row is a bare node that gives the three round buttons a common origin; move it to shift
  // them together.
  auto* bar = Node("Tools", t, {0, -760}, {900, 170});
  RoundButton("RankButton", bar->transform(), {-260, 0}, 150, Color::FromBytes(0xf5, 0xb7, 0x1a),
              Color::FromBytes(0xc2, 0x86, 0x00), GlyphTrophy, OpenRank());
  RoundButton("HelpButton", bar->transform(), {0, 0}, 150, Palette::Accent, Palette::AccentDark, GlyphQuestion,
              Call(&UIController::OnHelp));
  RoundButton("FeedbackButton", bar->transform(), {260, 0}, 150, Color::FromBytes(0x4d, 0x96, 0xff),
              Color::FromBytes(0x2a, 0x68, 0xc9), GlyphMail, Call(&UIController::OnFeedback));
}

void BuildMain(UIController* controller, engine::Transform* canvas, engine::GameObject* gameMain) {
  // No full-screen graphic here: presses between the bars reach the board.
  auto* main = FullNode("main", canvas);
  controller->main = main->gameObject();
  auto* t = main->transform();
  // The bar has no picture of its own, so the space between its buttons and boxes does not stop a
  // press.
  auto* top = Node("TopBar", t, {0, 820}, {1020, 190});
  RoundButton("PauseButton", top->transform(), {-420, 0}, 140, Palette::Primary, Palette::PrimaryDark, GlyphPause,
              Call(&UIController::OnPause));

  // The score box and the level box below have the same place and size. The controller gets both
  // objects, because the two are meant to take turns and would cover each other if shown together.
  auto* scoreBox = RoundedPanel("scoreObj", top->transform(), {60, 0}, {520, 150}, Palette::Panel, 50,
                                Palette::PanelEdge, 6);
  Label("Caption", scoreBox->transform(), "分数", {-150, 0}, {180, 100}, 46, Palette::SoftInk,
        ui::TextAnchor::MiddleCenter, true);
  controller->score = Label("score", scoreBox->transform(), "0", {70, 0}, {300, 110}, 64, Palette::Ink,
                            ui::TextAnchor::MiddleCenter, true);
  controller->scoreObj = scoreBox->gameObject();

  auto* levelBox = RoundedPanel("levelObj", top->transform(), {60, 0}, {520, 150}, Palette::Panel, 50,
                                Palette::PanelEdge, 6);
  Label("Caption", levelBox->transform(), "关卡", {-150, 0}, {180, 100}, 46, Palette::SoftInk,
        ui::TextAnchor::MiddleCenter, true);
  // This is the lower-case level field, the number shown during play, and not the selector's
  // Level.
  controller->level = Label("level", levelBox->transform(), "1", {70, 0}, {300, 110}, 64, Palette::Ink,
                            ui::TextAnchor::MiddleCenter, true);
  controller->levelObj = levelBox->gameObject();

  // Both sides' cells and whose turn it is, under the top bar.
  auto* counts = RoundedPanel("CellCounts", t, {0, 650}, {900, 120}, Palette::Panel, 50, Palette::PanelEdge, 5);
  auto* cnt = counts->transform();
  // The row mirrors itself about the turn text: pictures at 380 on either side and counts at 250,
  // the player's cells on the left and the viruses on the right.
  Picture("Cell", cnt, CellSprite(84, Palette::Cell), {-380, 0});
  auto* body = Label("body_count", cnt, "0", {-250, 0}, {170, 100}, 56, Palette::Ink, ui::TextAnchor::MiddleCenter,
                     true);
  auto* turn = Label("turn", cnt, "", {0, 0}, {340, 100}, 50, Palette::PrimaryDark, ui::TextAnchor::MiddleCenter,
                     true);
  auto* virus = Label("virus_count", cnt, "0", {250, 0}, {170, 100}, 56, Palette::Ink, ui::TextAnchor::MiddleCenter,
                      true);
  Picture("Virus", cnt, VirusSprite(84, Palette::Virus), {380, 0});
  // The counts and the turn belong to the battle room, which is searched for under the board's
  // object. Without a board or a room the labels are still built but keep their starting texts.
  if (auto* room = gameMain ? gameMain->GetComponentInChildren<Zenmoor::Game::Battle::BattleRoom>(true) : nullptr) {
    room->body_count = body;
    room->virus_count = virus;
    room->turn = turn;
  }

  auto* bottom = Node("BottomBar", t, {0, -820}, {1020, 200});
  auto* wind = RoundButton("WindPower", bottom->transform(), {-200, 0}, 170, Palette::Accent, Palette::AccentDark,
                           GlyphWind, Call(&UIController::OnWind));
  // Each power button gives the controller two things: the badge's text for the number left and
  // the button's image for its look.
  controller->wind_value = Badge(wind->transform(), 170);
  controller->wind_power = wind->gameObject()->GetComponent<ui::Image>();
  auto* undo = RoundButton("BacktrackPower", bottom->transform(), {200, 0}, 170, Color::FromBytes(0x8e, 0x5c, 0xe0),
                           Color::FromBytes(0x5e, 0x35, 0xa8), GlyphUndo, Call(&UIController::OnReturn));
  controller->backtrack_value = Badge(undo->transform(), 170);
  controller->backtrack_power = undo->gameObject()->GetComponent<ui::Image>();
}

void BuildPause(UIController* controller, engine::Transform* canvas) {
  auto* root = FullNode("pause", canvas);
  // The pause component sits on the panel's own root, and the controller keeps the component and
  // not the object. AddBattleScreens therefore hides the panel through gameObject().
  auto* pause = root->gameObject()->AddComponent<PauseController>();
  controller->pause = pause;
  auto* t = root->transform();
  // The dimming layer is made before the card, so it lies beneath the card and takes the presses
  // that miss it.
  Dim(t);
  auto* card = RoundedPanel("Card", t, {0, 0}, {820, 1140}, Palette::Panel, 60, Palette::PanelEdge, 8);
  auto* ct = card->transform();
  Label("Title", ct, "暂停", {0, 440}, {600, 120}, 84, Palette::Ink, ui::TextAnchor::MiddleCenter, true);
  // All five buttons of this panel copy this Ref and call the pause component directly, without
  // going through UIController.
  engine::Ref<PauseController> ref(pause);
  auto* music = RoundButton("MusicSwitch", ct, {-150, 240}, 170, Palette::Accent, Palette::AccentDark, GlyphNote,
                            CallOn(ref, &PauseController::OnClickMusic));
  // The off mark is a child of its switch and starts visible; PauseController holds it to show or
  // hide it with the setting.
  pause->musicClose = OffMark(music->transform(), 170);
  Label("MusicCaption", ct, "音乐", {-150, 115}, {220, 70}, 46, Palette::SoftInk);
  auto* sound = RoundButton("SoundSwitch", ct, {150, 240}, 170, Palette::Accent, Palette::AccentDark, GlyphSpeaker,
                            CallOn(ref, &PauseController::OnClickSound));
  pause->soundClose = OffMark(sound->transform(), 170);
  Label("SoundCaption", ct, "音效", {150, 115}, {220, 70}, 46, Palette::SoftInk);
  // The three buttons are 160 high and 180 apart, at -40, -220 and -400, which leaves 20 between
  // them. The game-over panels use the same positions.
  PillButton("ContinueButton", ct, "继续游戏", {0, -40}, {600, 160}, Palette::Primary, Palette::PrimaryDark,
             CallOn(ref, &PauseController::OnContinue), 56);
  PillButton("ReplayButton", ct, "重新开始", {0, -220}, {600, 160}, Palette::Accent, Palette::AccentDark,
             CallOn(ref, &PauseController::OnReplay), 56);
  PillButton("HomeButton", ct, "返回首页", {0, -400}, {600, 160}, Color::FromBytes(0x8e, 0x5c, 0xe0),
             Color::FromBytes(0x5e, 0x35, 0xa8), CallOn(ref, &PauseController::OnHome), 56);
}

// One builder serves both endings. They share the card, the texts, the medal and the home button;
// the title, the two upper buttons and the banner depend on the success flag.
GameoverController* BuildGameover(engine::Transform* canvas, bool success) {
  auto* root = FullNode(success ? "gameover_success" : "gameover_failed", canvas);
  auto* panel = root->gameObject()->AddComponent<GameoverController>();
  engine::Ref<GameoverController> ref(panel);
  auto* t = root->transform();
  Dim(t);
  auto* card = RoundedPanel("content", t, {0, -40}, {860, 1120}, Palette::Panel, 60, Palette::PanelEdge, 8);
  // The card is stored apart from the root, so the controller can treat the content separately
  // from the dimming layer and the banner, which are not its children.
  panel->content = card->gameObject();
  auto* ct = card->transform();
  Label("Title", ct, success ? "闯关成功" : "游戏结束", {0, 430}, {700, 120}, 80,
        success ? Palette::PrimaryDark : Palette::Ink, ui::TextAnchor::MiddleCenter, true);
  panel->score = Label("score", ct, "", {0, 280}, {760, 110}, 64, Palette::Ink, ui::TextAnchor::MiddleCenter, true);
  panel->best = Label("best", ct, "", {0, 180}, {760, 90}, 48, Palette::SoftInk, ui::TextAnchor::MiddleCenter, true);
  panel->count = Label("count", ct, "", {0, 95}, {760, 80}, 44, Palette::SoftInk, ui::TextAnchor::MiddleCenter, true);
  panel->medal = Medal(ct, {300, 380});
  // The medal announces a new record, so it starts hidden until the controller switches it on.
  panel->medal->SetActive(false);
  if (success) {
    // After a win the first place goes to the next level and replay moves down. After a loss
    // replay comes first and the ranking takes the second place.
    PillButton("NextButton", ct, "下一关", {0, -40}, {600, 160}, Palette::Primary, Palette::PrimaryDark,
               CallOn(ref, &GameoverController::OnNext), 60);
    PillButton("ReplayButton", ct, "再玩一次", {0, -220}, {600, 160}, Palette::Accent, Palette::AccentDark,
               CallOn(ref, &GameoverController::OnReplay), 56);
  } else {
    PillButton("ReplayButton", ct, "再来一局", {0, -40}, {600, 160}, Palette::Primary, Palette::PrimaryDark,
               CallOn(ref, &GameoverController::OnReplay), 60);
    PillButton("RankButton", ct, "排行榜", {0, -220}, {600, 160}, Color::FromBytes(0xf5, 0xb7, 0x1a),
               Color::FromBytes(0xc2, 0x86, 0x00), OpenRank(), 56);
  }
  PillButton("HomeButton", ct, "返回首页", {0, -400}, {600, 160}, Color::FromBytes(0x8e, 0x5c, 0xe0),
             Color::FromBytes(0x5e, 0x35, 0xa8), CallOn(ref, &GameoverController::OnHome), 56);
  // Made last so that it lies over the card. It spans y 370 to 670 and straddles the card's top
  // edge at 520. The failed panel gets no banner, so its pass field keeps its default.
  if (success) panel->pass = VictoryBanner(t, {0, 520});
  return panel;
}

engine::GameObject* BuildGuide() {
  // Unlike the panels above, the guide is built without a parent: it is a template, made when it
  // is asked for and not along with the scene.
  auto* root = FullNode("GuideController", nullptr);
  auto* guide = root->gameObject()->AddComponent<GuideController>();
  engine::Ref<GuideController> ref(guide);
  auto* t = root->transform();
  Dim(t);
  // The card fits its six rules: no empty band between the last rule and the button.
  auto* card = RoundedPanel("Card", t, {0, 0}, {920, 1200}, Palette::Panel, 60, Palette::PanelEdge, 8);
  auto* ct = card->transform();
  Label("Title", ct, "游戏说明", {0, 490}, {700, 120}, 80, Palette::Ink, ui::TextAnchor::MiddleCenter, true);
  Picture("Cell", ct, CellSprite(170, Palette::Cell), {-200, 320});
  Label("CellCaption", ct, "你的细胞", {-200, 205}, {300, 64}, 44, Palette::SoftInk);
  Picture("Virus", ct, VirusSprite(170, Palette::Virus), {200, 320});
  Label("VirusCaption", ct, "病毒", {200, 205}, {300, 64}, 44, Palette::SoftInk);
  auto* rules = Label("Rules", ct,
                      "1.点选一个你的细胞，再点一个空格。\n2.相邻的空格：复制出一个新细胞。\n"
                      "3.隔一格的空格：细胞跳过去。\n4.落子后，四周的病毒都变成你的细胞。\n"
                      "5.风：吹走病毒；悔棋：退回一步。\n6.一方无路可走时结束，细胞多者胜。",
                      {0, -170}, {840, 600}, 44, Palette::Ink, ui::TextAnchor::UpperLeft);
  // The text starts at the top left of its box, at y 130, below the captions that end at 173. With
  // overflow on, longer rules run on downwards instead of being cut.
  rules->verticalOverflow = ui::VerticalWrapMode::Overflow;
  PillButton("CloseButton", ct, "开始游戏", {0, -470}, {600, 160}, Palette::Primary, Palette::PrimaryDark,
             CallOn(ref, &GuideController::OnClose), 60);
  return root->gameObject();
}

// The victory's confetti: four colours of paper bits burst just before the camera (the effect is
// put one unit in front of it), drift down and fade while the game runs in slow motion.
engine::GameObject* BuildSuccessEffect() {
  // The paper is painted white once and shared by the four systems, whose start colours tint it.
  const auto& paper = PaintCache::Get().Sprite(ArtKey("confetti"), [] {
    PixelCanvas c(16, 10);
    c.FillRoundedRect({0, 0, 16, 10}, 3, Palette::White);
    return engine::Sprite::FromCanvas(std::move(c), {0.5f, 0.5f}, 16);
  });
  auto* root = engine::GameObject::Create("_success");
  const Color colors[] = {Color::FromBytes(0xff, 0xd1, 0x3d), Palette::Danger, Palette::Accent,
                          Color::FromBytes(0x8e, 0x5c, 0xe0)};
  for (int i = 0; i < 4; ++i) {
    auto* obj = engine::GameObject::Create("confetti" + std::to_string(i), root->transform());
    // The emitters are spread evenly about the middle, at x -0.18, -0.06, 0.06 and 0.18. Units are
    // this small because the effect is so close to the camera.
    obj->transform()->setLocalPosition({(i - 1.5f) * 0.12f, 0.25f, 0});
    auto* ps = obj->AddComponent<engine::ParticleSystem>();
    ps->sprite = paper;
    ps->startColor = colors[i];
    ps->loop = false;
    ps->duration = 2.5f;
    ps->rateOverTime = 0;
    // Each system throws its 40 bits at once, 160 in all. The longest lifetime of 2.4 ends just
    // within the duration of 2.5.
    ps->bursts = {engine::ParticleBurst{0, 40, 1, 0.01f}};
    ps->startLifetime = {1.6f, 2.4f};
    ps->startSpeed = {0.9f, 2.0f};
    ps->startSize = {0.04f, 0.08f};
    ps->startRotation = {0, 360};
    ps->gravityModifier = 0.12f;
    ps->shapeAngle = 80;
    ps->shapeRadius = 0.2f;
    ps->colorOverLifetimeEnabled = true;
    // The colour holds until 0.7 of a bit's life and then fades out: a bit that lives 2 seconds
    // starts to fade at 1.4.
    ps->colorOverLifetime.keys = {{0, Color::white()}, {0.7f, Color::white()}, {1, Color(1, 1, 1, 0)}};
    ps->endSizeMultiplier = 0.8f;
    ps->sortingOrder = 30;
  }
  return root;
}

}  // namespace

void AddBattleScreens(engine::GameObject* gameMain) {
  // The battle's rank button lists the independent ranking.
  Zenmoor::Game::Battle::Openers().ranking = [](const std::string& rankId) {
    // The query is made at the time of the press, so it is not fixed when the scene is built. A
    // panel that cannot be had is skipped.
    if (auto* panel = Zenmoor::Game::Ranks::RanksControl::Get()) panel->Show(rankId, true, Constant::IndieQueryRanking());
  };
  // The openers are shared hooks that let the battle open dialogs it does not build itself.
  // Assigning them again when the scene is rebuilt replaces the old ones.
  Zenmoor::Game::Battle::Openers().profile = [] {
    if (auto* dialog = Zenmoor::Game::Battle::UpdateController::Get()) dialog->Show();
  };
  Zenmoor::Game::Battle::Openers().feedback = [] {
    if (auto* dialog = Zenmoor::Base::AdviseController::Get()) dialog->Show();
  };
  // The battle scene is registered without the wrapper the other scenes use, so the app controller
  // is fetched here.
  Zenmoor::Base::AppController::Get();
  // An existing root canvas is used again; a new one is made when the search finds none.
  ui::Canvas* canvas = ui::Canvas::FindRoot();
  if (!canvas) canvas = ui::Canvas::Create("Canvas");
  auto* controllerObj = engine::GameObject::Create("UIController");
  auto* controller = controllerObj->AddComponent<UIController>();
  controller->gameMain = gameMain;
  auto* t = canvas->transform();
  // The order of these calls is the order in which the panels are stacked: pause and game-over
  // come after the bars so that they cover them.
  BuildLogin(controller, t);
  BuildMain(controller, t, gameMain);
  BuildPause(controller, t);
  controller->gameover_success = BuildGameover(t, true);
  controller->gameover_failed = BuildGameover(t, false);
  // Every panel but the home panel starts hidden; the controller shows what the scene start asks.
  controller->main->SetActive(false);
  // The pause and game-over fields hold components, so their objects are reached through
  // gameObject(), while main is the object itself. Hiding comes last, after the builders have
  // filled the fields it reads.
  controller->pause->gameObject()->SetActive(false);
  controller->gameover_success->gameObject()->SetActive(false);
  controller->gameover_failed->gameObject()->SetActive(false);
}

void RegisterBattleScreenTemplates() {
  auto& resources = engine::Engine::Current().resources();
  // The guide and the confetti are not part of AddBattleScreens, so they must be registered here
  // before something loads them by name.
  resources.Register(GuideController::kTemplate, BuildGuide);
  resources.Register(GameoverController::kSuccessTemplate, BuildSuccessEffect);
}

}  // namespace content::scenes
