/*
 * Starts a delayed task as a routine on the given host, after checking that the host can run it; a
 * rejected host leaves the shared `behaviour` reference unchanged.
 */
#include "app/TimerEx.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "util/Util.h"

namespace Zenmoor::Base {

engine::Ref<engine::Behaviour> TimerEx::behaviour;

engine::RoutineHandle TimerEx::Schedule(engine::Behaviour* _behaviour, float delay, Task task) {
  if (!_behaviour || !_behaviour->isActiveAndEnabled()) {
    engine::Debug::LogError("TimerEx.Schedule: the host is missing or inactive");
    return {};
  }
  behaviour = _behaviour;
  return _behaviour->StartRoutine(Util::DelayToInvokeDo(std::move(task), delay));
}

}  // namespace Zenmoor::Base
