/*
 * Computes a rectangle from its anchors, pivot and size relative to its parent, and keeps the
 * Transform's local position in step with it. Sizes are worked out on demand up the parent chain;
 * only the position is stored in the Transform. Setters first take in an outside move, then change
 * their value and write the position back. World queries run ApplyLayout first, so that the
 * ancestors' positions are current. The position fields are mutable because const queries update
 * them too.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <vector>

#include "engine/core/GameObject.h"

namespace engine::ui {

namespace {
Vector2 Mul(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
}  // namespace

RectTransform* RectTransform::parentRect() const {
  Transform* p = transform() ? transform()->parent() : nullptr;
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

Vector2 RectTransform::ParentSize() const {
  RectTransform* p = parentRect();
  return p ? p->rect().size() : Vector2{};
}

Rect RectTransform::rect() const {
  // A parent 400 wide with anchors 0.25 to 0.75 and sizeDelta 20 gives 200 + 20 = 220; with pivot
  // 0.5, x runs from -110 to 110. Without a parent rectangle the size is sizeDelta alone.
  Vector2 size = Mul(ParentSize(), anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

Vector2 RectTransform::AnchorReference() const {
  RectTransform* p = parentRect();
  Rect pr = p ? p->rect() : Rect{};
  Vector2 origin{pr.x, pr.y};
  Vector2 lo = origin + Mul(pr.size(), anchorMin_);
  Vector2 hi = origin + Mul(pr.size(), anchorMax_);
  // The pivot picks a point inside the anchor box: in a centred parent 400 wide, anchors 0.25 to
  // 0.75 span -100 to 100, so pivot 0 gives -100 and pivot 0.5 gives 0.
  return lo + Mul(hi - lo, pivot_);
}

void RectTransform::AdoptOutsideMove() const {
  if (!transform()) return;
  Vector3 local = transform()->localPosition();
  // A local position other than the last one written means that something else moved the object.
  // Depth is not compared, as the layout leaves z alone.
  if (local.x != written_.x || local.y != written_.y) {
    // Uses the reference from the last write, so a parent resized since then does not count as a
    // move. With reference 50 and 60 written, a tween to 75 gives an anchored position of 25.
    anchoredPosition_ = Vector2{local.x, local.y} - writtenReference_;
    written_ = local;
  }
}

void RectTransform::WritePosition() const {
  if (!transform()) return;
  // Without this step the write below would undo an outside move.
  AdoptOutsideMove();
  Vector2 ref = AnchorReference();
  Vector3 local = transform()->localPosition();
  Vector3 placed{ref.x + anchoredPosition_.x, ref.y + anchoredPosition_.y, local.z};
  if (placed != local) transform()->setLocalPosition(placed);
  written_ = placed;
  writtenReference_ = ref;
}

void RectTransform::ApplyLayout() const {
  // Root first, down to this one; by recursion, so no list is made per call.
  if (const RectTransform* parent = parentRect()) parent->ApplyLayout();
  WritePosition();
}

void RectTransform::ApplyLayoutDown(std::vector<const Transform*>* visited) const {
  WritePosition();
  if (!transform()) return;
  if (visited) visited->push_back(transform());
  for (Transform* child : transform()->children()) {
    // The descent goes only through children that have a RectTransform; what lies below a plain
    // child is not laid out here.
    if (auto* r = child->gameObject()->GetComponent<RectTransform>()) {
      r->ApplyLayoutDown(visited);
    } else if (visited) {
      visited->push_back(child);  // a rectangle added to it later must be laid out
    }
  }
}

Vector2 RectTransform::anchoredPosition() const {
  AdoptOutsideMove();
  return anchoredPosition_;
}

Vector2 RectTransform::offsetMin() const { return anchoredPosition() - Mul(sizeDelta_, pivot_); }
Vector2 RectTransform::offsetMax() const { return anchoredPosition() + Mul(sizeDelta_, Vector2::one() - pivot_); }

void RectTransform::MarkChanged() const {
  if (transform()) transform()->MarkStructureChanged();
}

void RectTransform::setAnchorMin(Vector2 v) {
  AdoptOutsideMove();
  if (v != anchorMin_) MarkChanged();
  anchorMin_ = v;
  WritePosition();
}

void RectTransform::setAnchorMax(Vector2 v) {
  AdoptOutsideMove();
  if (v != anchorMax_) MarkChanged();
  anchorMax_ = v;
  WritePosition();
}

void RectTransform::setPivot(Vector2 v) {
  AdoptOutsideMove();
  if (v != pivot_) MarkChanged();
  pivot_ = v;
  WritePosition();
}

void RectTransform::setAnchoredPosition(Vector2 v) {
  // Has to come before the assignment: otherwise WritePosition would find the outside move itself
  // and replace v with it.
  AdoptOutsideMove();
  if (v != anchoredPosition_) MarkChanged();
  anchoredPosition_ = v;
  WritePosition();
}

void RectTransform::setSizeDelta(Vector2 v) {
  AdoptOutsideMove();
  if (v != sizeDelta_) MarkChanged();
  sizeDelta_ = v;
  WritePosition();
}

void RectTransform::setOffsetMin(Vector2 v) {
  AdoptOutsideMove();
  // Moves the lower-left corner only: the size grows by what the corner moved away, and the pivot
  // follows by the share of the move that falls on its far side.
  Vector2 move = v - (anchoredPosition_ - Mul(sizeDelta_, pivot_));
  if (move != Vector2{}) MarkChanged();
  sizeDelta_ -= move;
  anchoredPosition_ += Mul(move, Vector2::one() - pivot_);
  WritePosition();
}

void RectTransform::setOffsetMax(Vector2 v) {
  AdoptOutsideMove();
  // How far the upper-right corner has to go. At pivot 0.5, size 100 and position 0 it is at 50;
  // asking for 70 makes the size 120 and the position 10, so the lower-left corner stays at -50.
  Vector2 move = v - (anchoredPosition_ + Mul(sizeDelta_, Vector2::one() - pivot_));
  if (move != Vector2{}) MarkChanged();
  sizeDelta_ += move;
  anchoredPosition_ += Mul(move, pivot_);
  WritePosition();
}

void RectTransform::StretchToParent() {
  AdoptOutsideMove();
  MarkChanged();
  anchorMin_ = {0, 0};
  anchorMax_ = {1, 1};
  sizeDelta_ = {0, 0};
  anchoredPosition_ = {0, 0};
  WritePosition();
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  AdoptOutsideMove();
  MarkChanged();
  int i = static_cast<int>(axis);
  Vector2 parent = ParentSize();
  if (i == 0) {
    // The inverse of rect(): for 300 units in a parent 400 wide with anchors 0 to 1, sizeDelta
    // becomes -100.
    sizeDelta_.x = size - parent.x * (anchorMax_.x - anchorMin_.x);
  } else {
    sizeDelta_.y = size - parent.y * (anchorMax_.y - anchorMin_.y);
  }
  WritePosition();
}

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
  Rect r = rect();
  return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
          Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
  ApplyLayout();
  auto corners = GetLocalCorners();
  if (transform()) {
    for (auto& c : corners) c = transform()->TransformPoint(c);
  }
  return corners;
}

Rect RectTransform::worldRect() const {
  auto c = GetWorldCorners();
  float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
  // Under rotation any corner can be the outermost, so the box is taken over all four.
  for (auto& p : c) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

bool RectTransform::ContainsWorldPoint(Vector2 point) const {
  if (!transform()) return false;
  ApplyLayout();
  Vector3 scale = transform()->lossyScale();
  // A zero scale flattens the rectangle and cannot be inverted, so nothing hits it.
  if (scale.x == 0 || scale.y == 0) return false;
  Vector3 local = transform()->InverseTransformPoint(Vector3{point.x, point.y, transform()->position().z});
  Rect r = rect();
  // A negative size swaps the edges, so they are put in order first; points exactly on an edge
  // count as inside.
  float x0 = std::min(r.xMin(), r.xMax()), x1 = std::max(r.xMin(), r.xMax());
  float y0 = std::min(r.yMin(), r.yMax()), y1 = std::max(r.yMin(), r.yMax());
  return local.x >= x0 && local.x <= x1 && local.y >= y0 && local.y <= y1;
}

}  // namespace engine::ui
