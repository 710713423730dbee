/*
 * Creates, finds and names game objects, and carries changes of their active state down the tree.
 * The engine owns the objects and each object owns its components; Attach, RefreshActive and
 * Destroy hand over to Engine::Current(), which calls the behaviours' callbacks. An object counts
 * as active only if it and all its ancestors are switched on, and activeInHierarchy_ caches that
 * result, so RefreshActive must follow each change of parent or own flag.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

GameObject::GameObject(std::string name, int sceneId) : name_(std::move(name)), sceneId_(sceneId), transform_(*this) {}

GameObject::~GameObject() {
  // Children are destroyed with their parent in the same cleanup, so only the link upward is cut.
  transform_.DetachFromParent();
  for (Transform* c : transform_.children_) c->parent_ = nullptr;
  // Done in the body, while the transform and name still exist for the components' destructors.
  components_.clear();
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
  return Engine::Current().NewObject(std::move(name), parent);
}

// An object asked to be destroyed is still found until the end of the frame.
static bool Usable(const GameObject& o) { return o.activeInHierarchy(); }

// A name without a slash matches at any depth. "/Canvas/Menu/Title" loses its leading slash, then
// splits into the root "Canvas" and the rest "Menu/Title".
GameObject* GameObject::Find(std::string_view path) {
  auto& e = Engine::Current();
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  if (slash == std::string_view::npos) {
    for (auto& o : e.objects()) {
      if (Usable(*o) && o->name() == path) return o.get();
    }
    return nullptr;
  }
  std::string_view rootName = path.substr(0, slash);
  std::string_view rest = path.substr(slash + 1);
  for (auto& o : e.objects()) {
    if (o->transform()->parent() || !Usable(*o) || o->name() != rootName) continue;
    // A root of the right name that lacks the rest of the path does not end the search; a later
    // root may share its name.
    if (Transform* t = o->transform()->Find(rest); t && Usable(*t->gameObject())) return t->gameObject();
  }
  return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
  for (auto& o : Engine::Current().objects()) {
    if (Usable(*o) && o->tag() == tag) return o.get();
  }
  return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
  std::vector<GameObject*> out;
  for (auto& o : Engine::Current().objects()) {
    if (Usable(*o) && o->tag() == tag) out.push_back(o.get());
  }
  return out;
}

std::string GameObject::path() const {
  std::string p = name_;
  for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject()->name() + "/" + p;
  return p;
}

void GameObject::Attach(std::unique_ptr<Component> c) {
  // Set before the engine is told, because OnComponentAttached may run Awake at once, and Awake
  // needs its object.
  c->gameObject_ = this;
  transform_.MarkStructureChanged();
  Component& ref = *c;
  components_.push_back(std::move(c));
  Engine::Current().OnComponentAttached(ref);
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  RefreshActive(was);
}

void GameObject::OnHierarchyChanged(bool wasActiveInHierarchy) { RefreshActive(wasActiveInHierarchy); }

void GameObject::RefreshActive(bool wasActive) {
  const Transform* p = transform_.parent();
  activeInHierarchy_ = activeSelf_ && (!p || p->gameObject()->activeInHierarchy());
  // Children depend on this object only through this flag, so an unchanged result ends the walk: a
  // child switched off itself stays inactive when its parent is activated, and its subtree is
  // skipped.
  if (activeInHierarchy_ == wasActive) return;
  transform_.MarkStructureChanged();
  auto& e = Engine::Current();
  // Indexed, because the callbacks may attach components and grow the list.
  for (size_t i = 0; i < components_.size(); ++i) {
    auto* b = dynamic_cast<Behaviour*>(components_[i].get());
    if (!b) continue;
    if (activeInHierarchy_) {
      e.Activate(*b);
    } else {
      e.Deactivate(*b);
      // Needed besides Deactivate, which does nothing for a disabled behaviour that may still have
      // routines.
      b->StopAllRoutines();
    }
  }
  for (size_t i = 0; i < transform_.children_.size(); ++i) {
    GameObject* child = transform_.children_[i]->gameObject();
    bool childWas = child->activeInHierarchy_;
    child->RefreshActive(childWas);
  }
}

void Destroy(GameObject* obj, float delay) {
  if (obj) Engine::Current().RequestDestroy(*obj, delay);
}

void Destroy(Component* component) {
  if (!component) return;
  if (Transform* t = component->transform()) t->MarkStructureChanged();
  Engine::Current().RequestDestroy(*component);
}

void DontDestroyOnLoad(GameObject* obj) {
  if (obj) Engine::Current().KeepAcrossScenes(*obj);
}

}  // namespace engine
