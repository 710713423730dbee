/*
 * Stateless arithmetic that poses the carousel's characters and turns a drag or a snap into one
 * frame's motion.
 */
#include "shoot/CarouselRules.h"

#include <algorithm>
#include <cmath>

namespace Zenmoor::Game::Shoot::Rules {

CarouselPose PoseAtDistance(float distance, float spacing, float minScale, float maxScale, float movingAmount) {
  const float d = std::fabs(distance);
  const float half = spacing / 2;
  // Written negated so that NaN, or a spacing of zero, leaves here before the division.
  if (!(d < half)) return {minScale, 0};
  // At distance 0.5 with spacing 4, t is 1 - 0.5 / 2 = 0.75.
  const float t = 1 - d / half;
  return {minScale + (maxScale - minScale) * t, movingAmount * t};
}

int NearestIndex(const std::vector<float>& xs, float centre) {
  int best = -1;
  float bestDistance = 0;
  for (size_t i = 0; i < xs.size(); ++i) {
    const float d = std::fabs(xs[i] - centre);
    if (best < 0 || d < bestDistance) {
      best = static_cast<int>(i);
      bestDistance = d;
    }
  }
  return best;
}

float DragStep(float firstX, float currentX, float elapsed, float threshold, float scrollingSpeed, float frameTime) {
  const float dx = std::fabs(firstX - currentX);
  if (dx < threshold || !(elapsed > 0)) return 0;
  const float direction = firstX - currentX >= 0 ? -1.0f : 1.0f;
  return direction * (dx / elapsed) / 10 * scrollingSpeed * frameTime;
}

float SnapStep(float total, float moved, float sign, float speed, float frameTime) {
  // With total 3, moved 2.5 and a step of 0.8, only 0.5 is left and the step is cut to it. The
  // floor of 0 keeps the clamp's bounds in order after an overshoot.
  const float left = std::max(0.0f, total - std::fabs(moved));
  return std::clamp(sign * speed * frameTime, -left, left);
}

}  // namespace Zenmoor::Game::Shoot::Rules
