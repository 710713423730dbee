// Position, rotation and scale of a GameObject, and its place in the object hierarchy.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject& owner)
      : gameObject_(&owner), changeStamp_(++changeClock_), structureStamp_(changeStamp_) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* gameObject() const { return gameObject_; }

  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 p) {
    if (!(p == localPosition_)) Changed();
    localPosition_ = p;
  }
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion q) {
    if (!(q == localRotation_)) Changed();
    localRotation_ = q;
  }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 e) { setLocalRotation(Quaternion::Euler(e)); }
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 s) {
    if (!(s == localScale_)) Changed();
    localScale_ = s;
  }

  Vector3 position() const;
  void setPosition(Vector3 p);
  Quaternion rotation() const;
  void setRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 e) { setRotation(Quaternion::Euler(e)); }
  // Product of the scales up the hierarchy (exact without rotation, as for the game's 2D objects).
  Vector3 lossyScale() const;

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  void Translate(Vector3 delta) { setPosition(position() + delta); }
  void Rotate(Vector3 eulerDegrees) { setLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }

  // Change stamps, for caches of world placements (the physics bodies): every change of a local
  // position, rotation or scale, and every change of parent, gives the transform a fresh stamp from
  // one clock that only counts up. The world placement can have changed since the clock read `stamp`
  // only if this transform or one above it has a later stamp.
  static uint64_t changeClock() { return changeClock_; }
  uint64_t changeStamp() const { return changeStamp_; }
  bool ChangedSince(uint64_t stamp) const {
    for (const Transform* t = this; t; t = t->parent_) {
      if (t->changeStamp_ > stamp) return true;
    }
    return false;
  }
  // Structure stamps, from the same clock, for caches of what hangs where (the UI's draw order and
  // layout): an object gets a fresh one when its list of children changes (added, removed,
  // reordered), when it turns active or inactive in the hierarchy, when a component is attached,
  // enabled, disabled or marked for destruction, and when a component of its own asks
  // (MarkStructureChanged: a UI rectangle's anchors or size).
  uint64_t structureStamp() const { return structureStamp_; }
  void MarkStructureChanged() { structureStamp_ = ++changeClock_; }

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the object keeps its world position, rotation and scale.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int index) const;
  const std::vector<Transform*>& children() const { return children_; }
  // A direct child by name, or a descendant by a path of names joined by '/'.
  Transform* Find(std::string_view nameOrPath) const;
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();
  void SetAsFirstSibling();
  bool IsChildOf(const Transform* ancestor) const;

 private:
  friend class GameObject;
  friend class Engine;
  void DetachFromParent();
  void Changed() { changeStamp_ = ++changeClock_; }

  static inline uint64_t changeClock_ = 0;

  GameObject* gameObject_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_{};
  Quaternion localRotation_{};
  Vector3 localScale_{1, 1, 1};
  uint64_t changeStamp_;
  uint64_t structureStamp_;
};

}  // namespace engine
