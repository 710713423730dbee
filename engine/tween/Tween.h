// Handles to running tweens. A handle is a small value that names one tween; once the tween has
// finished or been killed every call on the handle does nothing (IsActive() tells). Handles are
// valid while the engine that made the tween lives.
//
//   Tweens::Scale(picture, {0.95f, 1.05f, 1}, 0.5f).From({1.05f, 0.95f, 1})
//       .SetEase(Ease::Linear).SetLoops(-1, LoopType::Yoyo);
//
// Settings may be changed until the tween is put into a sequence; a sequence can be built until it
// first plays (the frame after it was made).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;
class Transform;
class TweenManager;
struct TweenNode;

enum class LoopType {
  Restart,  // each loop starts again from the start value
  Yoyo,     // every other loop runs backwards
};

enum class RotateMode {
  Fast,           // each angle takes the shorter way round (never more than 180 degrees)
  FastBeyond360,  // the angles are tweened as given, so 720 turns twice
};

class Tween {
 public:
  Tween() = default;

  // True until the tween completes or is killed.
  bool IsActive() const;
  explicit operator bool() const { return IsActive(); }
  bool IsSequence() const;
  // Stops the tween where it is; with `complete`, first jumps to its end and calls OnComplete.
  // An endless tween is only stopped.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }
  // Holds the tween where it is (on its own clock) until Play. Only a tween that plays alone, not
  // one inside a sequence, can be paused.
  void Pause();
  void Play();
  bool IsPlaying() const;
  // One loop's length (delay excluded), or the whole length with delay and loops (-1 when endless).
  float Duration(bool includeLoops = true) const;
  // Seconds played so far on the tween's clock, delay included.
  float Elapsed() const;

 protected:
  friend class TweenManager;
  friend class TweenFactory;
  friend class Sequence;
  TweenNode* node() const;

  TweenManager* manager_ = nullptr;
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

// Settings common to value tweens and sequences; each returns the handle for chaining.
template <class Self>
class TweenOptions : public Tween {
 public:
  Self& SetEase(Ease ease);
  // loops: number of plays; -1 plays forever. A tween inside a sequence cannot loop forever.
  Self& SetLoops(int loops, LoopType type = LoopType::Restart);
  Self& SetDelay(float seconds);
  // true: run on unscaled time, so a time scale of 0 does not stop it.
  Self& SetUpdate(bool unscaledTime);
  // The tween is killed when this object is destroyed, and Kill/IsTweening find it by this object.
  Self& SetTarget(Object* target);
  Self& SetTarget(Transform* target);
  Self& OnComplete(std::function<void()> fn);
  // After each loop (the last one included).
  Self& OnStepComplete(std::function<void()> fn);
  // After every frame in which the tween changed its target.
  Self& OnUpdate(std::function<void()> fn);

 protected:
  Self& self() { return static_cast<Self&>(*this); }
};

class Tweener : public TweenOptions<Tweener> {
 public:
  // Starts from this value (set at once) instead of the target's value when the tween starts.
  // The value's type must match the tweened one (write Vector3{...} or Color{...} for braces).
  Tweener& From(float value);
  Tweener& From(Vector2 value);
  Tweener& From(Vector3 value);
  Tweener& From(Color value);
  // The end value is taken as an offset from the start value.
  Tweener& SetRelative(bool relative = true);
};

// A timeline of tweens, intervals and callbacks, played as one tween. A tween put into a sequence
// is owned by it and no longer plays alone.
class Sequence : public TweenOptions<Sequence> {
 public:
  // At the end of the timeline.
  Sequence& Append(Tween tween);
  // At the start of the last appended (or joined) tween.
  Sequence& Join(Tween tween);
  Sequence& Insert(float atSeconds, Tween tween);
  // At the start; everything else moves later by the tween's length.
  Sequence& Prepend(Tween tween);
  Sequence& AppendInterval(float seconds);
  Sequence& PrependInterval(float seconds);
  Sequence& AppendCallback(std::function<void()> fn);
  Sequence& InsertCallback(float atSeconds, std::function<void()> fn);

 private:
  friend class TweenManager;
  bool Place(Tween tween, float at, const char* what);
};

extern template class TweenOptions<Tweener>;
extern template class TweenOptions<Sequence>;

}  // namespace engine
