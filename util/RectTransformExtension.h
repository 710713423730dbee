// RectTransformExtension: placing and sizing UI rectangles by their corners and sizes. Positions
// are local; their z is kept. Sizes change about the pivot, whatever the anchors.
#pragma once

#include "engine/core/Math.h"

namespace engine::ui {
class RectTransform;
}

namespace RectTransformExtension {

using engine::ui::RectTransform;
using engine::Vector2;

void SetDefaultScale(RectTransform* trans);
// Pivot, minimum anchor and maximum anchor all at `aVec`.
void SetPivotAndAnchors(RectTransform* trans, Vector2 aVec);
Vector2 GetSize(const RectTransform* trans);
float GetWidth(const RectTransform* trans);
float GetHeight(const RectTransform* trans);
void SetLocalPosition(RectTransform* trans, Vector2 newPos);
// Puts the named corner of the rectangle at `newPos` (local space of the parent).
void SetLeftBottomPosition(RectTransform* trans, Vector2 newPos);
void SetLeftTopPosition(RectTransform* trans, Vector2 newPos);
void SetRightBottomPosition(RectTransform* trans, Vector2 newPos);
void SetRightTopPosition(RectTransform* trans, Vector2 newPos);
// The rectangle takes the new size and keeps its pivot point in place.
void SetSizeDelta(RectTransform* trans, Vector2 newSize);
void SetWidth(RectTransform* trans, float newSize);
void SetHeight(RectTransform* trans, float newSize);

}  // namespace RectTransformExtension
