#include "engine/physics/PhysicsWorld2D.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/LayerMask.h"

namespace engine {

namespace {

Collider2D* ColliderOf(b2Fixture* f) { return reinterpret_cast<Collider2D*>(f->GetUserData().pointer); }

b2Transform Identity() {
  b2Transform xf;
  xf.SetIdentity();
  return xf;
}

// A piece Box2D can take: a convex polygon of 3..8 points with some area, no two points too close.
bool UsablePiece(const Vector2* piece, size_t count) {
  if (count < 3 || count > b2_maxPolygonVertices) return false;
  float area = 0;
  for (size_t i = 0, j = count - 1; i < count; j = i++) {
    area += piece[j].x * piece[i].y - piece[i].x * piece[j].y;
    if ((piece[i] - piece[j]).magnitude() < 2 * b2_linearSlop) return false;
  }
  return std::fabs(area) / 2 > b2_linearSlop * b2_linearSlop;
}

bool Finite(Vector2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

void Disable(b2Body* body) {
  if (body && body->IsEnabled()) body->SetEnabled(false);
}

// Tells the behaviours of self's object that other entered. Handlers may disable or deactivate
// either side (checked before each call) and may add components (those hear from the next pair
// on); components leave their object only at the end of the frame.
void Tell(Collider2D* self, Collider2D* other) {
  const auto& components = self->gameObject()->components();
  for (size_t i = 0, n = components.size(); i < n && i < components.size(); ++i) {
    auto* bh = dynamic_cast<Behaviour*>(components[i].get());
    if (!bh) continue;
    if (!self->isActiveInPhysics() || !other->isActiveInPhysics()) return;
    if (bh->destroyPending()) continue;
    try {
      bh->OnTriggerEnter2D(other);
    } catch (const std::exception& e) {
      Debug::LogError(std::string("OnTriggerEnter2D of ") + self->gameObject()->name() + " failed: " + e.what());
    }
  }
}

}  // namespace

// The shapes a collider asks for, as Box2D shapes, in buffers kept from one build to the next.
class PhysicsWorld2D::ShapeBuilder final : public ShapeSink {
 public:
  std::vector<b2CircleShape> circles;
  std::vector<b2PolygonShape> polygons;

  void AddCircle(Vector2 center, float radius) override {
    if (!(radius > 0) || !std::isfinite(radius) || !Finite(center)) return;
    b2CircleShape& s = circles.emplace_back();
    s.m_p.Set(center.x, center.y);
    s.m_radius = radius;
  }
  void AddPolygon(const Vector2* points, size_t count) override {
    if (!UsablePiece(points, count)) return;
    b2Vec2 pts[b2_maxPolygonVertices];
    for (size_t i = 0; i < count; ++i) pts[i].Set(points[i].x, points[i].y);
    polygons.emplace_back().Set(pts, static_cast<int32>(count));
  }
};

class PhysicsWorld2D::Listener : public b2ContactListener {
 public:
  explicit Listener(PhysicsWorld2D& w) : world_(w) {}
  void BeginContact(b2Contact* c) override {
    world_.OnBegin(ColliderOf(c->GetFixtureA()), ColliderOf(c->GetFixtureB()));
  }
  void EndContact(b2Contact* c) override { world_.OnEnd(ColliderOf(c->GetFixtureA()), ColliderOf(c->GetFixtureB())); }

 private:
  PhysicsWorld2D& world_;
};

// Pairs of two non-triggers report nothing: while resting, Box2D is told not to make them (by the
// trigger flags the world last gave the bodies, see Sync).
class PhysicsWorld2D::Filter : public b2ContactFilter {
 public:
  explicit Filter(const PhysicsWorld2D& w) : world_(w) {}
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override {
    if (!world_.resting_) return true;
    const Collider2D* x = ColliderOf(a);
    const Collider2D* y = ColliderOf(b);
    return x && y && (x->filteredTrigger_ || y->filteredTrigger_);
  }

 private:
  const PhysicsWorld2D& world_;
};

PhysicsWorld2D::PhysicsWorld2D()
    : world_(std::make_unique<b2World>(b2Vec2(0, 0))),
      listener_(std::make_unique<Listener>(*this)),
      filter_(std::make_unique<Filter>(*this)),
      shapes_(std::make_unique<ShapeBuilder>()) {
  world_->SetContactListener(listener_.get());
  world_->SetContactFilter(filter_.get());
  // The world never runs the solver (see Step), which is where Box2D would put bodies to sleep:
  // they are put to sleep here, after each step (Rest).
  world_->SetAllowSleeping(true);
  entered_.reserve(64);
  delivering_.reserve(64);
  hook_ = Engine::Current().AddHook(Phase::Physics, [this] { Step(Time::deltaTime()); }, HookOrder::PhysicsStep);
}

PhysicsWorld2D::~PhysicsWorld2D() {
  if (Engine* e = Engine::TryCurrent()) e->RemoveHook(hook_);
  world_->SetContactListener(nullptr);
  world_->SetContactFilter(nullptr);
  for (Collider2D* c : colliders_) c->body_ = nullptr;
  world_.reset();
}

uint64_t PhysicsWorld2D::Add(Collider2D* collider) {
  colliders_.push_back(collider);
  return nextIndex_++;
}

void PhysicsWorld2D::Remove(Collider2D* collider) {
  if (collider->body_) {
    world_->DestroyBody(collider->body_);  // ends its contacts
    collider->body_ = nullptr;
  }
  std::erase(colliders_, collider);
  if (collider->awakeListed_) std::erase(awake_, collider);
  collider->awakeListed_ = false;
  auto involves = [collider](const auto& p) { return p.first == collider || p.second == collider; };
  std::erase_if(entered_, involves);
  for (auto& p : delivering_) {
    if (involves(p)) p = {nullptr, nullptr};
  }
}

// Called for every collider by each query and each step, so the usual case (nothing changed) is a
// handful of comparisons: the transform is read only when it has a newer change stamp, and the body
// is given a placement, shapes, trigger flag or enabled state only when they differ from what it was
// last given; each of those wakes it for the next step. Its velocity stays zero: nothing but this
// code moves it (a falling collider falls by its object, see Fall), and Box2D applies no gravity or
// forces.
void PhysicsWorld2D::Sync(Collider2D& c) {
  // Collider2D::isActiveInPhysics, spelled out: this runs for every collider on every query.
  const GameObject* go = c.gameObject();
  if (c.destroyPending() || !go || go->destroyPending() || !c.enabled() || !go->activeInHierarchy()) {
    Disable(c.body_);
    return;
  }
  const Transform* t = go->transform();
  if (resting_ && c.body_ && c.placed_ && c.shapesBuilt_ && c.filteredTrigger_ == c.isTrigger &&
      !t->ChangedSince(c.placedStamp_) && c.shapeKey() == c.builtKey_) {
    if (!c.body_->IsEnabled()) {
      c.body_->SetEnabled(true);
      Wake(c);
    }
    return;
  }
  c.placedStamp_ = Transform::changeClock();
  const bool root = !t->parent();  // the usual case: the world placement is the local one
  const Vector3 pos = root ? t->localPosition() : t->position();
  const Quaternion rot = root ? t->localRotation() : t->rotation();
  const Vector3 scale3 = root ? t->localScale() : t->lossyScale();
  const Vector2 scale{scale3.x, scale3.y};
  const bool turned = !c.placed_ || !(rot == c.placedRotation_);
  const bool moved = turned || pos.x != c.placedPosition_.x || pos.y != c.placedPosition_.y;
  float angle = c.placedAngle_;
  if (moved) {
    if (turned) angle = rot.eulerAngles().z * kDeg2Rad;
    if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(angle)) {
      c.placed_ = false;
      Disable(c.body_);
      return;
    }
  }
  bool place = moved;
  if (!c.body_) {
    b2BodyDef def;
    def.type = b2_dynamicBody;  // contacts need one dynamic body; every collider has its own
    def.gravityScale = 0;
    def.position.Set(pos.x, pos.y);
    def.angle = angle;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.body_ = world_->CreateBody(&def);
    c.shapesBuilt_ = false;
    place = false;
    c.placedPosition_ = {pos.x, pos.y};
    c.placedRotation_ = rot;
    c.placedAngle_ = angle;
    c.placed_ = true;
    c.filteredTrigger_ = c.isTrigger;  // the filter reads it when the body's pairs are made
    Wake(c);
  }
  if (c.filteredTrigger_ != c.isTrigger) {
    // Pairs are made or dropped by the new flag at the next step.
    c.filteredTrigger_ = c.isTrigger;
    for (b2Fixture* f = c.body_->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    Wake(c);
  }
  const ShapeKey key = c.shapeKey();
  if (!c.shapesBuilt_ || !(key == c.builtKey_) || scale.x != c.builtScale_.x || scale.y != c.builtScale_.y) {
    // Shapes changed where they are need their boxes in the broad phase brought up to date.
    if (BuildShapes(c, scale)) place = true;
    c.builtKey_ = key;
    c.builtScale_ = scale;
    c.shapesBuilt_ = true;
    Wake(c);
  }
  if (place) {
    c.body_->SetTransform(b2Vec2(pos.x, pos.y), angle);
    c.placedPosition_ = {pos.x, pos.y};
    c.placedRotation_ = rot;
    c.placedAngle_ = angle;
    c.placed_ = true;
    Wake(c);
  }
  if (!c.body_->IsEnabled()) {
    c.body_->SetEnabled(true);
    Wake(c);
  }
}

void PhysicsWorld2D::Wake(Collider2D& c) {
  if (!c.body_) return;
  if (!c.body_->IsAwake()) c.body_->SetAwake(true);
  if (!c.awakeListed_) {
    c.awakeListed_ = true;
    awake_.push_back(&c);
  }
}

// After a step's pair tests every awake body's pairs hold for where it is, so it can sleep until it
// is next moved. The list keeps its memory.
void PhysicsWorld2D::Rest() {
  for (Collider2D* c : awake_) {
    c->awakeListed_ = false;
    if (resting_ && c->body_) c->body_->SetAwake(false);
  }
  awake_.clear();
}

void PhysicsWorld2D::setResting(bool on) {
  if (on == resting_) return;
  resting_ = on;
  for (Collider2D* c : colliders_) {
    if (!c->body_) continue;
    for (b2Fixture* f = c->body_->GetFixtureList(); f; f = f->GetNext()) f->Refilter();
    Wake(*c);
  }
}

int PhysicsWorld2D::contactCount() const { return world_->GetContactCount(); }

int PhysicsWorld2D::awakeBodyCount() const {
  int n = 0;
  for (const b2Body* b = world_->GetBodyList(); b; b = b->GetNext()) n += b->IsEnabled() && b->IsAwake();
  return n;
}

bool PhysicsWorld2D::BuildShapes(Collider2D& c, Vector2 scale) {
  ShapeBuilder& built = *shapes_;
  built.circles.clear();
  built.polygons.clear();
  c.MakeShapes(scale, built);

  // As many circles and polygons as before, the polygons with as many points: change the shapes
  // in place. The fixtures and their contacts stay, so a pair that goes on touching while a shape
  // grows or shrinks does not enter again.
  size_t circles = 0, polygons = 0;
  bool same = true;
  for (b2Fixture* f = c.body_->GetFixtureList(); f && same; f = f->GetNext()) {
    if (f->GetType() == b2Shape::e_circle) {
      same = circles++ < built.circles.size();
    } else {
      const auto* polygon = static_cast<const b2PolygonShape*>(f->GetShape());
      same = polygons < built.polygons.size() && polygon->m_count == built.polygons[polygons].m_count;
      ++polygons;
    }
  }
  if (same && circles == built.circles.size() && polygons == built.polygons.size()) {
    circles = polygons = 0;
    for (b2Fixture* f = c.body_->GetFixtureList(); f; f = f->GetNext()) {
      if (f->GetType() == b2Shape::e_circle) {
        *static_cast<b2CircleShape*>(f->GetShape()) = built.circles[circles++];
      } else {
        *static_cast<b2PolygonShape*>(f->GetShape()) = built.polygons[polygons++];
      }
    }
    return true;
  }

  for (b2Fixture* f = c.body_->GetFixtureList(); f;) {
    b2Fixture* next = f->GetNext();
    c.body_->DestroyFixture(f);
    f = next;
  }
  b2FixtureDef fd;
  fd.isSensor = true;
  fd.density = 0;  // the body's centre stays at its origin, so its transform is exactly the one set
  fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
  // Box2D puts each new fixture at the head of the list: make them last to first, so that the list
  // runs in the order the collider gave (the in-place path above walks it in that order).
  for (size_t i = built.polygons.size(); i-- > 0;) {
    fd.shape = &built.polygons[i];
    c.body_->CreateFixture(&fd);
  }
  for (size_t i = built.circles.size(); i-- > 0;) {
    fd.shape = &built.circles[i];
    c.body_->CreateFixture(&fd);
  }
  return false;
}

void PhysicsWorld2D::SyncAll() {
  for (Collider2D* c : colliders_) Sync(*c);
}

// Only the collision half of a Box2D step: new pairs from the broad phase, then the overlap test of
// every pair with an awake body, which reports contacts beginning and ending. The solver half (one
// island per awake body, integrating zero velocities) would leave every body where it is: all
// fixtures are sensors, velocities stay zero and the bodies' gravity scale is 0, so it is skipped.
// The world hands out its contact manager read-only; it is its own non-const member, so stepping it
// is well-defined. The bodies go to sleep before the enters are told, so that whatever a handler
// moves is awake for the next step.
void PhysicsWorld2D::Step(float dt) {
  if (dt > 0) Fall(dt);
  SyncAll();
  if (!(dt > 0)) return;  // paused game time: no step, no events
  auto& contacts = const_cast<b2ContactManager&>(world_->GetContactManager());
  contacts.FindNewContacts();
  contacts.Collide();
  Rest();
  Deliver();
}

// n fixed steps of h with semi-implicit Euler (velocity first, then position, as Box2D integrates),
// in closed form: v' = v + n a h, p' = p + n h v + a h^2 n (n + 1) / 2. A frame's due steps are
// counted with a little slack, so that frames adding up to a whole number of steps give all of them.
void PhysicsWorld2D::Fall(float dt) {
  const double h = Time::fixedDeltaTime();
  fallTime_ += dt;
  const double n = std::floor(fallTime_ / h + 1e-6);
  if (n < 1) return;
  fallTime_ = std::max(0.0, fallTime_ - n * h);
  for (Collider2D* c : colliders_) {
    if (!(c->gravityScale > 0) || !c->isActiveInPhysics()) continue;
    const double ax = double(gravity_.x) * c->gravityScale, ay = double(gravity_.y) * c->gravityScale;
    const double vx = c->velocity.x, vy = c->velocity.y;
    const double drop = h * h * n * (n + 1) / 2;
    Transform* t = c->transform();
    Vector3 p = t->position();
    p.x = static_cast<float>(p.x + n * h * vx + ax * drop);
    p.y = static_cast<float>(p.y + n * h * vy + ay * drop);
    c->velocity = {static_cast<float>(vx + n * ax * h), static_cast<float>(vy + n * ay * h)};
    t->setPosition(p);
  }
}

void PhysicsWorld2D::OnBegin(Collider2D* a, Collider2D* b) {
  if (!a || !b || a == b) return;
  if (a->creationIndex() > b->creationIndex()) std::swap(a, b);
  int& n = touching_[{a->creationIndex(), b->creationIndex()}];
  if (n++ == 0) entered_.push_back({a, b});
}

void PhysicsWorld2D::OnEnd(Collider2D* a, Collider2D* b) {
  if (!a || !b || a == b) return;
  if (a->creationIndex() > b->creationIndex()) std::swap(a, b);
  const std::pair<uint64_t, uint64_t> key{a->creationIndex(), b->creationIndex()};
  int* n = touching_.Find(key);
  if (n && --*n <= 0) touching_.Erase(key);
}

void PhysicsWorld2D::Deliver() {
  if (entered_.empty()) return;
  std::sort(entered_.begin(), entered_.end(), [](const auto& x, const auto& y) {
    return std::make_pair(x.first->creationIndex(), x.second->creationIndex()) <
           std::make_pair(y.first->creationIndex(), y.second->creationIndex());
  });
  // Both lists keep their memory: the one delivered now is the next step's list of enters.
  delivering_.swap(entered_);
  entered_.clear();
  for (size_t i = 0; i < delivering_.size(); ++i) {
    auto [a, b] = delivering_[i];
    if (!a || !b || !a->isActiveInPhysics() || !b->isActiveInPhysics()) continue;
    if (!a->isTrigger && !b->isTrigger) continue;
    ++triggerEnters_;
    Tell(a, b);
    if (delivering_[i].first && delivering_[i].second) Tell(b, a);
  }
  delivering_.clear();
}

Collider2D* PhysicsWorld2D::OverlapCircle(Vector2 point, float radius, uint32_t layerMask) {
  if (!Finite(point) || !(radius >= 0) || !std::isfinite(radius)) return nullptr;
  SyncAll();
  b2CircleShape circle;
  circle.m_p.Set(point.x, point.y);
  circle.m_radius = std::max(radius, 1e-6f);
  // Keeps the earliest made that overlaps; later made ones are not even tested.
  struct Query final : b2QueryCallback {
    const b2CircleShape* circle = nullptr;
    uint32_t mask = 0;
    Collider2D* first = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = ColliderOf(f);
      if (!c || (first && c->creationIndex() >= first->creationIndex())) return true;
      if (!LayerMask::Contains(mask, c->gameObject()->layer())) return true;
      if (b2TestOverlap(f->GetShape(), 0, circle, 0, f->GetBody()->GetTransform(), Identity())) first = c;
      return true;
    }
  } query;
  query.circle = &circle;
  query.mask = layerMask;
  b2AABB box;
  box.lowerBound.Set(point.x - circle.m_radius, point.y - circle.m_radius);
  box.upperBound.Set(point.x + circle.m_radius, point.y + circle.m_radius);
  world_->QueryAABB(&query, box);
  return query.first;
}

Collider2D* PhysicsWorld2D::OverlapPoint(Vector2 point, uint32_t layerMask) {
  if (!Finite(point)) return nullptr;
  SyncAll();
  struct Query final : b2QueryCallback {
    b2Vec2 point;
    uint32_t mask = 0;
    Collider2D* first = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = ColliderOf(f);
      if (!c || (first && c->creationIndex() >= first->creationIndex())) return true;
      if (!LayerMask::Contains(mask, c->gameObject()->layer())) return true;
      if (f->TestPoint(point)) first = c;
      return true;
    }
  } query;
  query.point.Set(point.x, point.y);
  query.mask = layerMask;
  b2AABB box;
  box.lowerBound.Set(point.x - 1e-4f, point.y - 1e-4f);
  box.upperBound.Set(point.x + 1e-4f, point.y + 1e-4f);
  world_->QueryAABB(&query, box);
  return query.first;
}

bool PhysicsWorld2D::ColliderOverlapsPoint(Collider2D& c, Vector2 point) {
  if (!Finite(point)) return false;
  Sync(c);
  if (!c.body_ || !c.body_->IsEnabled() || !LayerMask::Contains(Physics2D::kAllLayers, c.gameObject()->layer())) {
    return false;
  }
  for (b2Fixture* f = c.body_->GetFixtureList(); f; f = f->GetNext()) {
    if (f->TestPoint(b2Vec2(point.x, point.y))) return true;
  }
  return false;
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapCircleAll(Vector2 point, float radius, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  if (!Finite(point) || !(radius >= 0) || !std::isfinite(radius)) return out;
  SyncAll();
  b2CircleShape circle;
  circle.m_p.Set(point.x, point.y);
  circle.m_radius = std::max(radius, 1e-6f);
  struct Query final : b2QueryCallback {
    const b2CircleShape* circle = nullptr;
    uint32_t mask = 0;
    std::vector<Collider2D*>* out = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = ColliderOf(f);
      if (!c || !LayerMask::Contains(mask, c->gameObject()->layer())) return true;
      if (std::find(out->begin(), out->end(), c) != out->end()) return true;
      if (b2TestOverlap(f->GetShape(), 0, circle, 0, f->GetBody()->GetTransform(), Identity())) out->push_back(c);
      return true;
    }
  } query;
  query.circle = &circle;
  query.mask = layerMask;
  query.out = &out;
  b2AABB box;
  box.lowerBound.Set(point.x - circle.m_radius, point.y - circle.m_radius);
  box.upperBound.Set(point.x + circle.m_radius, point.y + circle.m_radius);
  world_->QueryAABB(&query, box);
  std::sort(out.begin(), out.end(), [](Collider2D* x, Collider2D* y) { return x->creationIndex() < y->creationIndex(); });
  return out;
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapPointAll(Vector2 point, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  if (!Finite(point)) return out;
  SyncAll();
  struct Query final : b2QueryCallback {
    b2Vec2 point;
    uint32_t mask = 0;
    std::vector<Collider2D*>* out = nullptr;
    bool ReportFixture(b2Fixture* f) override {
      Collider2D* c = ColliderOf(f);
      if (!c || !LayerMask::Contains(mask, c->gameObject()->layer())) return true;
      if (std::find(out->begin(), out->end(), c) != out->end()) return true;
      if (f->TestPoint(point)) out->push_back(c);
      return true;
    }
  } query;
  query.point.Set(point.x, point.y);
  query.mask = layerMask;
  query.out = &out;
  b2AABB box;
  box.lowerBound.Set(point.x - 1e-4f, point.y - 1e-4f);
  box.upperBound.Set(point.x + 1e-4f, point.y + 1e-4f);
  world_->QueryAABB(&query, box);
  std::sort(out.begin(), out.end(), [](Collider2D* x, Collider2D* y) { return x->creationIndex() < y->creationIndex(); });
  return out;
}

std::vector<RaycastHit2D> PhysicsWorld2D::RayIntersectionAll(Vector3 origin, Vector3 direction, float maxDistance,
                                                             uint32_t layerMask) {
  std::vector<RaycastHit2D> hits;
  Vector3 dir = direction.normalized();
  if (std::fabs(dir.z) < 1e-6f) return hits;  // parallel to every object's plane
  SyncAll();
  for (Collider2D* c : colliders_) {
    if (!c->body_ || !c->body_->IsEnabled() || !LayerMask::Contains(layerMask, c->gameObject()->layer())) continue;
    float z = c->transform()->position().z;
    float t = (z - origin.z) / dir.z;
    if (t < 0 || t > maxDistance) continue;
    Vector3 p = origin + dir * t;
    for (b2Fixture* f = c->body_->GetFixtureList(); f; f = f->GetNext()) {
      if (f->TestPoint(b2Vec2(p.x, p.y))) {
        hits.push_back({c, p, t});
        break;
      }
    }
  }
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit2D& a, const RaycastHit2D& b) {
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.collider->creationIndex() > b.collider->creationIndex();
  });
  return hits;
}

Bounds Collider2D::bounds() {
  auto& world = PhysicsWorld2D::Get();
  world.Sync(*this);
  float z = transform()->position().z;
  if (!body_ || !body_->IsEnabled() || !body_->GetFixtureList()) return {{transform()->position()}, {}};
  b2AABB box;
  body_->GetFixtureList()->GetShape()->ComputeAABB(&box, body_->GetTransform(), 0);
  for (b2Fixture* f = body_->GetFixtureList(); f; f = f->GetNext()) {
    b2AABB piece;
    f->GetShape()->ComputeAABB(&piece, body_->GetTransform(), 0);
    box.Combine(piece);
  }
  Vector3 lo{box.lowerBound.x, box.lowerBound.y, z}, hi{box.upperBound.x, box.upperBound.y, z};
  return {(lo + hi) * 0.5f, hi - lo};
}

}  // namespace engine
