// Base of every scene object and component, and Ref<T>: a checked weak handle that turns null once
// the object it points to is destroyed.
#pragma once

#include <memory>

namespace engine {

namespace detail {
struct Life {
  bool alive = true;
};
}  // namespace detail

class Object {
 public:
  Object() : life_(std::make_shared<detail::Life>()) {}
  virtual ~Object() { life_->alive = false; }
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // False once the object has been destroyed (at the end of the frame a Destroy was asked in).
  bool alive() const { return life_->alive; }
  // True from the moment Destroy is asked until the object is gone.
  bool destroyPending() const { return destroyPending_; }

 protected:
  void MarkDestroyPending() { destroyPending_ = true; }

 private:
  template <class T>
  friend class Ref;
  friend class Engine;
  std::shared_ptr<detail::Life> life_;
  bool destroyPending_ = false;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(T* p) : ptr_(p) {   // NOLINT: a raw pointer becomes a checked link
    if (p) life_ = static_cast<const Object*>(p)->life_;
  }
  template <class U>
  Ref(const Ref<U>& o) : Ref(o.get()) {}  // NOLINT

  T* get() const { return life_ && life_->alive ? ptr_ : nullptr; }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }
  void reset() { life_.reset(); ptr_ = nullptr; }

 private:
  std::shared_ptr<detail::Life> life_;
  T* ptr_ = nullptr;
};

}  // namespace engine
