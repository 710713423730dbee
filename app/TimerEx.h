// TimerEx: one-shot timers on game time, each a routine of the behaviour that hosts it, so a timer
// dies (never firing) with its host.
#pragma once

#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Zenmoor::Base {

class TimerEx {
 public:
  using Task = std::function<void()>;

  // The host of the last timer started.
  static engine::Ref<engine::Behaviour> behaviour;

  // Runs `task` once after `delay` seconds of game time, on a routine hosted by `_behaviour`. A host
  // that is missing or inactive starts nothing (logged); the handle then does not run.
  static engine::RoutineHandle Schedule(engine::Behaviour* _behaviour, float delay, Task task);
};

}  // namespace Zenmoor::Base
