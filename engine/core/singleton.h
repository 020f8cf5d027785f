#pragma once
// Single-instance components reached through a static `instance()`.
#include "engine/core/object.h"

namespace kx {

enum class SingletonPolicy {
  KeepFirst,   ///< the first live copy wins; a later copy destroys its whole object when it wakes
  TakeNewest,  ///< every copy takes the instance when it wakes
};

/// Derive as `class AudioManager : public Singleton<AudioManager, SingletonPolicy::KeepFirst>`.
/// The instance is taken when the component wakes (before its Awake) and reads empty as soon as
/// it is destroyed (for instance with its scene).
template <class T, SingletonPolicy P>
class Singleton : public Component {
 public:
  static T* instance() { return instance_.Get(); }

 protected:
  bool BeforeAwake() override {
    T* self = static_cast<T*>(this);
    if constexpr (P == SingletonPolicy::KeepFirst) {
      T* current = instance_.Get();
      if (current && current != self) {
        kx::Destroy(gameObject());
        return false;
      }
    }
    instance_ = self;
    return true;
  }
  void AfterDestroy() override {
    if (instance_.Refers(static_cast<T*>(this))) instance_.reset();
  }

 private:
  static inline Handle<T> instance_;
};

}  // namespace kx
