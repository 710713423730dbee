// The battle screen's pure decisions, apart from the controller so that they are tested directly:
// what the level selector shows, and where the battle camera goes for a level.
#pragma once

#include <string>

#include "engine/core/Math.h"

namespace Zenmoor::Game::Battle {

struct LevelSelectorView {
  std::string text;  // "级别 3"
  bool preShown = false;
  bool nextShown = false;
};

// `level` and `bestLevel` as the record gives them; values below 1 count as 1.
// Both arrows hide while only level 1 was ever reached; at level 1 only the forward arrow shows;
// above it the back arrow shows, and the forward arrow too unless the level is the best one.
LevelSelectorView LevelSelectorFor(int level, int bestLevel);

struct CameraPlacement {
  bool place = false;       // the classic mode keeps the camera where the scene put it
  engine::Vector3 position;  // (0, 0, -a)
  engine::Vector3 minLimit;  // (-b, 0, -2a): how far the player may zoom out and pan left
  engine::Vector3 maxLimit;  // (b, 0, -10)
};

// Challenge boards grow with the level: below level 6 the camera stands at 18 units with no sideways
// pan; from level 6 on it stands at level / 2 + 16 units (integer halves) and may pan 2 units.
CameraPlacement CameraPlacementFor(bool challenge, int curLevel);

// The level the selector moves to from `level` by `step` (±1, ±10), kept within 1 and `bestLevel`.
int SteppedLevel(int level, int bestLevel, int step);

// The battle's cell count as the end panels show it: "细胞 12 : 8 病毒".
std::string CellCountText(int playerCells, int virusCells);
// Whose turn the battle display shows: the player's (side 0) or the viruses'; nothing once over.
std::string TurnText(int sideToMove, bool over);

}  // namespace Zenmoor::Game::Battle
