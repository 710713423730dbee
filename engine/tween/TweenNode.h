// Internal: the stored description of one tween or sequence, as the manager keeps it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/tween/Tween.h"

namespace engine {

struct TweenNode {
  enum class Kind : uint8_t { Value, Shake, Sequence };
  static constexpr uint32_t kNone = UINT32_MAX;
  static constexpr double kBeforeStart = -1;  // position of a node that has not been touched yet

  // Slot bookkeeping.
  uint32_t generation = 1;
  bool inUse = false;
  bool dead = false;  // killed or finished; the slot is freed at the next sweep
  bool busy = false;  // being advanced (guards re-entry from callbacks)
  uint32_t parent = kNone;

  // Timing: a fixed description evaluated against the clock.
  Kind kind = Kind::Value;
  float duration = 0;  // one loop; for a sequence, the timeline's length
  float delay = 0;
  int loops = 1;       // -1: endless
  LoopType loopType = LoopType::Restart;
  Ease ease = Ease::OutQuad;
  bool unscaled = false;
  double startTime = 0;             // on the tween's clock (roots only)
  double position = kBeforeStart;   // last position played, delay included
  bool started = false;             // start values captured
  bool paused = false;
  double pausedElapsed = 0;

  // What it animates. `targetId` names the target for Kill/IsTweening; `link` tells whether it lives.
  const void* targetId = nullptr;
  Ref<Object> link;
  bool hasLink = false;

  // Values (Value and Shake): up to four floats.
  int dims = 0;
  float from[4] = {};
  float to[4] = {};
  bool hasFrom = false;
  bool relative = false;
  bool shortestAngles = false;
  std::function<void(float*)> get;
  std::function<void(const float*)> set;

  // Shake.
  float strength[4] = {};
  int vibrato = 10;
  float randomness = 0;
  bool fadeOut = true;
  uint64_t seed = 0;

  // Sequence.
  struct Item {
    uint32_t node;
    float at;
    float span;
    uint32_t order;  // placement order: breaks ties between items and calls at one time
  };
  struct Call {
    float at;
    uint32_t order;
    std::function<void()> fn;
  };
  std::vector<Item> items;
  std::vector<Call> calls;
  float lastPlacedAt = 0;
  uint32_t nextOrder = 0;

  std::function<void()> onComplete, onStepComplete, onUpdate;

  // Whole length with delay and loops; a large number when endless.
  double Span() const {
    if (loops < 0) return 1e300;
    return static_cast<double>(delay) + static_cast<double>(duration) * loops;
  }
};

}  // namespace engine
