// The battle's pictures, painted by code once per engine: the empty slot, the player's cell (round,
// smooth, green, with a nucleus), the virus (a spiky magenta star with a dark core and eyes), the two
// outlines (white, so that their tint gives the colour: a rounded frame for a selection or a
// player's reach, a frame of corner brackets for the computer's reach), the board frame, the
// backdrop, the burst sparks and the lightning bolt.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/render/PixelCanvas.h"
#include "engine/render/Sprite.h"

namespace content::battle {

namespace Colors {
inline constexpr engine::Color Cell = engine::Color::FromBytes(0x4c, 0xc9, 0x6e);
inline constexpr engine::Color CellDark = engine::Color::FromBytes(0x1f, 0x7a, 0x3c);
inline constexpr engine::Color Virus = engine::Color::FromBytes(0xc8, 0x2f, 0xb8);
inline constexpr engine::Color VirusDark = engine::Color::FromBytes(0x5e, 0x10, 0x5c);
inline constexpr engine::Color Slot = engine::Color::FromBytes(0x27, 0x3f, 0x6a);
inline constexpr engine::Color Board = engine::Color::FromBytes(0x16, 0x26, 0x45);
inline constexpr engine::Color BoardRim = engine::Color::FromBytes(0x5d, 0xa9, 0xe9);
inline constexpr engine::Color SkyTop = engine::Color::FromBytes(0x1d, 0x3b, 0x6e);
inline constexpr engine::Color SkyBottom = engine::Color::FromBytes(0x3f, 0x8f, 0xc4);
inline constexpr engine::Color Bolt = engine::Color::FromBytes(0xe8, 0xf4, 0xff);
inline constexpr engine::Color BoltGlow = engine::Color::FromBytes(0x8e, 0xc8, 0xff);
}  // namespace Colors

// Pixels per world unit of the cell pictures: one cell is one unit.
inline constexpr int kCellPixels = 128;

engine::PixelCanvas PaintSlot(int size);
engine::PixelCanvas PaintBody(int size);
engine::PixelCanvas PaintVirus(int size);
engine::PixelCanvas PaintLine(int size);
engine::PixelCanvas PaintLineVirus(int size);
engine::PixelCanvas PaintBoard(int size);
engine::PixelCanvas PaintSpark(int size);
engine::PixelCanvas PaintBolt(int width, int height, uint32_t seed);

// The sprites above, made on first use in the current engine and shared by every object after.
class BattleArt : public engine::Service {
 public:
  static BattleArt& Get() { return engine::Engine::Current().GetService<BattleArt>(); }
  const std::shared_ptr<engine::Sprite>& slot();
  const std::shared_ptr<engine::Sprite>& body();
  const std::shared_ptr<engine::Sprite>& virus();
  const std::shared_ptr<engine::Sprite>& line();
  const std::shared_ptr<engine::Sprite>& lineVirus();
  // A square frame one unit wide (scaled to the board), in kBoardPieces × kBoardPieces pieces, row
  // by row from the top left: a board-sized quad upscaled whole does not draw cleanly everywhere,
  // small ones do.
  static constexpr int kBoardPieces = 8;
  const std::vector<std::shared_ptr<engine::Sprite>>& board();
  // A vertical gradient one unit wide and sixteen tall (scaled to fill the view).
  const std::shared_ptr<engine::Sprite>& backdrop();
  const std::shared_ptr<engine::Sprite>& spark();
  // A bolt two units wide and eight tall, its pivot at the foot.
  const std::shared_ptr<engine::Sprite>& bolt();

 private:
  std::shared_ptr<engine::Sprite> slot_, body_, virus_, line_, lineVirus_, backdrop_, spark_, bolt_;
  std::vector<std::shared_ptr<engine::Sprite>> board_;
};

}  // namespace content::battle
