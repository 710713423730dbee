// PhysicsWorld2D: owns the Box2D world of one engine. The game moves everything by script, apart
// from the objects of colliders with a gravity scale above 0, which fall by the world's gravity in
// whole fixed steps (Time::fixedDeltaTime). In the Physics phase of each frame with game time
// passing it lets those fall, brings every body to its object, steps, and then delivers the trigger
// enters that began, ordered by the creation order of the two colliders (the older collider's
// object hears first). A pair enters once while it touches, however many pieces its shapes have,
// and while its shapes grow, shrink or turn (a collider whose pieces change in number or in corners
// is built anew, and what it touches enters again). OnTriggerEnter2D goes to every behaviour of the
// collider's object that is not being destroyed, the disabled ones included.
//
// In steady play nothing here touches the heap: the pair table and the event lists keep their
// memory, bodies are given only what changed (placement, shapes, enabled state), and the
// single-result queries walk Box2D's tree without collecting.
//
// Resting: a body is read from its object only when the object's transform (or one above it) has a
// new change stamp, and is awake only for the step after it was moved, reshaped or switched on;
// then it sleeps. A pair is tested while one of its bodies is awake, so a pair of colliders that
// both stay put costs nothing, and whatever moves (by script, by a tween or by falling) is tested
// against everything it reaches, resting or not. Pairs of two non-triggers report nothing and are
// never made (a board of touching cells has no pairs at all).
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/physics/PairCounts.h"

class b2World;

namespace engine {

class Collider2D;

struct RaycastHit2D {
  Collider2D* collider = nullptr;
  Vector3 point;
  float distance = 0;
};

class PhysicsWorld2D : public Service {
 public:
  PhysicsWorld2D();
  ~PhysicsWorld2D() override;
  static PhysicsWorld2D& Get() { return Engine::Current().GetService<PhysicsWorld2D>(); }

  // Brings every body (or one) to its object's transform, enabled state and shape.
  void SyncAll();
  void Sync(Collider2D& collider);
  // One step of `dt` seconds: sync, step, deliver trigger enters.
  void Step(float dt);

  // The first made of the colliders taking part that overlap, or null (no allocation).
  Collider2D* OverlapCircle(Vector2 point, float radius, uint32_t layerMask);
  Collider2D* OverlapPoint(Vector2 point, uint32_t layerMask);
  // Colliders taking part, in creation order.
  std::vector<Collider2D*> OverlapCircleAll(Vector2 point, float radius, uint32_t layerMask);
  std::vector<Collider2D*> OverlapPointAll(Vector2 point, uint32_t layerMask);
  // Colliders whose shape the ray crosses in the plane of their object's z, nearest first (ties:
  // the later made, which draws on top, first), within `maxDistance`.
  std::vector<RaycastHit2D> RayIntersectionAll(Vector3 origin, Vector3 direction, float maxDistance, uint32_t layerMask);

  // World units per second squared; (0, -9.81) until set. Only colliders with a gravity scale
  // above 0 feel it.
  Vector2 gravity() const { return gravity_; }
  void setGravity(Vector2 gravity) { gravity_ = gravity; }

  const std::vector<Collider2D*>& colliders() const { return colliders_; }
  uint64_t triggerEnters() const { return triggerEnters_; }

  // On by default. Off, every transform is read at every sync, every body stays awake and pairs of
  // two non-triggers are made and tested too: the plain path, as a baseline for benchmarks. Set it
  // before the colliders are made (bodies switched over later are woken and their pairs made anew).
  bool resting() const { return resting_; }
  void setResting(bool on);
  // Pairs Box2D holds now, and bodies that will be tested at the next step (for tests and benchmarks).
  int contactCount() const;
  int awakeBodyCount() const;

  // Internal (Collider2D).
  uint64_t Add(Collider2D* collider);
  bool ColliderOverlapsPoint(Collider2D& collider, Vector2 point);
  void Remove(Collider2D* collider);
  // Internal (contact listener).
  void OnBegin(Collider2D* a, Collider2D* b);
  void OnEnd(Collider2D* a, Collider2D* b);

 private:
  class Listener;
  class Filter;
  class ShapeBuilder;
  void Deliver();
  // Moves the objects of falling colliders by the fixed steps that `dt` more game time completes.
  void Fall(float dt);
  // Gives the body the collider's shapes for this scale; true when they were changed in place.
  bool BuildShapes(Collider2D& c, Vector2 scale);
  // Keeps the body awake through the next step, after which Rest puts it to sleep.
  void Wake(Collider2D& c);
  void Rest();

  std::unique_ptr<b2World> world_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<Filter> filter_;
  std::unique_ptr<ShapeBuilder> shapes_;
  std::vector<Collider2D*> colliders_;
  // Touching piece pairs per collider pair (by creation index, smaller first).
  PairCounts touching_;
  // Pairs that began touching in this step, and the ones being delivered (a collider removed
  // meanwhile leaves a null behind, so that the walk's places stay put).
  std::vector<std::pair<Collider2D*, Collider2D*>> entered_;
  std::vector<std::pair<Collider2D*, Collider2D*>> delivering_;
  // Colliders whose bodies are awake for the next step.
  std::vector<Collider2D*> awake_;
  bool resting_ = true;
  uint64_t nextIndex_ = 1;
  uint64_t triggerEnters_ = 0;
  Vector2 gravity_{0, -9.81f};
  double fallTime_ = 0;  // game time not yet taken by a fixed step
  Engine::HookId hook_ = 0;
};

}  // namespace engine
