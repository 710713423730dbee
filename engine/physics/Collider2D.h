// 2D colliders on scene objects. Every collider is a sensor on a body of its own that follows its
// object's transform (position, z rotation and scale) before each physics step and each query; the
// game moves everything by script, except that a collider with a gravity scale above 0 makes its
// object fall. Trigger enter events go to both objects of a pair when at least one of the two is a
// trigger (pairs of two non-triggers are never tested); disabled colliders and inactive objects
// take part in nothing. A collider whose object stays put rests: its pairs are tested again only
// when it or the other side moves, changes shape or is switched on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Math.h"

class b2Body;
class b2Fixture;
class b2Shape;

namespace engine {

class PhysicsWorld2D;

// Receives a collider's shapes in body space (the world turns them into Box2D shapes).
class ShapeSink {
 public:
  virtual void AddCircle(Vector2 center, float radius) = 0;
  // A convex polygon of up to 8 points, in order around it.
  virtual void AddPolygon(const Vector2* points, size_t count) = 0;

 protected:
  ~ShapeSink() = default;
};

// Numbers of a collider that change whenever its shapes must be built again (the object's scale
// aside, which the world compares itself).
struct ShapeKey {
  float values[4] = {};
  uint64_t version = 0;
  friend bool operator==(const ShapeKey&, const ShapeKey&) = default;
};

class Collider2D : public Behaviour {
 public:
  Collider2D();
  ~Collider2D() override;

  bool isTrigger = false;
  Vector2 offset;  // of the shape from the object's position, in local (unscaled) units
  // Above 0: the object falls by the world's 2D gravity times this, by whole physics steps, while
  // the collider takes part; `velocity` is the speed it has gained (world units per second), which
  // scripts may read or reset. 0 (the default): the object moves only by script.
  float gravityScale = 0;
  Vector2 velocity;

  // Whether the world point lies inside the shape as it is placed now.
  bool OverlapPoint(Vector2 point);
  // World box around the shape as it is placed now, at the object's z (zero size when the collider
  // takes no part).
  Bounds bounds();
  // Taking part: enabled, on an active object, and not being destroyed.
  bool isActiveInPhysics() const;
  uint64_t creationIndex() const { return creationIndex_; }

  // Internal (PhysicsWorld2D): the shapes in body space for the object's current scale.
  virtual void MakeShapes(Vector2 scale, ShapeSink& out) const = 0;
  // Internal: see ShapeKey.
  virtual ShapeKey shapeKey() const = 0;

 private:
  friend class PhysicsWorld2D;
  b2Body* body_ = nullptr;
  // What the body was last given: shapes for this key and scale, and this placement.
  ShapeKey builtKey_;
  Vector2 builtScale_;
  bool shapesBuilt_ = false;
  Vector2 placedPosition_;
  Quaternion placedRotation_;
  float placedAngle_ = 0;  // radians, from placedRotation_
  bool placed_ = false;
  // Transform::changeClock when the placement was last read: until the object or one above it
  // changes, the body is where it should be.
  uint64_t placedStamp_ = 0;
  // isTrigger as the world last filtered the body's pairs by it.
  bool filteredTrigger_ = false;
  // In the world's list of bodies to put to sleep after the next step.
  bool awakeListed_ = false;
  uint64_t creationIndex_ = 0;
};

// A circle of `radius` local units; the world radius is radius times the larger of |scale.x|, |scale.y|.
// `radius` itself stays as set: the game reads the unscaled value.
class CircleCollider2D : public Collider2D {
 public:
  float radius = 0.5f;
  void MakeShapes(Vector2 scale, ShapeSink& out) const override;
  ShapeKey shapeKey() const override;
};

class BoxCollider2D : public Collider2D {
 public:
  Vector2 size{1, 1};
  void MakeShapes(Vector2 scale, ShapeSink& out) const override;
  ShapeKey shapeKey() const override;
};

// A polygon of local points in order around it, convex or not (not self-crossing).
class PolygonCollider2D : public Collider2D {
 public:
  PolygonCollider2D();
  const std::vector<Vector2>& points() const { return points_; }
  void setPoints(std::vector<Vector2> points) {
    points_ = std::move(points);
    ++pointsVersion_;
  }
  // Unity-style aliases of the one path the collider has.
  int pathCount() const { return 1; }
  const std::vector<Vector2>& GetPath(int) const { return points_; }
  void SetPath(int, std::vector<Vector2> points) { setPoints(std::move(points)); }

  void MakeShapes(Vector2 scale, ShapeSink& out) const override;
  ShapeKey shapeKey() const override;

 private:
  std::vector<Vector2> points_;
  uint64_t pointsVersion_ = 0;
};

// Splits a simple polygon into triangles (ear clipping); convex polygons of up to 8 points stay whole.
std::vector<std::vector<Vector2>> ConvexPieces(const std::vector<Vector2>& polygon);

}  // namespace engine
