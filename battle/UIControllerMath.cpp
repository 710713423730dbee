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
    a = static_cast<float>(curLevel / 2 + 16);
    b = 2;
  }
  p.place = true;
  p.position = {0, 0, -a};
  p.minLimit = {-b, 0, -2 * a};
  p.maxLimit = {b, 0, -10};
  return p;
}

}  // namespace Zenmoor::Game::Battle
