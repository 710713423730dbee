/*
 * Checks EaseValue, which turns progress into a curve's value, against worked numbers and then
 * samples the curves for their end points and for jumps.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Ease;
using engine::EaseValue;

TEST(Ease, KnownValues) {
  struct Case {
    Ease ease;
    float t;
    float expected;
  };
  // InOutQuad at 0.25 is 2 * 0.25 * 0.25 = 0.125, and 0.75 mirrors it as 1 - 0.125. InBack at 0.5
  // comes to about -0.088.
  const Case cases[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75f)},
      {Ease::OutCirc, 0.5f, std::sqrt(0.75f)},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutSine, 0.5f, 0.5f},
      {Ease::InSine, 0.5f, 1 - std::cos(0.25f * 3.14159265f)},
      {Ease::InExpo, 0.5f, 1.0f / 32},
      {Ease::InBack, 0.5f, 2.70158f * 0.125f - 1.70158f * 0.25f},  // dips below 0
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InOutQuint, 0.5f, 0.5f},
      {Ease::Linear, -1.0f, 0.0f},  // progress is clamped
      {Ease::InQuad, 2.0f, 1.0f},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5f) << "ease " << static_cast<int>(c.ease) << " at " << c.t;
  }
}

TEST(Ease, EveryCurveRunsFromZeroToOne) {
  // Walks the enum by number, so a curve placed outside this range isn't tested.
  for (int e = static_cast<int>(Ease::Linear); e <= static_cast<int>(Ease::InOutBounce); ++e) {
    auto ease = static_cast<Ease>(e);
    EXPECT_NEAR(EaseValue(ease, 0), 0, 1e-5f) << e;
    EXPECT_NEAR(EaseValue(ease, 1), 1, 1e-5f) << e;
    // Continuous: no jump between neighbouring samples.
    for (int i = 0; i < 1000; ++i) {
      float a = EaseValue(ease, i / 1000.0f), b = EaseValue(ease, (i + 1) / 1000.0f);
      // The limit leaves room for steep curves: OutCirc's first step is sqrt(1 - 0.999 * 0.999),
      // about 0.045.
      ASSERT_LT(std::fabs(b - a), 0.05f) << "ease " << e << " jumps at " << i / 1000.0f;
    }
  }
}

}  // namespace
