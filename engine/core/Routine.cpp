/*
 * Runs coroutines in step with the engine's frames. StartRoutine() enters a routine in the slot
 * table, its owner's list and the scheduler's list, then runs it to its first wait. Awaits record
 * in the promise what they wait for, and the two Resume passes scan the list for routines that are
 * due. An awaited child shares its parent's root, and Resume() climbs back to the parent when the
 * child ends. Destroying a root frees its children, and promise destructors remove the entries, so
 * a root must not be destroyed while it executes.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <cassert>
#include <exception>
#include <new>

#include "engine/core/Behaviour.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

namespace detail {

namespace {

// While a slot is free its promise is null and nextFree links it to the next free one; the
// generation outlives each use.
struct SlotEntry {
  RoutinePromise* promise;
  uint32_t generation;
  uint32_t nextFree;
};

// Plain data with a trivial destructor, never given back: a handle held by a static, or queried
// after every engine has ended, still reads a valid slot.
struct SlotTable {
  SlotEntry* entries = nullptr;
  uint32_t size = 0;
  uint32_t capacity = 0;
  uint32_t freeHead = RoutineSlots::kNone;
};

constinit SlotTable g_slots;

// Doubles the table from 256 entries and moves it, so a SlotEntry pointer or reference must not be
// held across an Acquire().
void GrowSlots() {
  const uint32_t capacity = g_slots.capacity ? g_slots.capacity * 2 : 256;
  assert(capacity > g_slots.capacity && capacity < RoutineSlots::kNone);
  auto* entries = static_cast<SlotEntry*>(::operator new(sizeof(SlotEntry) * capacity));
  if (g_slots.entries) {
    std::copy(g_slots.entries, g_slots.entries + g_slots.size, entries);
    ::operator delete(g_slots.entries);
  }
  g_slots.entries = entries;
  g_slots.capacity = capacity;
}

}  // namespace

uint32_t RoutineSlots::Acquire(RoutinePromise& p, uint32_t& generation) {
  uint32_t slot = g_slots.freeHead;
  if (slot != kNone) {
    g_slots.freeHead = g_slots.entries[slot].nextFree;
  } else {
    if (g_slots.size == g_slots.capacity) GrowSlots();
    slot = g_slots.size++;
    // Memory past `size` is raw, so a new slot is filled before its first use, with generation 1.
    g_slots.entries[slot] = SlotEntry{nullptr, 1, kNone};
  }
  SlotEntry& e = g_slots.entries[slot];
  e.promise = &p;
  e.nextFree = kNone;
  generation = e.generation;
  return slot;
}

void RoutineSlots::Release(uint32_t slot) noexcept {
  SlotEntry& e = g_slots.entries[slot];
  e.promise = nullptr;
  // The new generation cuts off old handles: once slot 5 is released, a handle with generation 1
  // no longer matches, even when the slot is reused with generation 2.
  if (++e.generation == 0) e.generation = 1;  // 0 names no routine
  e.nextFree = g_slots.freeHead;
  g_slots.freeHead = slot;
}

RoutinePromise* RoutineSlots::Find(uint32_t slot, uint32_t generation) noexcept {
  if (slot >= g_slots.size) return nullptr;
  const SlotEntry& e = g_slots.entries[slot];
  return e.generation == generation ? e.promise : nullptr;
}

// The frame stays suspended here instead of freeing itself, so the scheduler can still read `done`
// and `parent`.
void RoutineFinal::await_suspend(std::coroutine_handle<RoutinePromise> h) const noexcept { h.promise().done = true; }

RoutinePromise::~RoutinePromise() {
  if (handleSlot != RoutineSlots::kNone) RoutineSlots::Release(handleSlot);
  // A frame can outlive its engine, so having no current engine is allowed here.
  if (Engine* e = Engine::TryCurrent()) e->routines().Unregister(*this);
  // Only root routines are in the owner's list; children are reached through their parent.
  if (owner && root == this) {
    auto& list = owner->routines_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

void RoutinePromise::unhandled_exception() {
  try {
    throw;
  } catch (const std::exception& e) {
    Debug::LogError(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    Debug::LogError("routine ended by an unknown exception");
  }
  // An exception counts as finishing, so a waiting parent carries on as after a normal return.
  done = true;
}

void RoutinePromise::WaitFrames(uint64_t frames) {
  kind = WaitKind::Frame;
  frame = Engine::Current().time().frameCount + frames;
}

void RoutinePromise::WaitSeconds(double seconds, bool realtime) {
  const auto& t = Engine::Current().time();
  kind = realtime ? WaitKind::Realtime : WaitKind::Seconds;
  until = (realtime ? t.unscaledTime : t.time) + seconds;
  // Waits at least until the next frame, even for 0 seconds. At frame 10 and time 2.0, a wait of
  // 0.5 is due from frame 11 on, once time reaches 2.5.
  frame = t.frameCount + 1;
}

}  // namespace detail

detail::RoutinePromise* RoutineHandle::routine() const { return detail::RoutineSlots::Find(slot_, generation_); }

void WaitForEndOfFrame::await_suspend(Routine::Handle h) const { h.promise().kind = detail::WaitKind::EndOfFrame; }

void WaitUntil::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.kind = detail::WaitKind::Until;
  // The condition moves into the promise, where ResumeReady() tests it from the next frame on.
  p.predicate = std::move(condition);
  p.frame = Engine::Current().time().frameCount + 1;
}

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (h_) h_.destroy();
    h_ = o.h_;
    o.h_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (h_) h_.destroy();
}

bool Routine::await_suspend(Handle parent) {
  auto& child = h_.promise();
  auto& up = parent.promise();
  child.owner = up.owner;
  child.root = up.root;
  child.parent = &up;
  auto& scheduler = Engine::Current().routines();
  scheduler.Register(child);
  up.kind = detail::WaitKind::Child;
  // The child starts at once, inside the parent's await. If it ends without waiting, returning
  // false lets the parent go on without suspending.
  h_.resume();
  if (child.done) {
    up.kind = detail::WaitKind::None;
    return false;
  }
  return true;
}

RoutineScheduler::~RoutineScheduler() {
  DestroyAll();
  // The last engine gives the free frame blocks back; frames still held elsewhere are untouched.
  if (!Engine::TryCurrent()) FramePool::Trim();
}

void RoutineScheduler::Register(detail::RoutinePromise& p) {
  // The slot is the promise's index in list_, which lets Unregister() find it without a search.
  p.slot = static_cast<int>(list_.size());
  list_.push_back(&p);
  ++live_;
}

void RoutineScheduler::Unregister(detail::RoutinePromise& p) {
  if (p.slot < 0) return;
  if (static_cast<size_t>(p.slot) < list_.size() && list_[static_cast<size_t>(p.slot)] == &p) {
    // Leaves a hole instead of erasing, so the indices of a pass in progress stay valid; Compact()
    // closes it later.
    list_[static_cast<size_t>(p.slot)] = nullptr;
    --live_;
    dirty_ = true;
  }
  p.slot = -1;
}

void RoutineScheduler::Resume(detail::RoutinePromise& start) {
  detail::RoutinePromise& root = *start.root;
  if (root.stopRequested) return;
  // While this count is above zero, RequestStop() only sets a flag, because destroying a frame
  // that is running would be undefined behaviour.
  ++root.executing;
  detail::RoutinePromise* p = &start;
  p->kind = detail::WaitKind::None;
  p->predicate = nullptr;
  Routine::Handle::from_promise(*p).resume();
  // A finished child hands control back to its parent, which may finish in turn.
  while (p->done && p->parent && !root.stopRequested) {
    detail::RoutinePromise* parent = p->parent;
    p->parent = nullptr;
    Unregister(*p);
    if (parent->kind != detail::WaitKind::Child) break;  // finished inside the parent's own await
    parent->kind = detail::WaitKind::None;
    Routine::Handle::from_promise(*parent).resume();
    p = parent;
  }
  --root.executing;
  // The root may be gone after this, so nothing may touch it or its children afterwards.
  if (root.executing == 0 && (root.stopRequested || root.done)) DestroyRoot(root);
}

void RoutineScheduler::RequestStop(detail::RoutinePromise& root) {
  root.stopRequested = true;
  if (root.executing == 0) DestroyRoot(root);
}

void RoutineScheduler::DestroyRoot(detail::RoutinePromise& root) {
  Routine::Handle::from_promise(root).destroy();
}

void RoutineScheduler::ResumeReady() {
  const auto& t = Engine::Current().time();
  ++passDepth_;
  // The count is fixed first, so routines added during the pass wait for a later one. Access is by
  // index because adding can reallocate the list.
  size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    detail::RoutinePromise* p = list_[i];
    if (!p || p->done || p->root->stopRequested) continue;
    bool ready = false;
    switch (p->kind) {
      case detail::WaitKind::Frame: ready = t.frameCount >= p->frame; break;
      case detail::WaitKind::Seconds: ready = t.frameCount >= p->frame && t.time >= p->until; break;
      case detail::WaitKind::Realtime: ready = t.frameCount >= p->frame && t.unscaledTime >= p->until; break;
      case detail::WaitKind::Until: ready = t.frameCount >= p->frame && p->predicate && p->predicate(); break;
      // Parents waiting for a child and end-of-frame waits are not resumed by this pass.
      default: break;
    }
    if (ready) Resume(*p);
  }
  --passDepth_;
  // Only the outermost pass compacts; doing it in a nested one would shift entries under the outer
  // loop's index.
  if (passDepth_ == 0 && dirty_) Compact();
}

void RoutineScheduler::ResumeEndOfFrame() {
  ++passDepth_;
  size_t n = list_.size();
  for (size_t i = 0; i < n; ++i) {
    detail::RoutinePromise* p = list_[i];
    if (p && !p->done && p->kind == detail::WaitKind::EndOfFrame) Resume(*p);
  }
  --passDepth_;
  if (passDepth_ == 0 && dirty_) Compact();
}

void RoutineScheduler::Compact() {
  size_t out = 0;
  for (size_t i = 0; i < list_.size(); ++i) {
    if (list_[i]) {
      list_[out] = list_[i];
      // The stored index must follow the move, or Unregister() would miss the entry.
      list_[out]->slot = static_cast<int>(out);
      ++out;
    }
  }
  list_.resize(out);
  dirty_ = false;
}

void RoutineScheduler::DestroyAll() {
  // Top-level routines own their children; destroying the roots frees every frame.
  std::vector<detail::RoutinePromise*> roots;
  for (auto* p : list_) {
    if (p && p->root == p) roots.push_back(p);
  }
  for (auto* r : roots) Routine::Handle::from_promise(*r).destroy();
  list_.clear();
  live_ = 0;
}

// Behaviour's routine calls live here, beside the scheduler they drive.

RoutineHandle Behaviour::StartRoutine(Routine routine) {
  RoutineHandle handle;
  if (!routine.valid()) return handle;
  if (!gameObject() || !gameObject()->activeInHierarchy()) {
    // Returning here lets `routine` free the unstarted frame, and the empty handle finds no
    // routine.
    Debug::LogError("a routine could not be started because its object is inactive");
    return handle;
  }
  // The routine keeps its frame until every step that can throw is done; its promise's destructor
  // undoes whichever of them ran.
  auto& p = routine.h_.promise();
  p.owner = this;
  p.root = &p;
  p.handleSlot = detail::RoutineSlots::Acquire(p, handle.generation_);
  handle.slot_ = p.handleSlot;
  routines_.push_back(&p);
  auto& scheduler = Engine::Current().routines();
  scheduler.Register(p);
  routine.release();
  // The routine may finish and be destroyed inside this call, so p is not used after it; the
  // handle then simply finds nothing.
  scheduler.Resume(p);
  return handle;
}

void Behaviour::StopRoutine(RoutineHandle& handle) {
  auto* p = handle.routine();
  // A stale handle or one for another behaviour's routine is ignored.
  if (p && p->owner == this) Engine::Current().routines().RequestStop(*p);
}

void Behaviour::StopAllRoutines() {
  auto& scheduler = Engine::Current().routines();
  // Backwards: stopping a routine erases it (and only it) from the list, unless it is running.
  for (size_t i = routines_.size(); i-- > 0;) {
    if (i < routines_.size()) scheduler.RequestStop(*routines_[i]);
  }
}

}  // namespace engine
