#pragma once
// Objects that go away by themselves: destroyed, or hidden, some seconds after they appear.
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace kx {

/// Destroys its object `waitTime` seconds of game time after it starts.
class DestroyAfterSeconds : public Component {
 public:
  float waitTime = 3;  ///< seconds

 protected:
  void Start() override;

 private:
  Routine DestroyLater(float seconds);
};

/// Hides its object `waitTime` seconds after it wakes and after every time it is shown again.
class DisableAfterSeconds : public Component {
 public:
  float waitTime = 3;  ///< seconds
  float timer = 0;     ///< seconds left

 protected:
  void Awake() override { timer = waitTime; }
  void OnEnable() override { timer = waitTime; }
  void Update() override;
};

}  // namespace kx
