/*
 * Implements the handles through which callers configure and control tweens whose state lives in
 * TweenManager. A handle holds a manager, an index and a generation, and looks its node up on each
 * call, so most calls on a finished tween simply do nothing. Option setters write into the node
 * and return the handle for chaining. Sequence builds a timeline of child tweens and callbacks,
 * each with a start time and an order number, and extends its duration to cover them. Tweens must
 * be placed before the sequence starts or is itself nested.
 */
#include "engine/tween/Tween.h"

#include <cmath>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

namespace {

// Settings that change a tween's length belong to its sequence once it is inside one.
bool Adjustable(TweenNode* n, const char* what) {
  if (!n) return false;
  // Place copies the child's Span() into the sequence once, so a later change here would not reach
  // the stored times.
  if (n->parent != TweenNode::kNone) {
    Debug::LogError(std::string("Tween: cannot change ") + what + " of a tween inside a sequence");
    return false;
  }
  return true;
}

// NaN, infinities and negative values all become 0, which keeps them out of the timeline sums.
float NonNegative(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

}  // namespace

TweenNode* Tween::node() const { return manager_ ? manager_->Get(index_, generation_) : nullptr; }

bool Tween::IsActive() const { return node() != nullptr; }

bool Tween::IsSequence() const {
  TweenNode* n = node();
  return n && n->kind == TweenNode::Kind::Sequence;
}

void Tween::Kill(bool complete) {
  // Kill and SetPaused take only the index, so the node() check, which also compares the
  // generation, is what stops an old handle from acting on another tween.
  if (node()) manager_->Kill(index_, complete);
}

void Tween::Pause() {
  if (node()) manager_->SetPaused(index_, true);
}

void Tween::Play() {
  if (node()) manager_->SetPaused(index_, false);
}

bool Tween::IsPlaying() const {
  TweenNode* n = node();
  return n && !n->paused;
}

float Tween::Duration(bool includeLoops) const {
  TweenNode* n = node();
  if (!n) return 0;
  if (!includeLoops) return n->duration;
  // -1 stands for endless loops; without includeLoops the result is the length of one pass, even
  // for an endless tween.
  return n->loops < 0 ? -1.0f : static_cast<float>(n->Span());
}

float Tween::Elapsed() const {
  TweenNode* n = node();
  return n && n->position > 0 ? static_cast<float>(n->position) : 0.0f;
}

template <class Self>
Self& TweenOptions<Self>::SetEase(Ease ease) {
  if (TweenNode* n = node()) n->ease = ease;
  return self();
}

template <class Self>
Self& TweenOptions<Self>::SetLoops(int loops, LoopType type) {
  TweenNode* n = node();
  if (!Adjustable(n, "the loops")) return self();
  // Negative counts become -1 (forever) and 0 becomes 1, so -5 gives -1 and 3 stays 3.
  n->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
  n->loopType = type;
  return self();
}

template <class Self>
Self& TweenOptions<Self>::SetDelay(float seconds) {
  TweenNode* n = node();
  if (!Adjustable(n, "the delay")) return self();
  n->delay = NonNegative(seconds);
  return self();
}

template <class Self>
Self& TweenOptions<Self>::SetUpdate(bool unscaledTime) {
  TweenNode* n = node();
  if (!Adjustable(n, "the clock")) return self();
  manager_->SetUnscaled(*n, unscaledTime);
  return self();
}

template <class Self>
Self& TweenOptions<Self>::SetTarget(Object* target) {
  if (TweenNode* n = node()) {
    n->targetId = target;
    n->link = target;
    // Kept apart from link so that a tween whose link is null can be told from one that never had
    // a target; SetFrom relies on the difference.
    n->hasLink = target != nullptr;
  }
  return self();
}

template <class Self>
Self& TweenOptions<Self>::SetTarget(Transform* target) {
  if (TweenNode* n = node()) {
    n->targetId = target;
    // The link is the owning game object, while targetId stays the transform itself, so the two
    // differ here.
    n->link = target ? target->gameObject() : nullptr;
    n->hasLink = target != nullptr;
  }
  return self();
}

template <class Self>
Self& TweenOptions<Self>::OnComplete(std::function<void()> fn) {
  if (TweenNode* n = node()) n->onComplete = std::move(fn);
  return self();
}

template <class Self>
Self& TweenOptions<Self>::OnStepComplete(std::function<void()> fn) {
  if (TweenNode* n = node()) n->onStepComplete = std::move(fn);
  return self();
}

template <class Self>
Self& TweenOptions<Self>::OnUpdate(std::function<void()> fn) {
  if (TweenNode* n = node()) n->onUpdate = std::move(fn);
  return self();
}

// The option bodies live in this source file, so other files can link to them only through these
// instantiations; a new Self type needs its own line.
template class TweenOptions<Tweener>;
template class TweenOptions<Sequence>;

namespace {

Tweener& SetFrom(Tweener& t, TweenNode* n, TweenManager* manager, const float* value, int dims) {
  if (!n) return t;
  // A Vector3 start (3 values) is refused on a colour tween (4 values), since the copy below fills
  // exactly dims entries.
  if (n->dims != dims || n->kind == TweenNode::Kind::Sequence) {
    Debug::LogError("Tween: From() value does not match the tweened value");
    return t;
  }
  if (n->started) {
    Debug::LogError("Tween: From() on a tween that has already started");
    return t;
  }
  for (int d = 0; d < dims; ++d) n->from[d] = value[d];
  n->hasFrom = true;
  // Shows the start value at once instead of at the first update, unless the tween had a target
  // whose link is now null.
  if (!n->hasLink || n->link) manager->ApplyValue(*n, n->from);
  return t;
}

}  // namespace

Tweener& Tweener::From(float value) { return SetFrom(*this, node(), manager_, &value, 1); }

Tweener& Tweener::From(Vector2 value) {
  float v[2] = {value.x, value.y};
  return SetFrom(*this, node(), manager_, v, 2);
}

Tweener& Tweener::From(Vector3 value) {
  float v[3] = {value.x, value.y, value.z};
  return SetFrom(*this, node(), manager_, v, 3);
}

Tweener& Tweener::From(Color value) {
  float v[4] = {value.r, value.g, value.b, value.a};
  return SetFrom(*this, node(), manager_, v, 4);
}

Tweener& Tweener::SetRelative(bool relative) {
  TweenNode* n = node();
  // After the start the call is ignored without an error, unlike From.
  if (n && !n->started) n->relative = relative;
  return *this;
}

// Shared by Append, Join, Insert and Prepend. The checks come before any change, so a refused
// tween leaves the sequence as it was. With a duration of 2, appending a tween of span 3 stores it
// at 2, raises the duration to 5 and sets lastPlacedAt to 2, where a following Join starts too.
bool Sequence::Place(Tween tween, float at, const char* what) {
  TweenNode* seq = node();
  if (!seq) return false;
  if (seq->position != TweenNode::kBeforeStart || seq->parent != TweenNode::kNone) {
    Debug::LogError(std::string("Sequence: cannot ") + what + " once the sequence plays or is nested");
    return false;
  }
  TweenNode* child = tween.node();
  // Indices mean something only within one manager, and a sequence must not contain itself.
  if (!child || tween.manager_ != manager_ || tween.index_ == index_) {
    Debug::LogError(std::string("Sequence: cannot ") + what + " a tween that is not active");
    return false;
  }
  if (child->parent != TweenNode::kNone || child->position != TweenNode::kBeforeStart) {
    Debug::LogError(std::string("Sequence: cannot ") + what + " a tween that already plays");
    return false;
  }
  if (child->loops < 0) {
    Debug::LogWarning("Sequence: a tween inside a sequence plays once instead of forever");
    // Must precede Span() below, as an endless child has no finite length to place. Writing the
    // field directly is fine because the child has no parent yet.
    child->loops = 1;
  }
  float span = static_cast<float>(child->Span());
  // Items and callbacks draw from the same counter, so entries at the same time keep the order in
  // which they were added.
  seq->items.push_back({tween.index_, at, span, seq->nextOrder++});
  seq->duration = std::max(seq->duration, at + span);
  seq->lastPlacedAt = at;
  manager_->Adopt(index_, tween.index_);
  return true;
}

Sequence& Sequence::Append(Tween tween) {
  if (TweenNode* seq = node()) Place(tween, seq->duration, "append");
  return *this;
}

Sequence& Sequence::Join(Tween tween) {
  if (TweenNode* seq = node()) Place(tween, seq->lastPlacedAt, "join");
  return *this;
}

Sequence& Sequence::Insert(float atSeconds, Tween tween) {
  if (node()) Place(tween, NonNegative(atSeconds), "insert");
  return *this;
}

Sequence& Sequence::Prepend(Tween tween) {
  TweenNode* seq = node();
  if (!seq) return *this;
  const size_t before = seq->items.size();
  // Saved because Place may raise the duration itself: with 2 before and a span of 3 it leaves 3,
  // but the result must be 5.
  const float oldDuration = seq->duration;
  if (!Place(tween, 0, "prepend")) return *this;
  // Taken only after Place, whose push_back can move the items in memory.
  TweenNode::Item& placed = seq->items.back();
  for (size_t i = 0; i < before; ++i) {
    seq->items[i].at += placed.span;
    // Raising the old numbers by one frees 0 for the new item and keeps them below nextOrder,
    // which Place has just advanced.
    seq->items[i].order += 1;
  }
  for (auto& call : seq->calls) {
    call.at += placed.span;
    call.order += 1;
  }
  placed.order = 0;  // first among equals: it is set up before what follows it
  seq->duration = oldDuration + placed.span;
  return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
  TweenNode* seq = node();
  // An interval is no item, only extra length: with a duration of 2, adding 1 makes the next
  // Append start at 3.
  if (seq && seq->position == TweenNode::kBeforeStart) seq->duration += NonNegative(seconds);
  return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
  TweenNode* seq = node();
  if (!seq || seq->position != TweenNode::kBeforeStart) return *this;
  float d = NonNegative(seconds);
  for (auto& item : seq->items) item.at += d;
  for (auto& call : seq->calls) call.at += d;
  // Moves with the items, so that a later Join still starts together with the tween placed last.
  seq->lastPlacedAt += d;
  seq->duration += d;
  return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
  if (TweenNode* seq = node()) return InsertCallback(seq->duration, std::move(fn));
  return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
  TweenNode* seq = node();
  if (!seq) return *this;
  if (seq->position != TweenNode::kBeforeStart) {
    Debug::LogError("Sequence: cannot add a callback once the sequence plays");
    return *this;
  }
  float at = NonNegative(atSeconds);
  // lastPlacedAt is left alone, so a Join after a callback still pairs with the last tween.
  seq->calls.push_back({at, seq->nextOrder++, std::move(fn)});
  // A callback beyond the end lengthens the sequence, so that its time lies within the duration.
  seq->duration = std::max(seq->duration, at);
  return *this;
}

}  // namespace engine
