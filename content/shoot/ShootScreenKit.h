// What the shooter's three screens share, built from the app's screen kit (content/scenes): the
// scene's "Canvas", the coin box, the round back and pause buttons, the sound switches with their
// off marks, the count badge of a boost, the padlock, and the exchange panel.
#pragma once

#include <functional>
#include <string>

#include "content/scenes/ScreenKit.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace engine::ui {
class Button;
class Canvas;
class RectTransform;
class Text;
}  // namespace engine::ui
namespace Zenmoor::Game::Shoot {
class ExchangeController;
}

namespace content::shoot {

namespace ShootPalette {
inline constexpr engine::Color NightTop = engine::Color::FromBytes(0x14, 0x12, 0x3a);
inline constexpr engine::Color NightBottom = engine::Color::FromBytes(0x3a, 0x25, 0x6e);
inline constexpr engine::Color Gold = engine::Color::FromBytes(0xff, 0xd5, 0x4a);
inline constexpr engine::Color Purple = engine::Color::FromBytes(0x8e, 0x5c, 0xe0);
inline constexpr engine::Color PurpleDark = engine::Color::FromBytes(0x5e, 0x35, 0xa8);
inline constexpr engine::Color Trophy = engine::Color::FromBytes(0xf5, 0xb7, 0x1a);
inline constexpr engine::Color TrophyDark = engine::Color::FromBytes(0xc2, 0x86, 0x00);
inline constexpr engine::Color Glass = engine::Color(0.05f, 0.04f, 0.16f, 0.78f);  // boxes over the field
}  // namespace ShootPalette

// The scene's root canvas "Canvas" (made when the scene has none yet).
engine::ui::Canvas* ShootCanvas();

// A dark rounded box with the coin picture at its left and the purse's count beside it.
struct CoinBox {
  engine::ui::RectTransform* icon = nullptr;
  engine::ui::Text* count = nullptr;
};
CoinBox BuildCoinBox(std::string name, engine::Transform* parent, engine::Vector2 pos, engine::Vector2 size);

// Round buttons with a glyph: the way back (an arrow to the left) and pause.
engine::ui::Button* BackButton(engine::Transform* parent, engine::Vector2 pos, std::function<void()> onClick);
engine::ui::Button* PauseButton(engine::Transform* parent, engine::Vector2 pos, std::function<void()> onClick);
// A music or sound switch with its caption; `offMark` receives the red slash shown while it is off.
engine::ui::Button* SoundSwitch(std::string name, engine::Transform* parent, engine::Vector2 pos, bool music,
                                std::function<void()> onClick, engine::GameObject** offMark);
// A red badge with a number at the top right of a round control of `diameter`.
engine::ui::Text* CountBadge(engine::Transform* control, float diameter);
// A padlock picture of `size` pixels.
engine::ui::Image* Padlock(std::string name, engine::Transform* parent, engine::Vector2 pos, int size);

// The exchange panel under `canvas`, hidden: the purse's two conversions, the two switches,
// continue and close. Returns its controller.
Zenmoor::Game::Shoot::ExchangeController* BuildExchangePanel(engine::Transform* canvas);

// A handler that calls `method` on `target` while it lives.
template <class T>
std::function<void()> CallOn(engine::Ref<T> target, void (T::*method)()) {
  return [target, method] {
    if (T* t = target.get()) (t->*method)();
  };
}

}  // namespace content::shoot
