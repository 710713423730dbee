/*
 * Builds tweens and hands out handles to them. Each kind of value is reduced to at most four
 * floats with a getter and a setter, so the manager can play them all alike. Transform tweens pass
 * through TransformTween, which also ties them to their target, while the To overloads go straight
 * to MakeValue. The getters are merely stored here and run once the tween starts. The functions at
 * the end hand kills and queries on to TweenManager.
 */
#include "engine/tween/Tweens.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

// Makes nodes and the handles that name them.
class TweenFactory {
 public:
  // Create already puts the node in the playing list, so the tween runs even if the caller drops
  // the handle. The generation stored here lets the handle notice later that its slot was freed.
  template <class Handle>
  static Handle Make(TweenNode::Kind kind, TweenNode*& node) {
    TweenManager& manager = TweenManager::Current();
    uint32_t index = manager.Create(kind);
    node = &manager.At(index);
    Handle h;
    Tween& base = h;
    base.manager_ = &manager;
    base.index_ = index;
    base.generation_ = manager.GenerationOf(index);
    return h;
  }
};

namespace Tweens {

namespace {

// Infinity is turned into 0 as well. A tween of length 0 shows its end value as soon as it starts.
float Seconds(float duration) {
  if (std::isfinite(duration) && duration >= 0) return duration;
  Debug::LogWarning("Tween: a duration that is negative or not a number plays as 0");
  return 0;
}

// dims must not exceed 4, the size of the node's arrays. The end values are copied, so callers may
// pass a local array. Through out the caller gets the node for further settings; its address stays
// valid because nodes are allocated one by one.
Tweener MakeValue(TweenNode::Kind kind, int dims, std::function<void(float*)> get,
                  std::function<void(const float*)> set, const float* to, float duration, TweenNode** out = nullptr) {
  TweenNode* n = nullptr;
  Tweener t = TweenFactory::Make<Tweener>(kind, n);
  n->dims = dims;
  n->duration = Seconds(duration);
  for (int d = 0; d < dims; ++d) n->to[d] = to[d];
  n->get = std::move(get);
  n->set = std::move(set);
  if (out) *out = n;
  return t;
}

// Creates no node: the handle returned names no tween.
Tweener Refuse(const char* what) {
  Debug::LogError(std::string("Tween: ") + what + " needs a target");
  return Tweener();
}

using Getter = Vector3 (*)(const Transform&);
using Setter = void (*)(Transform&, Vector3);

Tweener TransformTween(TweenNode::Kind kind, Transform* target, Vector3 to, float duration, Getter get, Setter set,
                       TweenNode** out = nullptr) {
  float v[3] = {to.x, to.y, to.z};
  Tweener t = MakeValue(
      kind, 3,
      [target, get](float* value) {
        Vector3 p = get(*target);
        value[0] = p.x;
        value[1] = p.y;
        value[2] = p.z;
      },
      [target, set](const float* value) { set(*target, {value[0], value[1], value[2]}); }, v, duration, out);
  // The functions above hold a raw pointer to the target. This link lets Update drop the tween
  // before they run on a destroyed object.
  t.SetTarget(target);
  return t;
}

// Plain functions around the accessors, so that one TransformTween can take any pair of them as
// pointers.
Vector3 GetPosition(const Transform& t) { return t.position(); }
void SetPosition(Transform& t, Vector3 v) { t.setPosition(v); }
Vector3 GetLocalPosition(const Transform& t) { return t.localPosition(); }
void SetLocalPosition(Transform& t, Vector3 v) { t.setLocalPosition(v); }
Vector3 GetScale(const Transform& t) { return t.localScale(); }
void SetScale(Transform& t, Vector3 v) { t.setLocalScale(v); }
Vector3 GetAngles(const Transform& t) { return t.eulerAngles(); }
void SetAngles(Transform& t, Vector3 v) { t.setEulerAngles(v); }
Vector3 GetLocalAngles(const Transform& t) { return t.localEulerAngles(); }
void SetLocalAngles(Transform& t, Vector3 v) { t.setLocalEulerAngles(v); }

Tweener Rotation(Transform* target, Vector3 to, float duration, RotateMode mode, Getter get, Setter set) {
  TweenNode* n = nullptr;
  Tweener t = TransformTween(TweenNode::Kind::Value, target, to, duration, get, set, &n);
  // Read by Capture when the tween starts. From 90 to 360, Fast wraps the difference 270 to -90
  // and ends at 0, while FastBeyond360 turns the full 270 degrees.
  n->shortestAngles = mode == RotateMode::Fast;
  return t;
}

// The zero passed as end value is not used: for a shake, ApplyAt adds its offsets to the start
// value.
Tweener Shake(Transform* target, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut,
              Getter get, Setter set) {
  TweenNode* n = nullptr;
  Tweener t = TransformTween(TweenNode::Kind::Shake, target, Vector3::zero(), duration, get, set, &n);
  n->strength[0] = strength.x;
  n->strength[1] = strength.y;
  n->strength[2] = strength.z;
  n->vibrato = std::max(1, vibrato);
  // Tested before the clamp, which would let a NaN through. An infinite value also becomes 0,
  // while 200 is limited to 180.
  n->randomness = std::clamp(std::isfinite(randomness) ? randomness : 0.0f, 0.0f, 180.0f);
  n->fadeOut = fadeOut;
  return t;
}

}  // namespace

// The null test has to come first, since the stored functions dereference the target without
// checking.
Tweener Move(Transform* target, Vector3 to, float duration) {
  if (!target) return Refuse("Move");
  return TransformTween(TweenNode::Kind::Value, target, to, duration, GetPosition, SetPosition);
}

Tweener LocalMove(Transform* target, Vector3 to, float duration) {
  if (!target) return Refuse("LocalMove");
  return TransformTween(TweenNode::Kind::Value, target, to, duration, GetLocalPosition, SetLocalPosition);
}

Tweener Scale(Transform* target, Vector3 to, float duration) {
  if (!target) return Refuse("Scale");
  return TransformTween(TweenNode::Kind::Value, target, to, duration, GetScale, SetScale);
}

// A null target is caught by the overload it calls.
Tweener Scale(Transform* target, float to, float duration) { return Scale(target, Vector3{to, to, to}, duration); }

Tweener Rotate(Transform* target, Vector3 to, float duration, RotateMode mode) {
  if (!target) return Refuse("Rotate");
  return Rotation(target, to, duration, mode, GetAngles, SetAngles);
}

Tweener LocalRotate(Transform* target, Vector3 to, float duration, RotateMode mode) {
  if (!target) return Refuse("LocalRotate");
  return Rotation(target, to, duration, mode, GetLocalAngles, SetLocalAngles);
}

// Works on the local position, so the shake follows a moving parent. Each step writes the start
// value plus an offset, so changes other code makes to the local position during the shake are
// overwritten.
Tweener ShakePosition(Transform* target, float duration, Vector3 strength, int vibrato, float randomness,
                      bool fadeOut) {
  if (!target) return Refuse("ShakePosition");
  return Shake(target, duration, strength, vibrato, randomness, fadeOut, GetLocalPosition, SetLocalPosition);
}

Tweener ShakeScale(Transform* target, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
  if (!target) return Refuse("ShakeScale");
  return Shake(target, duration, strength, vibrato, randomness, fadeOut, GetScale, SetScale);
}

Tweener ShakeRotation(Transform* target, float duration, Vector3 strength, int vibrato, float randomness,
                      bool fadeOut) {
  if (!target) return Refuse("ShakeRotation");
  return Shake(target, duration, strength, vibrato, randomness, fadeOut, GetLocalAngles, SetLocalAngles);
}

// No target is tied to it here, so the tween goes on calling both functions until it ends. If they
// capture something that may die sooner, call SetTarget or kill the tween in time.
Tweener To(std::function<float()> get, std::function<void(float)> set, float to, float duration) {
  if (!get || !set) return Refuse("To");
  return MakeValue(
      TweenNode::Kind::Value, 1, [get = std::move(get)](float* v) { v[0] = get(); },
      [set = std::move(set)](const float* v) { set(v[0]); }, &to, duration);
}

// The getter is read once, when the tween starts, and not at all if a start value was already
// given.
Tweener To(std::function<Vector2()> get, std::function<void(Vector2)> set, Vector2 to, float duration) {
  if (!get || !set) return Refuse("To");
  float v[2] = {to.x, to.y};
  return MakeValue(
      TweenNode::Kind::Value, 2,
      [get = std::move(get)](float* out) {
        Vector2 p = get();
        out[0] = p.x;
        out[1] = p.y;
      },
      [set = std::move(set)](const float* in) { set({in[0], in[1]}); }, v, duration);
}

Tweener To(std::function<Vector3()> get, std::function<void(Vector3)> set, Vector3 to, float duration) {
  if (!get || !set) return Refuse("To");
  float v[3] = {to.x, to.y, to.z};
  return MakeValue(
      TweenNode::Kind::Value, 3,
      [get = std::move(get)](float* out) {
        Vector3 p = get();
        out[0] = p.x;
        out[1] = p.y;
        out[2] = p.z;
      },
      [set = std::move(set)](const float* in) { set({in[0], in[1], in[2]}); }, v, duration);
}

// Alpha is tweened along with the colour channels, which uses all four floats of the node.
Tweener To(std::function<Color()> get, std::function<void(Color)> set, Color to, float duration) {
  if (!get || !set) return Refuse("To");
  float v[4] = {to.r, to.g, to.b, to.a};
  return MakeValue(
      TweenNode::Kind::Value, 4,
      [get = std::move(get)](float* out) {
        Color c = get();
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
      },
      [set = std::move(set)](const float* in) { set({in[0], in[1], in[2], in[3]}); }, v, duration);
}

// Fill it before the next Update: left empty, with no delay, it has length 0 and finishes there.
Sequence NewSequence() {
  TweenNode* n = nullptr;
  return TweenFactory::Make<Sequence>(TweenNode::Kind::Sequence, n);
}

// The target is compared by address and not dereferenced. A sequence that uses it anywhere inside
// is killed whole and counted once.
int Kill(const void* target, bool complete) { return TweenManager::Current().KillTarget(target, complete); }

int KillAll(bool complete) { return TweenManager::Current().KillAll(complete); }

// A null target gives false.
bool IsTweening(const void* target) { return TweenManager::Current().IsTweening(target); }

int PlayingCount() { return TweenManager::Current().ActiveCount(); }

}  // namespace Tweens
}  // namespace engine
