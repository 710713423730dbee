/*
 * Forwards each call to the physics world looked up at that moment, keeping no state here.
 */
#include "engine/physics/Physics2D.h"

namespace engine::Physics2D {

Vector2 gravity() { return PhysicsWorld2D::Get().gravity(); }
void setGravity(Vector2 gravity) { PhysicsWorld2D::Get().setGravity(gravity); }

// A negative or non-finite radius finds nothing; zero is widened to 1e-6.
Collider2D* OverlapCircle(Vector2 point, float radius, uint32_t layerMask) {
  return PhysicsWorld2D::Get().OverlapCircle(point, radius, layerMask);
}

std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius, uint32_t layerMask) {
  return PhysicsWorld2D::Get().OverlapCircleAll(point, radius, layerMask);
}

Collider2D* OverlapPoint(Vector2 point, uint32_t layerMask) {
  return PhysicsWorld2D::Get().OverlapPoint(point, layerMask);
}

std::vector<Collider2D*> OverlapPointAll(Vector2 point, uint32_t layerMask) {
  return PhysicsWorld2D::Get().OverlapPointAll(point, layerMask);
}

// The world normalises the direction, so maxDistance is in world units; a ray with almost no z
// part hits nothing.
std::vector<RaycastHit2D> GetRayIntersectionAll(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask) {
  return PhysicsWorld2D::Get().RayIntersectionAll(origin, direction, maxDistance, layerMask);
}

}  // namespace engine::Physics2D
