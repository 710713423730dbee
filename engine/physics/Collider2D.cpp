/*
 * Turns the fields of a collider into shapes for the physics world and ties the collider's
 * lifetime to that world. Construction registers it and destruction takes it out; in between, the
 * world compares shapeKey on a sync and calls MakeShapes when the key or the object's scale
 * differs from the last build. Circles and boxes give one shape each, while polygons are first
 * split, because the sink takes convex pieces of at most 8 points.
 */
#include "engine/physics/Collider2D.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/physics/PhysicsWorld2D.h"

namespace engine {

namespace {

float SignedArea(const std::vector<Vector2>& p) {
  float a = 0;
  // Shoelace sum with j one point behind i, starting at the last; positive for counter-clockwise
  // order.
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += p[j].x * p[i].y - p[i].x * p[j].y;
  return a / 2;
}

float Cross(Vector2 o, Vector2 a, Vector2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); }

bool IsConvex(const std::vector<Vector2>& p) {
  // Counter-clockwise input: every turn is to the left.
  for (size_t i = 0; i < p.size(); ++i) {
    if (Cross(p[i], p[(i + 1) % p.size()], p[(i + 2) % p.size()]) < 0) return false;
  }
  return true;
}

bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  // Points on an edge count as inside; a, b, c must run counter-clockwise.
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

}  // namespace

std::vector<std::vector<Vector2>> ConvexPieces(const std::vector<Vector2>& polygon) {
  std::vector<Vector2> p;
  for (const Vector2& v : polygon) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return {};
    if (p.empty() || (v - p.back()).sqrMagnitude() > 1e-12f) p.push_back(v);
  }
  while (p.size() > 1 && (p.front() - p.back()).sqrMagnitude() <= 1e-12f) p.pop_back();
  if (p.size() < 3 || std::fabs(SignedArea(p)) < 1e-9f) return {};
  // The convexity and ear tests below both read a left turn as convex, so clockwise input is
  // reversed first.
  if (SignedArea(p) < 0) std::reverse(p.begin(), p.end());
  if (p.size() <= 8 && IsConvex(p)) return {p};

  std::vector<std::vector<Vector2>> out;
  std::vector<Vector2> rest = p;
  // Ear clipping: cut off a convex corner with no other point inside, until a triangle is left.
  size_t guard = rest.size() * rest.size() + 8;
  // Each pass removes one point: an L of six corners takes three cuts and leaves a last triangle,
  // four pieces in all.
  while (rest.size() > 3 && guard-- > 0) {
    bool cut = false;
    for (size_t i = 0; i < rest.size(); ++i) {
      Vector2 a = rest[(i + rest.size() - 1) % rest.size()], b = rest[i], c = rest[(i + 1) % rest.size()];
      if (Cross(a, b, c) <= 0) continue;
      bool empty = true;
      for (size_t k = 0; k < rest.size() && empty; ++k) {
        const Vector2& q = rest[k];
        // The ear's own corners lie on its edges and would otherwise count as inside.
        if (q == a || q == b || q == c) continue;
        if (InTriangle(q, a, b, c)) empty = false;
      }
      if (!empty) continue;
      out.push_back({a, b, c});
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
      break;
    }
    if (!cut) break;  // self-crossing input: keep what was cut, drop the knot
  }
  if (rest.size() == 3 && Cross(rest[0], rest[1], rest[2]) > 0) out.push_back(rest);
  return out;
}

Collider2D::Collider2D() { creationIndex_ = PhysicsWorld2D::Get().Add(this); }

Collider2D::~Collider2D() {
  // The engine or its world may be gone before the collider; then there is no list to leave.
  if (Engine* e = Engine::TryCurrent()) {
    if (auto* w = e->FindService<PhysicsWorld2D>()) w->Remove(this);
  }
}

bool Collider2D::isActiveInPhysics() const {
  return !destroyPending() && gameObject() && !gameObject()->destroyPending() && isActiveAndEnabled();
}

bool Collider2D::OverlapPoint(Vector2 point) { return PhysicsWorld2D::Get().ColliderOverlapsPoint(*this, point); }

void CircleCollider2D::MakeShapes(Vector2 scale, ShapeSink& out) const {
  // Magnitudes for the radius, signed scale for the offset: radius 0.5 at scale (2, -3) becomes
  // 1.5, with offset.y mirrored.
  float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
  out.AddCircle({offset.x * scale.x, offset.y * scale.y}, std::fabs(radius) * s);
}

// Each field MakeShapes reads must be in the key, or changing it leaves the old shape in the
// world.
ShapeKey CircleCollider2D::shapeKey() const { return {{offset.x, offset.y, radius}}; }

void BoxCollider2D::MakeShapes(Vector2 scale, ShapeSink& out) const {
  float hx = size.x / 2, hy = size.y / 2;
  Vector2 box[4] = {{-hx, -hy}, {hx, -hy}, {hx, hy}, {-hx, hy}};
  // The offset is added before scaling: width 2, offset.x 1 and scale.x 3 span 0 to 6.
  for (Vector2& c : box) c = {(c.x + offset.x) * scale.x, (c.y + offset.y) * scale.y};
  out.AddPolygon(box, 4);
}

ShapeKey BoxCollider2D::shapeKey() const { return {{offset.x, offset.y, size.x, size.y}}; }

PolygonCollider2D::PolygonCollider2D() : points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}} {}

void PolygonCollider2D::MakeShapes(Vector2 scale, ShapeSink& out) const {
  std::vector<Vector2> scaled;
  scaled.reserve(points_.size());
  for (Vector2 p : points_) scaled.push_back({(p.x + offset.x) * scale.x, (p.y + offset.y) * scale.y});
  // Splitting follows scaling, so a mirrored outline gets its order put right and one scaled flat
  // yields no shapes.
  for (const auto& piece : ConvexPieces(scaled)) out.AddPolygon(piece.data(), piece.size());
}

// The points change only through setPoints, which moves the version on.
ShapeKey PolygonCollider2D::shapeKey() const { return {{offset.x, offset.y}, pointsVersion_}; }

}  // namespace engine
