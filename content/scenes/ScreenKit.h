// The building blocks of the app's screens: one palette, rounded panels and buttons painted at their
// exact size, labels and a progress bar, laid out at the 1080 x 1920 reference resolution with
// positions measured from the parent's centre.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace content::scenes {

namespace Palette {
inline constexpr engine::Color SkyTop = engine::Color::FromBytes(0x1d, 0x3b, 0x6e);
inline constexpr engine::Color SkyBottom = engine::Color::FromBytes(0x3f, 0x8f, 0xc4);
inline constexpr engine::Color Panel = engine::Color::FromBytes(0xff, 0xf8, 0xec);
inline constexpr engine::Color PanelEdge = engine::Color::FromBytes(0xf2, 0xb1, 0x4c);
inline constexpr engine::Color Ink = engine::Color::FromBytes(0x3a, 0x2e, 0x4f);
inline constexpr engine::Color SoftInk = engine::Color::FromBytes(0x7a, 0x6e, 0x8c);
inline constexpr engine::Color Primary = engine::Color::FromBytes(0xff, 0x9f, 0x1c);
inline constexpr engine::Color PrimaryDark = engine::Color::FromBytes(0xd9, 0x6c, 0x06);
inline constexpr engine::Color Accent = engine::Color::FromBytes(0x2e, 0xc4, 0xb6);
inline constexpr engine::Color AccentDark = engine::Color::FromBytes(0x1a, 0x8f, 0x84);
inline constexpr engine::Color Danger = engine::Color::FromBytes(0xe7, 0x1d, 0x36);
inline constexpr engine::Color DangerDark = engine::Color::FromBytes(0xa4, 0x10, 0x24);
inline constexpr engine::Color Cell = engine::Color::FromBytes(0x4c, 0xc9, 0x6e);
inline constexpr engine::Color Virus = engine::Color::FromBytes(0xb5, 0x3c, 0xd6);
inline constexpr engine::Color White = engine::Color::white();
inline constexpr engine::Color Shade = engine::Color(0.05f, 0.06f, 0.12f, 0.62f);
}  // namespace Palette

// A UI node: point anchors at the parent's centre, `pos` the offset of its centre, `size` its size.
engine::ui::RectTransform* Node(std::string name, engine::Transform* parent, engine::Vector2 pos,
                                engine::Vector2 size);
// A node stretched over its whole parent.
engine::ui::RectTransform* FullNode(std::string name, engine::Transform* parent);

// An image painted at the node's size: a rounded rectangle with a soft shadow and an optional rim.
engine::ui::Image* RoundedPanel(std::string name, engine::Transform* parent, engine::Vector2 pos,
                                engine::Vector2 size, engine::Color fill, float radius,
                                engine::Color rim = engine::Color::clear(), float rimWidth = 0);
// The picture of a rounded panel of that size, for controls that take a sprite rather than a node.
std::shared_ptr<engine::Sprite> PanelSprite(engine::Vector2 size, engine::Color fill, float radius,
                                            engine::Color rim = engine::Color::clear(), float rimWidth = 0);
// The whole parent covered by a vertical gradient (backgrounds) or one colour (dimming layers).
engine::ui::Image* Backdrop(std::string name, engine::Transform* parent, engine::Color top, engine::Color bottom);

engine::ui::Text* Label(std::string name, engine::Transform* parent, std::string_view text, engine::Vector2 pos,
                        engine::Vector2 size, int fontSize, engine::Color color,
                        engine::ui::TextAnchor anchor = engine::ui::TextAnchor::MiddleCenter, bool bold = false);

// A raised, rounded button: a darker lip under a lighter face, its caption on top.
engine::ui::Button* PillButton(std::string name, engine::Transform* parent, std::string_view caption,
                               engine::Vector2 pos, engine::Vector2 size, engine::Color face, engine::Color lip,
                               std::function<void()> onClick, int fontSize = 52);
// A round icon button (arrows, pause) with a glyph drawn by `paintGlyph` into a canvas of the size.
engine::ui::Button* RoundButton(std::string name, engine::Transform* parent, engine::Vector2 pos, float diameter,
                                engine::Color face, engine::Color lip, void (*paintGlyph)(engine::PixelCanvas&),
                                std::function<void()> onClick);

// The centre of a round button's face in its canvas of `diameter` pixels (the lip shows below it).
engine::Vector2 RoundFaceCentre(int diameter);
// Blends `ink` over `target` so that the box of its visible pixels is centred on `centre`: glyphs
// such as text characters, whose pixels do not fill their box evenly, sit truly centred.
void BlitInkCentred(engine::PixelCanvas& target, const engine::PixelCanvas& ink, engine::Vector2 centre);

// A progress bar with a rounded track and fill; the value is 0 at first.
engine::ui::Slider* ProgressBar(std::string name, engine::Transform* parent, engine::Vector2 pos,
                                engine::Vector2 size, engine::Color track, engine::Color fill);

// A decorative cell or virus drawn by code (the home screen's and the guide's pictures), and the
// same pictures painted once per engine.
engine::PixelCanvas PaintCell(int size, engine::Color body);
engine::PixelCanvas PaintVirus(int size, engine::Color body);
std::shared_ptr<engine::Sprite> CellSprite(int size, engine::Color body);
std::shared_ptr<engine::Sprite> VirusSprite(int size, engine::Color body);
// An image showing the sprite at its pixel size. Every image of the kit takes its sprite from the
// run's paint cache (content/art/PaintCache.h), so a screen built again paints nothing.
// The round badge a count sits on (a red disc with a white rim), painted once.
std::shared_ptr<engine::Sprite> BadgeSprite();
engine::ui::Image* Picture(std::string name, engine::Transform* parent, std::shared_ptr<engine::Sprite> sprite,
                           engine::Vector2 pos);

}  // namespace content::scenes
