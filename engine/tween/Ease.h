// Easing curves (Robert Penner's set): map a tween's progress 0..1 to the share of the change shown.
// Every curve gives 0 at 0 and 1 at 1; Back and Elastic overshoot in between.
#pragma once

namespace engine {

enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InElastic, OutElastic, InOutElastic,
  InBack, OutBack, InOutBack,
  InBounce, OutBounce, InOutBounce,
};

// The curve at t (clamped to 0..1).
float EaseValue(Ease ease, float t);

}  // namespace engine
