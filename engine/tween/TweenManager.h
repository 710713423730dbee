// TweenManager: the engine service that owns and plays every tween. It plays them in the Late phase
// of each frame (after LateUpdate), in the order they were made, against game time (or unscaled
// time when asked). A tween whose target is destroyed dies with it, without callbacks.
//
// Tweens live in reused slots: once warm, playing them makes no heap allocation.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/tween/TweenNode.h"

namespace engine {

class TweenManager : public Service {
 public:
  TweenManager();
  ~TweenManager() override;
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  static TweenManager& Current() { return Engine::Current().GetService<TweenManager>(); }

  // A new node, playing from now; `kind` says what it is.
  uint32_t Create(TweenNode::Kind kind);
  TweenNode* Get(uint32_t index, uint32_t generation);
  TweenNode& At(uint32_t index) { return *nodes_[index]; }
  uint32_t GenerationOf(uint32_t index) const { return nodes_[index]->generation; }

  // Plays every tween up to the current time (the Late hook calls it once per frame).
  void Update();
  void Kill(uint32_t index, bool complete);
  // A paused tween keeps its place; played again, it goes on from there.
  void SetPaused(uint32_t index, bool paused);
  // Tweens on this target (also inside sequences); returns how many were killed.
  int KillTarget(const void* target, bool complete);
  int KillAll(bool complete);
  bool IsTweening(const void* target) const;
  int ActiveCount() const;

  // Internal, for handles and sequences.
  double Now(bool unscaled) const;
  // Moves a node onto another clock keeping its elapsed time.
  void SetUnscaled(TweenNode& node, bool unscaled);
  void Adopt(uint32_t sequence, uint32_t child);
  void ApplyValue(TweenNode& node, const float* value);

 private:
  void Advance(uint32_t index, double from, double to, bool jump);
  void AdvanceTimeline(uint32_t index, double from, double to, bool jump);
  void ApplyAt(TweenNode& node, double loopTime);
  void Capture(TweenNode& node);
  bool TargetsAlive(const TweenNode& node) const;
  bool UsesTarget(const TweenNode& node, const void* target) const;
  void SortItems(TweenNode& node);
  // Runs a callback; false when it killed the tween being played.
  bool Fire(std::function<void()>& fn);
  void MarkDead(uint32_t index);
  void ClearBusy(uint32_t index);
  // After a restart the steps play again from before their start (their start callbacks too);
  // the start values they took stay.
  void ForgetPositions(TweenNode& node);
  void Sweep();
  void Free(uint32_t index);

  Engine* engine_;
  Engine::HookId hook_ = 0;
  std::vector<std::unique_ptr<TweenNode>> nodes_;  // stable addresses: callbacks may add tweens
  std::vector<uint32_t> free_;
  std::vector<uint32_t> roots_;  // playing on their own, in creation order
  bool needsSweep_ = false;
  int updating_ = 0;
  uint32_t currentRoot_ = 0;  // the tween being played, whose death stops the playing
};

}  // namespace engine
