// The character carousel's geometry as plain functions: how large and how deep a character stands
// by its distance from the centre slot, which character is nearest the centre, and the carousel's
// motion for one frame of a drag and of a snap.
#pragma once

#include <vector>

namespace Zenmoor::Game::Shoot::Rules {

struct CarouselPose {
  float scale;  // factor of the base scale
  float depth;  // offset from the centre slot's depth
};

// A character `distance` (horizontal, world units) from the centre slot: at half the spacing or
// farther, the smallest scale at the slot's depth; nearer, both grow linearly to `maxScale` and
// `movingAmount` at the centre.
CarouselPose PoseAtDistance(float distance, float spacing, float minScale, float maxScale, float movingAmount);

// The index of the x nearest to `centre`; the first in order on a tie; -1 for none.
int NearestIndex(const std::vector<float>& xs, float centre);

// One frame's horizontal motion of a drag from `firstX` to `currentX` (screen pixels) over
// `elapsed` seconds: nothing below `threshold` pixels (or without elapsed time); otherwise toward
// the finger (left when it moved left or not at all) by its speed / 10 × `scrollingSpeed` × `frameTime`.
float DragStep(float firstX, float currentX, float elapsed, float threshold, float scrollingSpeed, float frameTime);

// One frame of a snap over `total` (the distance's size) with `moved` done so far (its size): the
// signed step `sign` × `speed` × `frameTime`, never past what is left.
float SnapStep(float total, float moved, float sign, float speed, float frameTime);

}  // namespace Zenmoor::Game::Shoot::Rules
