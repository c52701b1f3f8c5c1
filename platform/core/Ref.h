#pragma once
// Weak handles for things that can die: objects and components. A handle tells "destroyed" as
// soon as its target has been removed (at the end of the frame in which it was destroyed, or when
// its scene was unloaded), so code that keeps a reference across frames keeps a Weak<T>, never a
// raw pointer. The liveness token is shared; the target itself is owned by its parent or scene.
#include <cassert>
#include <memory>

namespace Platform {

struct Liveness {
  bool alive = true;
};
using LivenessToken = std::shared_ptr<Liveness>;

// Base of everything a Weak<T> can point at.
class Lifetime {
 public:
  Lifetime() : life_(std::make_shared<Liveness>()) {}
  Lifetime(const Lifetime&) = delete;
  Lifetime& operator=(const Lifetime&) = delete;
  virtual ~Lifetime() { life_->alive = false; }

  const LivenessToken& LifeToken() const { return life_; }
  bool IsAlive() const { return life_->alive; }

 protected:
  void MarkDead() { life_->alive = false; }

 private:
  LivenessToken life_;
};

template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(std::nullptr_t) {}
  Weak(T* target) : ptr_(target) {
    if (target) token_ = target->LifeToken();
  }
  template <class U>
  Weak(const Weak<U>& other) : ptr_(other.GetUnchecked()), token_(other.Token()) {}

  // The target, or nullptr when it is gone (or the handle is empty).
  T* Get() const { return token_ && token_->alive ? ptr_ : nullptr; }
  T* operator->() const {
    T* p = Get();
    assert(p && "dereferencing a destroyed or empty handle");
    return p;
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return Get() != nullptr; }
  // True when the handle once pointed at something that has since been destroyed.
  bool IsDestroyed() const { return token_ && !token_->alive; }
  bool IsEmpty() const { return !token_; }
  void Reset() {
    ptr_ = nullptr;
    token_.reset();
  }

  template <class U>
  Weak<U> Cast() const {
    if (T* p = Get()) {
      if (U* u = dynamic_cast<U*>(p)) return Weak<U>(u);
    }
    return Weak<U>();
  }

  bool operator==(const Weak& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }

  T* GetUnchecked() const { return ptr_; }
  const LivenessToken& Token() const { return token_; }

 private:
  T* ptr_ = nullptr;
  LivenessToken token_;
};

}  // namespace Platform
