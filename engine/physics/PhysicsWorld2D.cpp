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
bool UsablePiece(const std::vector<Vector2>& piece) {
  if (piece.size() < 3 || piece.size() > b2_maxPolygonVertices) return false;
  float area = 0;
  for (size_t i = 0, j = piece.size() - 1; i < piece.size(); j = i++) {
    area += piece[j].x * piece[i].y - piece[i].x * piece[j].y;
    if ((piece[i] - piece[j]).magnitude() < 2 * b2_linearSlop) return false;
  }
  return std::fabs(area) / 2 > b2_linearSlop * b2_linearSlop;
}

}  // namespace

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

PhysicsWorld2D::PhysicsWorld2D()
    : world_(std::make_unique<b2World>(b2Vec2(0, 0))), listener_(std::make_unique<Listener>(*this)) {
  world_->SetContactListener(listener_.get());
  world_->SetAllowSleeping(false);
  hook_ = Engine::Current().AddHook(Phase::Physics, [this] { Step(Time::deltaTime()); });
}

PhysicsWorld2D::~PhysicsWorld2D() {
  if (Engine* e = Engine::TryCurrent()) e->RemoveHook(hook_);
  world_->SetContactListener(nullptr);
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
  std::erase_if(entered_, [collider](const auto& p) { return p.first == collider || p.second == collider; });
}

void PhysicsWorld2D::Sync(Collider2D& c) {
  if (!c.isActiveInPhysics()) {
    if (c.body_ && c.body_->IsEnabled()) c.body_->SetEnabled(false);
    return;
  }
  const Transform* t = c.transform();
  Vector3 pos = t->position();
  Vector3 scale3 = t->lossyScale();
  Vector2 scale{scale3.x, scale3.y};
  float angle = t->eulerAngles().z * kDeg2Rad;
  if (!std::isfinite(pos.x) || !std::isfinite(pos.y) || !std::isfinite(angle)) {
    if (c.body_ && c.body_->IsEnabled()) c.body_->SetEnabled(false);
    return;
  }

  // Queries sync every collider: build the key in a kept buffer rather than a new one each time.
  std::vector<float>& key = keyScratch_;
  key.clear();
  c.ShapeKey(key);
  key.push_back(scale.x);
  key.push_back(scale.y);
  if (!c.body_) {
    b2BodyDef def;
    def.type = b2_dynamicBody;  // contacts need one dynamic body; every collider has its own
    def.allowSleep = false;     // a body moved only by SetTransform would fall asleep and miss contacts
    def.gravityScale = 0;
    def.position.Set(pos.x, pos.y);
    def.angle = angle;
    def.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    c.body_ = world_->CreateBody(&def);
    c.builtKey_.clear();
  }
  if (key != c.builtKey_) {
    for (b2Fixture* f = c.body_->GetFixtureList(); f;) {
      b2Fixture* next = f->GetNext();
      c.body_->DestroyFixture(f);
      f = next;
    }
    std::vector<std::vector<Vector2>> polygons;
    std::vector<Vector3> circles;
    c.MakeShapes(scale, polygons, circles);
    b2FixtureDef fd;
    fd.isSensor = true;
    fd.density = 1;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&c);
    for (const Vector3& circle : circles) {
      if (!(circle.z > 0) || !std::isfinite(circle.z)) continue;
      b2CircleShape shape;
      shape.m_p.Set(circle.x, circle.y);
      shape.m_radius = circle.z;
      fd.shape = &shape;
      c.body_->CreateFixture(&fd);
    }
    for (const auto& piece : polygons) {
      if (!UsablePiece(piece)) continue;
      b2Vec2 pts[b2_maxPolygonVertices];
      for (size_t i = 0; i < piece.size(); ++i) pts[i].Set(piece[i].x, piece[i].y);
      b2PolygonShape shape;
      shape.Set(pts, static_cast<int32>(piece.size()));
      fd.shape = &shape;
      c.body_->CreateFixture(&fd);
    }
    c.builtKey_ = key;
  }
  const b2Transform& xf = c.body_->GetTransform();
  if (xf.p.x != pos.x || xf.p.y != pos.y || c.body_->GetAngle() != angle) {
    c.body_->SetTransform(b2Vec2(pos.x, pos.y), angle);
  }
  c.body_->SetLinearVelocity(b2Vec2(0, 0));
  c.body_->SetAngularVelocity(0);
  if (!c.body_->IsEnabled()) c.body_->SetEnabled(true);
}

void PhysicsWorld2D::SyncAll() {
  for (Collider2D* c : colliders_) Sync(*c);
}

void PhysicsWorld2D::Step(float dt) {
  SyncAll();
  if (!(dt > 0)) return;  // paused game time: no step, no events
  world_->Step(dt, 1, 1);
  Deliver();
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
  auto it = touching_.find({a->creationIndex(), b->creationIndex()});
  if (it == touching_.end()) return;
  if (--it->second <= 0) touching_.erase(it);
}

void PhysicsWorld2D::Deliver() {
  if (entered_.empty()) return;
  std::vector<std::pair<Ref<Collider2D>, Ref<Collider2D>>> pairs;
  std::sort(entered_.begin(), entered_.end(), [](const auto& x, const auto& y) {
    return std::make_pair(x.first->creationIndex(), x.second->creationIndex()) <
           std::make_pair(y.first->creationIndex(), y.second->creationIndex());
  });
  for (auto& [a, b] : entered_) pairs.push_back({Ref<Collider2D>(a), Ref<Collider2D>(b)});
  entered_.clear();
  auto tell = [](Collider2D* self, Collider2D* other) {
    // Handlers may destroy or disable either side: check before each call.
    for (Behaviour* bh : self->gameObject()->GetComponents<Behaviour>()) {
      if (!self->isActiveInPhysics() || !other->isActiveInPhysics()) return;
      if (bh->destroyPending()) continue;
      try {
        bh->OnTriggerEnter2D(other);
      } catch (const std::exception& e) {
        Debug::LogError(std::string("OnTriggerEnter2D of ") + self->gameObject()->name() + " failed: " + e.what());
      }
    }
  };
  for (auto& [ra, rb] : pairs) {
    Collider2D* a = ra.get();
    Collider2D* b = rb.get();
    if (!a || !b || !a->isActiveInPhysics() || !b->isActiveInPhysics()) continue;
    if (!a->isTrigger && !b->isTrigger) continue;
    ++triggerEnters_;
    tell(a, b);
    if (ra.get() && rb.get()) tell(b, a);
  }
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapCircleAll(Vector2 point, float radius, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !(radius >= 0) || !std::isfinite(radius)) return out;
  SyncAll();
  b2CircleShape circle;
  circle.m_p.Set(point.x, point.y);
  circle.m_radius = std::max(radius, 1e-6f);
  struct Query : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  } query;
  b2AABB box;
  box.lowerBound.Set(point.x - circle.m_radius, point.y - circle.m_radius);
  box.upperBound.Set(point.x + circle.m_radius, point.y + circle.m_radius);
  world_->QueryAABB(&query, box);
  for (b2Fixture* f : query.found) {
    Collider2D* c = ColliderOf(f);
    if (!c || !LayerMask::Contains(layerMask, c->gameObject()->layer())) continue;
    if (std::find(out.begin(), out.end(), c) != out.end()) continue;
    if (b2TestOverlap(f->GetShape(), 0, &circle, 0, f->GetBody()->GetTransform(), Identity())) out.push_back(c);
  }
  std::sort(out.begin(), out.end(), [](Collider2D* x, Collider2D* y) { return x->creationIndex() < y->creationIndex(); });
  return out;
}

std::vector<Collider2D*> PhysicsWorld2D::OverlapPointAll(Vector2 point, uint32_t layerMask) {
  std::vector<Collider2D*> out;
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) return out;
  SyncAll();
  struct Query : b2QueryCallback {
    std::vector<b2Fixture*> found;
    bool ReportFixture(b2Fixture* f) override {
      found.push_back(f);
      return true;
    }
  } query;
  b2AABB box;
  box.lowerBound.Set(point.x - 1e-4f, point.y - 1e-4f);
  box.upperBound.Set(point.x + 1e-4f, point.y + 1e-4f);
  world_->QueryAABB(&query, box);
  for (b2Fixture* f : query.found) {
    Collider2D* c = ColliderOf(f);
    if (!c || !LayerMask::Contains(layerMask, c->gameObject()->layer())) continue;
    if (std::find(out.begin(), out.end(), c) != out.end()) continue;
    if (f->TestPoint(b2Vec2(point.x, point.y))) out.push_back(c);
  }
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
