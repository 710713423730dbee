/*
 * Computes the battle screens' texts, arrows and camera placement from plain numbers, reading
 * neither the scene nor the record.
 */
#include "battle/UIControllerMath.h"

#include <algorithm>

namespace Zenmoor::Game::Battle {

LevelSelectorView LevelSelectorFor(int level, int bestLevel) {
  int l = std::max(1, level);
  int b = std::max(1, bestLevel);
  LevelSelectorView view;
  view.text = "级别 " + std::to_string(l);
  if (b == 1) return view;
  if (l == 1) {
    view.nextShown = true;
    return view;
  }
  view.preShown = true;
  view.nextShown = l != b;
  return view;
}

CameraPlacement CameraPlacementFor(bool challenge, int curLevel) {
  CameraPlacement p;
  if (!challenge) return p;
  float a = 18, b = 0;
  if (curLevel >= 6) {
    // Integer division: level 9 gives 4 + 16 = 20, so the camera stands at z = -20 with limits
    // from (-2, 0, -40) to (2, 0, -10).
    a = static_cast<float>(curLevel / 2 + 16);
    b = 2;
  }
  p.place = true;
  p.position = {0, 0, -a};
  p.minLimit = {-b, 0, -2 * a};
  p.maxLimit = {b, 0, -10};
  return p;
}

int SteppedLevel(int level, int bestLevel, int step) {
  // std::clamp requires its lower bound not to exceed the upper, so a best level of 0 is raised to
  // 1 first.
  const int best = std::max(bestLevel, 1);
  return std::clamp(level + step, 1, best);
}

std::string CellCountText(int playerCells, int virusCells) {
  return "细胞 " + std::to_string(playerCells) + " : " + std::to_string(virusCells) + " 病毒";
}

std::string TurnText(int sideToMove, bool over) {
  if (over) return "对局结束";
  return sideToMove == 0 ? "你的回合" : "病毒回合";
}

}  // namespace Zenmoor::Game::Battle
