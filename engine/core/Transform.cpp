/*
 * Stores placements relative to the parent and works out world values on demand by walking the
 * parent chain. World setters convert into the parent's space and then use the local setters,
 * which stamp the change for caches. Edits of the hierarchy keep parent_ and the parent's
 * children_ in step and mark the parent's structure as changed.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace engine {

// An axis scaled to zero cannot be undone; it gives 0 instead of an infinity that would spread
// through later placements.
static Vector3 SafeDivide(Vector3 v, Vector3 s) {
  auto d = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : 0.0f; };
  return {d(v.x, s.x), d(v.y, s.y), d(v.z, s.z)};
}

Vector3 Transform::TransformPoint(Vector3 p) const {
  // Each level scales, then rotates, then moves. With scale 2, no rotation and position 3, a local
  // x of 1 becomes 1 * 2 + 3 = 5.
  for (const Transform* t = this; t; t = t->parent_) {
    p = t->localRotation_ * Vector3::Scale(p, t->localScale_) + t->localPosition_;
  }
  return p;
}

// The recursion undoes the outermost ancestor first, and each level reverses TransformPoint's
// steps: x = 5 gives (5 - 3) / 2 = 1.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  return SafeDivide(localRotation_.Inverse() * (p - localPosition_), localScale_);
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::setPosition(Vector3 p) { setLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p); }

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* t = parent_; t; t = t->parent_) q = t->localRotation_ * q;
  return q;
}

// World rotation is the parent's times the local one, so the parent's inverse goes on the left.
void Transform::setRotation(Quaternion q) { setLocalRotation(parent_ ? parent_->rotation().Inverse() * q : q); }

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* t = parent_; t; t = t->parent_) s = Vector3::Scale(s, t->localScale_);
  return s;
}

// The parent must be marked before parent_ is cleared.
void Transform::DetachFromParent() {
  if (!parent_) return;
  auto& siblings = parent_->children_;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  parent_->MarkStructureChanged();
  parent_ = nullptr;
  Changed();
}

// Parenting to itself or to a descendant is refused, since the loop would make every walk up the
// chain endless. The world values and the active state are read first because they depend on the
// old parent.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();
  bool wasActive = gameObject_->activeInHierarchy();
  DetachFromParent();
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    parent_->MarkStructureChanged();
  }
  Changed();
  if (worldPositionStays) {
    setPosition(worldPos);
    setRotation(worldRot);
    setLocalScale(parent_ ? SafeDivide(worldScale, parent_->lossyScale()) : worldScale);
  }
  gameObject_->OnHierarchyChanged(wasActive);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

// Each step searches direct children only and takes the first with that name. An empty path gives
// null, not this transform.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : at->children_) {
      if (c->gameObject_->name() == name) { next = c; break; }
    }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at == this ? nullptr : const_cast<Transform*>(at);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

// The index counts places after this transform is taken out: in A, B, C, moving A to 1 gives B, A,
// C. SetAsLastSibling relies on the clamp.
void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  index = std::clamp(index, 0, static_cast<int>(s.size()));
  s.insert(s.begin() + index, this);
  parent_->MarkStructureChanged();
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }
void Transform::SetAsFirstSibling() { SetSiblingIndex(0); }

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform* ancestor) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == ancestor) return true;
  }
  return false;
}

}  // namespace engine
