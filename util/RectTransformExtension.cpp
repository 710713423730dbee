/*
 * Places and sizes UI rectangles by turning a wanted corner or size into values based on the
 * pivot. A local position says where the pivot lies, so the corner setters read pivot and size,
 * work out the pivot's place and write it through SetLocalXY. Pivot and size must therefore be
 * final before a corner is placed.
 */
#include "util/RectTransformExtension.h"

#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace RectTransformExtension {

namespace {
void SetLocalXY(RectTransform* trans, float x, float y) {
  engine::Vector3 old = trans->transform()->localPosition();
  trans->transform()->setLocalPosition({x, y, old.z});
}
}  // namespace

void SetDefaultScale(RectTransform* trans) { trans->transform()->setLocalScale({1, 1, 1}); }

void SetPivotAndAnchors(RectTransform* trans, Vector2 aVec) {
  trans->setPivot(aVec);
  trans->setAnchorMin(aVec);
  trans->setAnchorMax(aVec);
}

Vector2 GetSize(const RectTransform* trans) { return trans->rect().size(); }
float GetWidth(const RectTransform* trans) { return trans->rect().width; }
float GetHeight(const RectTransform* trans) { return trans->rect().height; }

void SetLocalPosition(RectTransform* trans, Vector2 newPos) { SetLocalXY(trans, newPos.x, newPos.y); }

void SetLeftBottomPosition(RectTransform* trans, Vector2 newPos) {
  Vector2 p = trans->pivot(), size = GetSize(trans);
  // The pivot lies p times the size in from this corner: pivot (0.5, 0.5), size (100, 40) and
  // corner (10, 10) give (60, 30).
  SetLocalXY(trans, newPos.x + p.x * size.x, newPos.y + p.y * size.y);
}

void SetLeftTopPosition(RectTransform* trans, Vector2 newPos) {
  Vector2 p = trans->pivot(), size = GetSize(trans);
  SetLocalXY(trans, newPos.x + p.x * size.x, newPos.y - (1 - p.y) * size.y);
}

void SetRightBottomPosition(RectTransform* trans, Vector2 newPos) {
  Vector2 p = trans->pivot(), size = GetSize(trans);
  SetLocalXY(trans, newPos.x - (1 - p.x) * size.x, newPos.y + p.y * size.y);
}

void SetRightTopPosition(RectTransform* trans, Vector2 newPos) {
  Vector2 p = trans->pivot(), size = GetSize(trans);
  SetLocalXY(trans, newPos.x - (1 - p.x) * size.x, newPos.y - (1 - p.y) * size.y);
}

void SetSizeDelta(RectTransform* trans, Vector2 newSize) {
  Vector2 p = trans->pivot();
  Vector2 d = newSize - GetSize(trans);
  // The growth is split by the pivot: with p.x 0.25 and 40 more width, the left edge moves out 10
  // and the right edge 30.
  trans->setOffsetMin(trans->offsetMin() - Vector2{p.x * d.x, p.y * d.y});
  trans->setOffsetMax(trans->offsetMax() + Vector2{(1 - p.x) * d.x, (1 - p.y) * d.y});
}

// Passing the current height makes d.y 0, so the vertical offsets stay.
void SetWidth(RectTransform* trans, float newSize) { SetSizeDelta(trans, {newSize, GetHeight(trans)}); }
void SetHeight(RectTransform* trans, float newSize) { SetSizeDelta(trans, {GetWidth(trans), newSize}); }

}  // namespace RectTransformExtension
