// ColorUtil: a colour as hue, saturation and brightness (each in 0..1, hue a fraction of 360
// degrees) with alpha, and the conversions to and from RGB.
#pragma once

#include <string>

#include "engine/core/Math.h"

struct ColorUtil {
  float h = 0;
  float s = 0;
  float b = 0;
  float a = 1;

  ColorUtil() = default;
  ColorUtil(float h_, float s_, float b_, float a_) : h(h_), s(s_), b(b_), a(a_) {}
  ColorUtil(float h_, float s_, float b_) : ColorUtil(h_, s_, b_, 1) {}
  explicit ColorUtil(engine::Color col) : ColorUtil(RGB2HSB(col)) {}

  // Ties of the largest component go to green, then blue, then red.
  static ColorUtil RGB2HSB(engine::Color color);
  // A hue above 1 gives black; components are clamped to 0..1.
  static engine::Color HSB2RGB(ColorUtil hsbColor);

  engine::Color ToColor() const { return HSB2RGB(*this); }
  // "H:0.5 S:1 B:1".
  std::string ToString() const;
};
