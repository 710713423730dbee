// Tweens: value animations on the current engine's clock.
//
//   Tweens::LocalMove(text->transform(), {x, y, z}, 1.0f).SetEase(Ease::InOutQuad);
//   auto seq = Tweens::NewSequence();
//   seq.AppendInterval(1).Append(Tweens::Scale(banner, 1.0f, 0.5f)).AppendCallback([] { ... });
//
// The target of a transform tween is the Transform (Kill(transform) stops it); the tween dies with
// the transform's object. Colour and fade tweens work on any component with `color()` and
// `setColor(Color)`; anything else can be tweened with To(getter, setter, end, duration) and
// SetTarget(owner). Value tweens ease out quadratically unless told otherwise; sequences and shakes
// play linearly.
#pragma once

#include <concepts>
#include <functional>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {

class Transform;

namespace Tweens {

Tweener Move(Transform* target, Vector3 to, float duration);
Tweener LocalMove(Transform* target, Vector3 to, float duration);
Tweener Scale(Transform* target, Vector3 to, float duration);
Tweener Scale(Transform* target, float to, float duration);
// Euler angles in degrees.
Tweener Rotate(Transform* target, Vector3 to, float duration, RotateMode mode = RotateMode::Fast);
Tweener LocalRotate(Transform* target, Vector3 to, float duration, RotateMode mode = RotateMode::Fast);

// Shakes around the value at the start and ends exactly on it. `vibrato`: direction changes per
// second; `randomness`: 0..180 degrees of random turn of each swing; `fadeOut`: swings shrink to 0.
Tweener ShakePosition(Transform* target, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);
Tweener ShakeScale(Transform* target, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                   bool fadeOut = true);
Tweener ShakeRotation(Transform* target, float duration, Vector3 strength, int vibrato = 10, float randomness = 90,
                      bool fadeOut = true);

// Generic tweens of any value reached through a getter and a setter.
Tweener To(std::function<float()> get, std::function<void(float)> set, float to, float duration);
Tweener To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration);
Tweener To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration);
Tweener To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration);

template <class T>
concept Colored = std::derived_from<T, Object> && requires(T& t, Color c) {
  { t.color() } -> std::convertible_to<Color>;
  t.setColor(c);
};

// The alpha alone, so that a colour tween on the same target can run beside it.
template <Colored T>
Tweener Fade(T* target, float alpha, float duration) {
  return To([target] { return static_cast<Color>(target->color()).a; },
            [target](float a) {
              Color c = target->color();
              c.a = a;
              target->setColor(c);
            },
            alpha, duration)
      .SetTarget(static_cast<Object*>(target));
}

template <Colored T>
Tweener ColorTo(T* target, Color to, float duration) {
  return To([target] { return static_cast<Color>(target->color()); }, [target](Color c) { target->setColor(c); }, to,
            duration)
      .SetTarget(static_cast<Object*>(target));
}

Sequence NewSequence();

// Kills the tweens on `target` (a Transform, a component...), also those inside sequences, whose
// sequences die with them. With `complete`, each first jumps to its end and calls OnComplete.
int Kill(const void* target, bool complete = false);
int KillAll(bool complete = false);
bool IsTweening(const void* target);
// Tweens playing on their own (a sequence counts once).
int PlayingCount();

}  // namespace Tweens
}  // namespace engine
