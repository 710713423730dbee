// Queries of the current engine's 2D physics world. Every query first brings the bodies to their
// objects, so it sees what was moved earlier in the same frame. Triggers are found too.
#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/PhysicsWorld2D.h"

namespace engine::Physics2D {

// The world's gravity (world units per second squared), felt by colliders whose gravity scale is
// above 0; (0, -9.81) until set.
Vector2 gravity();
void setGravity(Vector2 gravity);

// The collider (the first made) that overlaps the circle, or null. The single-result queries
// allocate nothing; the ...All ones return a new list.
Collider2D* OverlapCircle(Vector2 point, float radius, uint32_t layerMask = kDefaultRaycastLayers);
std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius, uint32_t layerMask = kDefaultRaycastLayers);
Collider2D* OverlapPoint(Vector2 point, uint32_t layerMask = kDefaultRaycastLayers);
std::vector<Collider2D*> OverlapPointAll(Vector2 point, uint32_t layerMask = kDefaultRaycastLayers);
// What a ray from the camera meets, nearest first (see PhysicsWorld2D::RayIntersectionAll).
std::vector<RaycastHit2D> GetRayIntersectionAll(Vector3 origin, Vector3 direction, float maxDistance = 1e9f,
                                                uint32_t layerMask = kDefaultRaycastLayers);

}  // namespace engine::Physics2D
