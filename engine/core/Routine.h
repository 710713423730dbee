// Routines: C++20 coroutines that a Behaviour runs over several frames.
//
//   engine::Routine Blink() {
//     co_await engine::WaitForSeconds(0.5f);   // game time: frozen at time scale 0
//     co_await engine::NextFrame();
//     co_await Fade();                         // a child routine, run to its end
//   }
//   StartRoutine(Blink());
//
// The first step runs inside StartRoutine; later steps resume after the frame's updates, never
// earlier than the next frame. A routine belongs to the behaviour that started it and is destroyed,
// never resumed, once that behaviour's object is deactivated or destroyed.
#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/FramePool.h"

namespace engine {

class Behaviour;

namespace detail {

enum class WaitKind : uint8_t { None, Frame, Seconds, Realtime, EndOfFrame, Child, Until };

struct RoutinePromise;

struct RoutineFinal {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace detail

class Routine {
 public:
  using promise_type = detail::RoutinePromise;
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  bool valid() const { return static_cast<bool>(h_); }

  // Awaiting a routine runs it as a child: its first step at once, the parent resumes when it ends.
  bool await_ready() const noexcept { return !h_; }
  bool await_suspend(Handle parent);
  void await_resume() const noexcept {}

 private:
  friend class Behaviour;
  Handle release() { Handle h = h_; h_ = {}; return h; }
  Handle h_{};
};

// Names a started routine; stays safe to use after the routine has ended and after its behaviour,
// or the engine, is gone. A plain value: copying it copies the name, not the routine.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  bool running() const { return routine() != nullptr; }
  explicit operator bool() const { return running(); }

 private:
  friend class Behaviour;
  // The routine's promise while it runs, else null.
  detail::RoutinePromise* routine() const;
  uint32_t slot_ = UINT32_MAX;
  uint32_t generation_ = 0;
};

namespace detail {

// The handle table: one slot per started routine, reused with a new generation once the routine
// ends, so a stale handle never names the next routine in its slot.
struct RoutineSlots {
  static constexpr uint32_t kNone = UINT32_MAX;
  static uint32_t Acquire(RoutinePromise& p, uint32_t& generation);
  static void Release(uint32_t slot) noexcept;
  static RoutinePromise* Find(uint32_t slot, uint32_t generation) noexcept;
};

// Frames come from the FramePool (engine/core/FramePool.h). No get_return_object_on_allocation_failure:
// a frame that cannot be made throws std::bad_alloc from the call that makes the routine.
struct RoutinePromise {
  static void* operator new(std::size_t bytes) { return FramePool::Allocate(bytes); }
  static void operator delete(void* frame, std::size_t bytes) noexcept { FramePool::Release(frame, bytes); }

  Behaviour* owner = nullptr;
  RoutinePromise* root = this;      // the top-level routine this one runs under
  RoutinePromise* parent = nullptr;  // set while running as a child
  WaitKind kind = WaitKind::None;
  double until = 0;
  uint64_t frame = 0;
  std::function<bool()> predicate;
  bool done = false;
  bool stopRequested = false;
  int executing = 0;
  int slot = -1;                             // place in the scheduler's list
  uint32_t handleSlot = RoutineSlots::kNone;  // place in the handle table (top-level routines)

  ~RoutinePromise();
  Routine get_return_object() { return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this)); }
  std::suspend_always initial_suspend() noexcept { return {}; }
  RoutineFinal final_suspend() noexcept { return {}; }
  void return_void() {}
  void unhandled_exception();

  void WaitFrames(uint64_t frames);
  void WaitSeconds(double seconds, bool realtime);
};

}  // namespace detail

struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().WaitSeconds(seconds, false); }
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().WaitSeconds(seconds, true); }
  void await_resume() const noexcept {}
};

// Resumes after the next frame's updates.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const { h.promise().WaitFrames(1); }
  void await_resume() const noexcept {}
};

// Resumes at the end of this frame, after drawing.
struct WaitForEndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes after the updates of the first frame in which the condition holds.
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
  std::function<bool()> condition;
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// All routines of one engine; resumes them in the order they were started.
class RoutineScheduler {
 public:
  RoutineScheduler() = default;
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  void ResumeReady();       // after the frame's updates
  void ResumeEndOfFrame();  // after drawing
  size_t activeCount() const { return live_; }

  // Internal to routines and behaviours.
  void Register(detail::RoutinePromise& p);
  void Unregister(detail::RoutinePromise& p);
  void Resume(detail::RoutinePromise& p);
  void RequestStop(detail::RoutinePromise& root);
  void DestroyAll();

 private:
  void Compact();
  void DestroyRoot(detail::RoutinePromise& root);
  std::vector<detail::RoutinePromise*> list_;
  size_t live_ = 0;
  bool dirty_ = false;
  int passDepth_ = 0;
};

}  // namespace engine
