#pragma once
// Single-instance components reached through a static `instance()`.
#include "engine/core/object.h"

namespace kx {

enum class SingletonPolicy {
  KeepFirst,   ///< the first live copy wins; a later copy destroys its whole object when it wakes
  TakeNewest,  ///< every copy takes the instance when it wakes
};

/// The static instance slot of a single-instance component, for classes that cannot derive from
/// Singleton (they already derive from another component). Call Claim from BeforeAwake and
/// Release from AfterDestroy.
template <class T>
class SingletonSlot {
 public:
  T* get() const { return instance_.Get(); }
  /// Takes the slot for `self` under `policy`. False when a KeepFirst copy already holds it:
  /// `self`'s object is then destroyed.
  bool Claim(T* self, SingletonPolicy policy) {
    if (policy == SingletonPolicy::KeepFirst) {
      T* current = instance_.Get();
      if (current && current != self) {
        kx::Destroy(self->gameObject());
        return false;
      }
    }
    instance_ = self;
    return true;
  }
  /// Clears the slot when `self` holds it.
  void Release(const T* self) {
    if (instance_.Refers(self)) instance_.reset();
  }

 private:
  Handle<T> instance_;
};

/// Derive as `class AudioManager : public Singleton<AudioManager, SingletonPolicy::KeepFirst>`.
/// The instance is taken when the component wakes (before its Awake) and reads empty as soon as
/// it is destroyed (for instance with its scene).
template <class T, SingletonPolicy P>
class Singleton : public Component {
 public:
  static T* instance() { return slot_.get(); }

 protected:
  bool BeforeAwake() override { return slot_.Claim(static_cast<T*>(this), P); }
  void AfterDestroy() override { slot_.Release(static_cast<T*>(this)); }

 private:
  static inline SingletonSlot<T> slot_;
};

}  // namespace kx
