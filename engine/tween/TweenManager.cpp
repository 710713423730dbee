/*
 * Plays tweens by turning clock time into a position and moving each tween from its last position
 * to the new one. Update walks the tweens that play alone and calls Advance, which splits the step
 * into loops. Values then go through ApplyAt to their setter, while sequences go through
 * AdvanceTimeline, which calls Advance again on their children. Callbacks run in the middle of
 * this and may kill the tween being played, so the code tests currentRoot_ after them and stops.
 * Killing just marks nodes dead; Sweep frees their slots, and not while Update is walking the
 * list.
 */
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace engine {

namespace {

constexpr double kBefore = TweenNode::kBeforeStart;
// A frame that crosses more loops than this skips the ones in between (their step callbacks too).
constexpr int64_t kMaxLoopsPerStep = 1000;

// Brings an angle difference into -180 to 180: 350 becomes -10 and -200 becomes 160.
float WrapAngle(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

// A fixed pseudo-random number in [0, 1) for (seed, index): shakes need no stored points.
float Hash01(uint64_t seed, uint64_t index) {
  uint64_t z = seed + 0x9E3779B97F4A7C15ull * (index + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The 24 bits kept fit a float exactly, so the result cannot round up to 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

// Works on items and calls alike, so the two lists can be merged. Equal entries give false, which
// keeps the insertion sorts stable.
template <class A, class B>
bool OrderedBefore(const A& a, const B& b) {
  return a.at < b.at || (a.at == b.at && a.order < b.order);
}

}  // namespace

// The hook captures this, so the destructor has to remove it.
TweenManager::TweenManager() : engine_(&Engine::Current()) {
  nodes_.reserve(64);
  free_.reserve(64);
  roots_.reserve(64);
  hook_ = engine_->AddHook(Phase::Late, [this] { Update(); }, HookOrder::Tweens);
}

TweenManager::~TweenManager() { engine_->RemoveHook(hook_); }

double TweenManager::Now(bool unscaled) const {
  return unscaled ? engine_->time().unscaledTime : engine_->time().time;
}

// A reused slot was reset by Free, so just the fields that differ from the defaults are set here.
// The node joins roots_ at once and plays without any further call.
uint32_t TweenManager::Create(TweenNode::Kind kind) {
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = static_cast<uint32_t>(nodes_.size());
    nodes_.push_back(std::make_unique<TweenNode>());
  }
  TweenNode& n = *nodes_[index];
  n.inUse = true;
  n.kind = kind;
  n.ease = kind == TweenNode::Kind::Value ? Ease::OutQuad : Ease::Linear;
  n.startTime = Now(false);
  // Drawn once per tween, so each frame and each loop computes the same shake points.
  if (kind == TweenNode::Kind::Shake) n.seed = Random::NextSeed();
  roots_.push_back(index);
  return index;
}

// Free raises the generation, so a handle to an earlier tween in this slot no longer matches. Dead
// nodes are refused even before they are swept.
TweenNode* TweenManager::Get(uint32_t index, uint32_t generation) {
  if (index >= nodes_.size()) return nullptr;
  TweenNode& n = *nodes_[index];
  return n.inUse && !n.dead && n.generation == generation ? &n : nullptr;
}

// Example: started at game time 8, now 10, unscaled clock at 50. Elapsed is 2, so the new start
// time is 48 and the tween does not jump.
void TweenManager::SetUnscaled(TweenNode& node, bool unscaled) {
  if (node.unscaled == unscaled) return;
  double elapsed = Now(node.unscaled) - node.startTime;
  node.unscaled = unscaled;
  node.startTime = Now(unscaled) - elapsed;
}

void TweenManager::Adopt(uint32_t sequence, uint32_t child) {
  At(child).parent = sequence;
  needsSweep_ = true;  // leaves the list of tweens that play alone
}

void TweenManager::ApplyValue(TweenNode& node, const float* value) {
  if (node.set) node.set(value);
}

void TweenManager::Update() {
  // Drops what was killed or adopted since the last frame before anything plays.
  Sweep();
  // Holds back Sweep, so the indices and node references used below survive callbacks that kill
  // tweens.
  ++updating_;
  // The count is taken once: tweens made by callbacks during this walk wait for the next frame.
  for (size_t i = 0, count = roots_.size(); i < count; ++i) {
    uint32_t index = roots_[i];
    TweenNode& n = At(index);
    if (n.dead || n.parent != TweenNode::kNone || n.paused) continue;
    // Must come before Advance, whose getters and setters may use the target through a raw
    // pointer.
    if (!TargetsAlive(n)) {
      MarkDead(index);
      continue;
    }
    double span = n.Span();
    double pos = std::clamp(Now(n.unscaled) - n.startTime, 0.0, span);
    // A new node's position is -1, so its first frame passes this test even at position 0.
    if (pos == n.position) continue;  // frozen clock: nothing changes, nothing is called
    currentRoot_ = index;
    try {
      Advance(index, n.position, pos, false);
    } catch (const std::exception& e) {  // a getter or setter failed: this tween stops
      Debug::LogError(std::string("tween stopped: ") + e.what());
      // The exception left Advance before it could reset the busy flags.
      ClearBusy(index);
      MarkDead(index);
      continue;
    } catch (...) {
      Debug::LogError("tween stopped");
      ClearBusy(index);
      MarkDead(index);
      continue;
    }
    if (!n.dead && n.onUpdate) Fire(n.onUpdate);
    // pos was clamped to span, so a finite tween reaches it exactly. An endless one finishes here
    // only if its loop has no length.
    bool finished = n.loops >= 0 ? pos >= span : n.duration <= 0;
    if (finished && !n.dead) MarkDead(index);
  }
  --updating_;
  Sweep();
}

// Moves a node from position a to b, both in seconds since its start with the delay included. With
// jump, values are set but no callbacks fire. Children of a sequence come through here too, with
// positions measured from their place on the timeline.
void TweenManager::Advance(uint32_t index, double a, double b, bool jump) {
  TweenNode& n = At(index);
  // A callback can lead back to the node that is being played; the inner call is ignored.
  if (n.busy) return;
  n.busy = true;
  const double L = n.duration;
  double la = (a == kBefore) ? kBefore : a - n.delay;
  double lb = b - n.delay;
  // Still inside the delay counts as not begun. With a delay of 1, a step from 0.5 to 1.25 becomes
  // kBefore to 0.25, so the start is played.
  if (la < 0 && la != kBefore) la = n.started ? 0 : kBefore;
  if (lb < 0) {
    if (!n.started || la == kBefore || la <= 0) {  // still waiting for its start
      n.position = b;
      n.busy = false;
      return;
    }
    lb = 0;  // moved back before its start: show the start
  }
  if (!n.started) {
    // Done when the delay is over, not at creation, so the start value is what the target has at
    // that moment.
    Capture(n);
    n.started = true;
  }
  const bool isSequence = n.kind == TweenNode::Kind::Sequence;
  auto done = [&] {
    n.position = b;
    n.busy = false;
  };
  // Tests the root and not this node, because a child cannot be killed apart from its sequence.
  auto rootDead = [&] { return At(currentRoot_).dead; };

  // Handled apart because the loop arithmetic below divides by L. Step and completion callbacks
  // fire once, whatever the loop count.
  if (L <= 0) {  // no length: it is at its end as soon as it starts
    bool first = la == kBefore;
    if (isSequence) {
      AdvanceTimeline(index, first ? kBefore : 0, 0, jump);
    } else {
      ApplyAt(n, 0);
    }
    if (first && !jump && !rootDead()) Fire(n.onStepComplete);
    if (first && !jump && !rootDead()) Fire(n.onComplete);
    done();
    return;
  }

  const double total = n.loops < 0 ? 1e300 : L * n.loops;
  lb = std::min(lb, total);
  const bool yoyo = n.loopType == LoopType::Yoyo;
  auto loopOf = [&](double p, int64_t& k, double& t) {
    // The very end belongs to the last loop. With L = 2 and 3 loops, 5 gives loop 2 at time 1, and
    // 6 gives loop 2 at time 2 rather than a loop 3.
    if (p >= total) {
      k = n.loops - 1;
      t = L;
    } else {
      k = static_cast<int64_t>(std::floor(p / L));
      t = p - static_cast<double>(k) * L;
    }
  };
  // Plays part of loop k, from loop time s to e, mapped onto the node's own timeline.
  auto traverse = [&](int64_t k, double s, double e) {
    // Odd yoyo loops are mirrored: with L = 2, going from 0.5 to 1.5 visits 1.5 down to 0.5, so a
    // sequence is walked backwards.
    bool reflect = yoyo && (k % 2 == 1);
    auto map = [&](double t) { return t == kBefore ? kBefore : (reflect ? L - t : t); };
    if (!isSequence) {
      // A value depends on the end point alone, so nothing between s and e has to be played.
      ApplyAt(n, map(e));
      return;
    }
    // A sequence's ease bends its timeline: the eased time decides how far the children have come.
    auto eased = [&](double u) { return u == kBefore ? kBefore : L * EaseValue(n.ease, static_cast<float>(u / L)); };
    AdvanceTimeline(index, eased(map(s)), eased(map(e)), jump);
  };

  const bool forward = la == kBefore || lb >= la;
  int64_t ka = 0, kb = 0;
  double ta = kBefore, tb = 0;
  if (la != kBefore) loopOf(la, ka, ta);
  loopOf(lb, kb, tb);
  if (forward) {
    if (kb - ka > kMaxLoopsPerStep) {
      ka = kb - 1;
      ta = 0;
    }
    // Example: with L = 1, a step from 0.5 to 2.25 plays 0.5 to 1 of loop 0, all of loop 1 and 0
    // to 0.25 of loop 2, with two step callbacks.
    for (int64_t k = ka; k <= kb; ++k) {
      double s = k == ka ? ta : 0;
      double e = k == kb ? tb : L;
      if (k > ka && !yoyo) {  // a restarted loop begins at the start values and calls its start again
        if (isSequence) {
          // Rewinds silently from the last item to the first, so where several items change one
          // target, the earliest one's start value is written last.
          AdvanceTimeline(index, L, 0, true);
          ForgetPositions(n);
        }
        s = kBefore;
      }
      traverse(k, s, e);
      if (rootDead()) return done();
      bool loopEnded = e >= L && (k < kb || lb >= total);
      if (loopEnded && !jump && !Fire(n.onStepComplete)) return done();
    }
    // Testing la as well makes this fire on the step that crosses the end, not on one that begins
    // there.
    if (la < total && lb >= total && !jump) Fire(n.onComplete);
  } else {  // backwards: only inside a sequence that plays a yoyo loop back
    for (int64_t k = ka; k >= kb; --k) {
      double s = k == ka ? ta : L;
      double e = k == kb ? tb : 0;
      // Entering an earlier restarted loop from its end: the children are first put at their final
      // values, without callbacks.
      if (k < ka && !yoyo && isSequence) AdvanceTimeline(index, 0, L, true);
      traverse(k, s, e);
      if (rootDead()) return done();
    }
  }
  done();
}

// Moves the timeline from a to b, firing the calls crossed and advancing the children on the way.
// It relies on the order made by SortItems, and returns early when a callback kills the root.
void TweenManager::AdvanceTimeline(uint32_t index, double a, double b, bool jump) {
  TweenNode& n = At(index);
  const bool forward = a == kBefore || b >= a;
  const size_t itemCount = n.items.size(), callCount = n.calls.size();
  // Items and calls are each sorted by (time, order); walk them merged, forwards or backwards.
  size_t i = forward ? 0 : itemCount, j = forward ? 0 : callCount;
  while (forward ? (i < itemCount || j < callCount) : (i > 0 || j > 0)) {
    bool takeCall;
    if (forward) {
      takeCall = i >= itemCount || (j < callCount && OrderedBefore(n.calls[j], n.items[i]));
    } else {
      takeCall = i == 0 || (j > 0 && OrderedBefore(n.items[i - 1], n.calls[j - 1]));
    }
    if (takeCall) {
      size_t c = forward ? j++ : --j;
      double at = n.calls[c].at;
      // The start of a step is excluded and its end included, so a call at 1.0 fires in the step
      // 0.9 to 1.0 and not again in 1.0 to 1.1. From kBefore, a call at 0 fires too.
      bool crossed = forward ? (at > a || a == kBefore) && at <= b : at >= b && at < a;
      if (crossed && !jump && !Fire(n.calls[c].fn)) return;
      continue;
    }
    const TweenNode::Item item = n.items[forward ? i++ : --i];
    TweenNode& child = At(item.node);
    double pos = b - item.at;
    if (pos < 0 && child.position == kBefore) continue;  // not reached yet
    // An item already passed is held at its end, where its position no longer changes and it is
    // skipped. Walking back, an item that lies after b returns to its start.
    pos = std::clamp(pos, 0.0, static_cast<double>(item.span));
    if (child.position == kBefore || pos != child.position) Advance(item.node, child.position, pos, jump);
    if (At(currentRoot_).dead) return;
  }
}

void TweenManager::ApplyAt(TweenNode& n, double loopTime) {
  // A tween without length shows its end value.
  float frac = n.duration > 0 ? static_cast<float>(loopTime / n.duration) : 1.0f;
  float f = EaseValue(n.ease, frac);
  float v[4];
  if (n.kind == TweenNode::Kind::Shake) {
    // Vibrato counts swings per second: 10 over 0.5 seconds gives 5 segments. At least 2 are
    // needed, or no point would lie between the two resting ends.
    int segments = std::max(2, static_cast<int>(std::lround(n.vibrato * n.duration)));
    // With 5 segments, f = 0.5 gives x = 2.5: k = 2 and w = 0.5, halfway between points 2 and 3.
    double x = static_cast<double>(f) * segments;
    int k = std::min(static_cast<int>(std::floor(x)), segments);
    float w = static_cast<float>(x - k);
    auto point = [&](int p, int axis) -> float {
      // Both ends rest at the start value. This also covers k + 1 running past the last point when
      // f is 1.
      if (p <= 0 || p >= segments) return 0;
      // With 5 segments, points 1 to 4 get 4/5, 3/5, 2/5 and 1/5 of the strength.
      float amp = n.fadeOut ? static_cast<float>(segments - p) / segments : 1.0f;
      float sign = p % 2 == 1 ? 1.0f : -1.0f;
      // The hash depends on the point and not on the axis, so x and y are turned by the same
      // angle; z is not turned.
      float angle = n.randomness * (2 * Hash01(n.seed, static_cast<uint64_t>(p)) - 1) * kDeg2Rad;
      float c = std::cos(angle), s = std::sin(angle);
      float value = axis == 0   ? n.strength[0] * c - n.strength[1] * s
                    : axis == 1 ? n.strength[0] * s + n.strength[1] * c
                                : n.strength[axis];
      return sign * amp * value;
    };
    for (int d = 0; d < n.dims; ++d) v[d] = n.from[d] + point(k, d) + (point(k + 1, d) - point(k, d)) * w;
  } else {
    for (int d = 0; d < n.dims; ++d) v[d] = n.from[d] + (n.to[d] - n.from[d]) * f;
  }
  ApplyValue(n, v);
}

// Runs once per node, guarded by started; a second run would add a relative offset again. A
// sequence just sorts its lists here, and its children capture when they are reached themselves.
void TweenManager::Capture(TweenNode& n) {
  if (n.kind == TweenNode::Kind::Sequence) {
    SortItems(n);
    return;
  }
  if (!n.hasFrom && n.get) n.get(n.from);
  if (n.kind == TweenNode::Kind::Shake) return;
  for (int d = 0; d < n.dims; ++d) {
    if (n.relative) n.to[d] += n.from[d];
    // Comes after the relative step, since it needs an absolute end. From 350 to 10 the difference
    // -340 wraps to 20, so the end becomes 370.
    if (n.shortestAngles) n.to[d] = n.from[d] + WrapAngle(n.to[d] - n.from[d]);
  }
}

void TweenManager::SortItems(TweenNode& n) {
  // Insertion sorts: stable and free of allocation.
  for (size_t i = 1; i < n.items.size(); ++i) {
    for (size_t k = i; k > 0 && OrderedBefore(n.items[k], n.items[k - 1]); --k) std::swap(n.items[k], n.items[k - 1]);
  }
  for (size_t i = 1; i < n.calls.size(); ++i) {
    for (size_t k = i; k > 0 && OrderedBefore(n.calls[k], n.calls[k - 1]); --k) std::swap(n.calls[k], n.calls[k - 1]);
  }
}

bool TweenManager::Fire(std::function<void()>& fn) {
  if (fn) {
    // Called from a moved-out copy, so a callback that replaces or kills its own tween is safe.
    std::function<void()> local = std::move(fn);
    try {
      local();
    } catch (const std::exception& e) {
      Debug::LogError(std::string("tween callback failed: ") + e.what());
    } catch (...) {
      Debug::LogError("tween callback failed");
    }
    // Put back for the next loop, unless the callback has set a new one.
    if (!fn) fn = std::move(local);
  }
  return !At(currentRoot_).dead;
}

bool TweenManager::TargetsAlive(const TweenNode& n) const {
  // hasLink tells a tween that has no target from one whose target is gone.
  if (n.hasLink && !n.link) return false;
  // One destroyed target anywhere inside ends the whole sequence.
  for (const auto& item : n.items) {
    if (!TargetsAlive(*nodes_[item.node])) return false;
  }
  return true;
}

bool TweenManager::UsesTarget(const TweenNode& n, const void* target) const {
  if (n.targetId == target) return true;
  for (const auto& item : n.items) {
    if (UsesTarget(*nodes_[item.node], target)) return true;
  }
  return false;
}

void TweenManager::Kill(uint32_t index, bool complete) {
  TweenNode& n = At(index);
  if (n.dead || !n.inUse) return;
  if (n.parent != TweenNode::kNone) {
    Debug::LogWarning("Tween: a tween inside a sequence is killed with its sequence");
    return;
  }
  // A tween killed from its own callback is busy and is just stopped.
  if (complete && n.loops >= 0 && !n.busy && TargetsAlive(n)) {
    uint32_t saved = currentRoot_;
    // Kill may be called from a callback while another tween plays. Fire and Advance must watch
    // this one in the meantime, and the saved index is restored afterwards.
    currentRoot_ = index;
    try {
      Advance(index, n.position, n.Span(), true);
      // The jump above fires no callbacks, so completion is reported here.
      if (!n.dead) Fire(n.onComplete);
    } catch (...) {
      Debug::LogError("tween could not complete");
      ClearBusy(index);
    }
    currentRoot_ = saved;
  }
  MarkDead(index);
}

int TweenManager::KillTarget(const void* target, bool complete) {
  // Tweens without a target hold a null targetId and would otherwise all match.
  if (!target) return 0;
  int killed = 0;
  for (size_t i = 0; i < roots_.size(); ++i) {
    uint32_t index = roots_[i];
    TweenNode& n = At(index);
    if (n.dead || n.parent != TweenNode::kNone || !UsesTarget(n, target)) continue;
    Kill(index, complete);
    ++killed;
  }
  return killed;
}

int TweenManager::KillAll(bool complete) {
  int killed = 0;
  // The size is read again on each turn, so tweens added by completion callbacks are killed as
  // well.
  for (size_t i = 0; i < roots_.size(); ++i) {
    uint32_t index = roots_[i];
    TweenNode& n = At(index);
    if (n.dead || n.parent != TweenNode::kNone) continue;
    Kill(index, complete);
    ++killed;
  }
  return killed;
}

bool TweenManager::IsTweening(const void* target) const {
  if (!target) return false;
  for (uint32_t index : roots_) {
    const TweenNode& n = *nodes_[index];
    // A destroyed target is noticed by the next Update, so a tween not yet marked dead may already
    // have lost its target.
    if (!n.dead && n.parent == TweenNode::kNone && TargetsAlive(n) && UsesTarget(n, target)) return true;
  }
  return false;
}

// Paused tweens count, and a sequence counts as one.
int TweenManager::ActiveCount() const {
  int count = 0;
  for (uint32_t index : roots_) {
    const TweenNode& n = *nodes_[index];
    if (!n.dead && n.parent == TweenNode::kNone) ++count;
  }
  return count;
}

void TweenManager::ForgetPositions(TweenNode& n) {
  for (const auto& item : n.items) {
    TweenNode& child = At(item.node);
    child.position = TweenNode::kBeforeStart;
    ForgetPositions(child);
  }
}

// Goes through nested children too, since the exception may have come from any depth.
void TweenManager::ClearBusy(uint32_t index) {
  TweenNode& n = At(index);
  n.busy = false;
  for (const auto& item : n.items) ClearBusy(item.node);
}

// Example: started at 10 and paused at 13 stores 3; resumed at 20, the start time becomes 17.
void TweenManager::SetPaused(uint32_t index, bool paused) {
  TweenNode& n = At(index);
  if (n.parent != TweenNode::kNone || n.paused == paused) return;
  double now = Now(n.unscaled);
  if (paused) {
    n.pausedElapsed = now - n.startTime;
  } else {
    n.startTime = now - n.pausedElapsed;
  }
  n.paused = paused;
}

// Children are marked too, so their handles turn inactive together with the sequence.
void TweenManager::MarkDead(uint32_t index) {
  TweenNode& n = At(index);
  n.dead = true;
  for (const auto& item : n.items) MarkDead(item.node);
  needsSweep_ = true;
}

void TweenManager::Sweep() {
  if (!needsSweep_ || updating_ > 0) return;
  needsSweep_ = false;
  size_t kept = 0;
  for (size_t i = 0; i < roots_.size(); ++i) {
    uint32_t index = roots_[i];
    TweenNode& n = At(index);
    if (n.parent != TweenNode::kNone) continue;  // owned by a sequence now
    if (n.dead) {
      Free(index);
      continue;
    }
    // Packs the list in place, which keeps creation order and so the order of playing.
    roots_[kept++] = index;
  }
  roots_.resize(kept);
}

void TweenManager::Free(uint32_t index) {
  TweenNode& n = At(index);
  for (const auto& item : n.items) Free(item.node);
  // Keep the lists' storage for the next tween in this slot.
  auto items = std::move(n.items);
  auto calls = std::move(n.calls);
  items.clear();
  calls.clear();
  uint32_t generation = n.generation + 1;
  n = TweenNode{};
  // Skips 0 on overflow, because a default-made handle carries generation 0 and must not match a
  // node.
  n.generation = generation == 0 ? 1 : generation;
  n.items = std::move(items);
  n.calls = std::move(calls);
  free_.push_back(index);
}

}  // namespace engine
