// RectTransform: the rectangle of a UI object, laid out inside its parent's rectangle.
//
// The anchors (anchorMin, anchorMax: fractions of the parent's rectangle) give a reference box;
// sizeDelta is how much bigger than that box the rectangle is, and anchoredPosition puts the pivot
// (a fraction of the rectangle itself) relative to the anchors' point for that pivot. With point
// anchors (min == max) sizeDelta is simply the size. offsetMin/offsetMax are the distances of the
// lower-left and upper-right corners from the lower-left and upper-right anchors:
//   offsetMin = anchoredPosition - sizeDelta * pivot
//   offsetMax = anchoredPosition + sizeDelta * (1 - pivot)
// Setting one offset moves that corner only.
//
// The object's Transform stays the source of its place in the world: the layout writes the pivot's
// position into the local position, and a local position set from outside (a tween, a re-parent that
// keeps the world position) is taken back into anchoredPosition.
#pragma once

#include <array>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

namespace engine::ui {

class RectTransform : public Behaviour {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 anchoredPosition() const;
  Vector2 sizeDelta() const { return sizeDelta_; }
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;

  void setAnchorMin(Vector2 v);
  void setAnchorMax(Vector2 v);
  void setPivot(Vector2 v);
  void setAnchoredPosition(Vector2 v);
  void setSizeDelta(Vector2 v);
  void setOffsetMin(Vector2 v);
  void setOffsetMax(Vector2 v);
  // Point anchors at `anchor` (min = max).
  void setAnchors(Vector2 min, Vector2 max) { setAnchorMin(min); setAnchorMax(max); }
  // Both anchors at the corners of the parent (0,0)-(1,1) with zero offsets: fills the parent.
  void StretchToParent();
  // Sets the size along one axis, keeping the anchors (and the pivot's place).
  void SetSizeWithCurrentAnchors(Axis axis, float size);

  // The rectangle in local space: its origin is the pivot.
  Rect rect() const;
  Vector2 size() const { return rect().size(); }
  // Corners in world space (for UI: screen pixels), in the order bottom-left, top-left, top-right,
  // bottom-right.
  std::array<Vector3, 4> GetWorldCorners() const;
  std::array<Vector3, 4> GetLocalCorners() const;
  // Axis-aligned box around the world corners.
  Rect worldRect() const;
  // Whether a world (screen) point falls inside the rectangle, rotation and scale included.
  bool ContainsWorldPoint(Vector2 point) const;

  // The parent's RectTransform, if it has one.
  RectTransform* parentRect() const;
  // Writes the pivot's place into the Transform, for this rectangle and the ones above it.
  void ApplyLayout() const;
  // The same for this rectangle and everything below it; `visited`, when given, gets every
  // transform looked at, parents before children.
  void ApplyLayoutDown(std::vector<const Transform*>* visited = nullptr) const;

 private:
  // Tells the UI's kept layout and draw order that this rectangle's own values changed.
  void MarkChanged() const;
  Vector2 AnchorReference() const;  // the anchors' point for the pivot, in the parent's local space
  void AdoptOutsideMove() const;
  void WritePosition() const;
  Vector2 ParentSize() const;

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  mutable Vector2 anchoredPosition_{};
  mutable Vector3 written_{};       // the local position the layout last wrote
  mutable Vector2 writtenReference_{};
  mutable bool everWritten_ = false;
};

}  // namespace engine::ui
