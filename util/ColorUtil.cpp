/*
 * Converts colours between RGB and hue, saturation and brightness, and prints the latter. Both
 * directions work in degrees and scale by 360 at the edge, and alpha passes through unchanged.
 */
#include "util/ColorUtil.h"

#include <algorithm>

#include "util/InvariantNumber.h"

ColorUtil ColorUtil::RGB2HSB(engine::Color color) {
  float r = color.r, g = color.g, bl = color.b;
  float max = std::max({r, g, bl});
  // Black leaves here, so the division by max below never sees zero.
  if (max <= 0) return {0, 0, 0, color.a};
  float min = std::min({r, g, bl});
  float d = max - min;
  float hue = 0;
  // A grey has no spread between its components: hue stays 0 and the divisions by d are skipped.
  if (max != min) {
    if (g == max) {
      hue = (bl - r) / d * 60 + 120;
    } else if (bl == max) {
      hue = (r - g) / d * 60 + 240;
    } else {
      hue = (g - bl) / d * 60;
      if (g < bl) hue += 360;
    }
    if (hue < 0) hue += 360;
  }
  return {hue / 360, d / max, max, color.a};
}

engine::Color ColorUtil::HSB2RGB(ColorUtil hsb) {
  float v = hsb.b;
  float r = v, g = v, bl = v;
  if (hsb.s != 0) {
    float hue = hsb.h * 360;
    float dif = v * hsb.s;
    float min = v - dif;
    // Each 60-degree sector holds one component at v, one at min and ramps the third. Hue 90 with
    // v and s at 1 gives r = 0 - (90 - 120) * 1 / 60 = 0.5.
    if (hue < 60) {
      r = v, g = min + hue * dif / 60, bl = min;
    } else if (hue < 120) {
      r = min - (hue - 120) * dif / 60, g = v, bl = min;
    } else if (hue < 180) {
      r = min, g = v, bl = min + (hue - 120) * dif / 60;
    } else if (hue < 240) {
      r = min, g = min - (hue - 240) * dif / 60, bl = v;
    } else if (hue < 300) {
      r = min + (hue - 240) * dif / 60, g = min, bl = v;
    } else if (hue <= 360) {
      r = v, g = min, bl = min - (hue - 360) * dif / 60;
    } else {
      r = g = bl = 0;
    }
  }
  return {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(bl, 0.0f, 1.0f), hsb.a};
}

std::string ColorUtil::ToString() const {
  return "H:" + Util::Invariant::FormatRoundTrip(h) + " S:" + Util::Invariant::FormatRoundTrip(s) +
         " B:" + Util::Invariant::FormatRoundTrip(b);
}
