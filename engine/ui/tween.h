#pragma once
// Scale tweens of interface panels (windows pop in and out in 0.1 s, ease-in-out-quart).
#include <cstdint>
#include <functional>

#include "engine/core/object.h"
#include "engine/ui/easing.h"

namespace kx::ui {

/// Moves its object's scale from where it was to `to` over `duration` seconds of game time.
/// Runs while the object is active; a new tween on the same object replaces the old one
/// (whose completion is then never called).
class ScaleTween : public Component {
 public:
  void Begin(Vec3 to, float duration, Ease ease, std::function<void()> onComplete);
  bool running() const { return running_; }

 protected:
  void Update() override;

 private:
  Vec3 from_, to_;
  std::int64_t duration_ = 0, elapsed_ = 0;  // game-time ticks, so 0.1 s is exact
  Ease ease_ = Ease::InOutQuart;
  std::function<void()> onComplete_;
  bool running_ = false;
};

inline constexpr float kPanelTweenSeconds = 0.1f;

/// Tweens `object`'s scale to `to`; `onComplete` runs once in the frame it arrives. A
/// duration of 0 or less arrives at once (inside this call).
ScaleTween* TweenScale(GameObject* object, Vec3 to, float duration = kPanelTweenSeconds, Ease ease = Ease::InOutQuart,
                       std::function<void()> onComplete = {});

}  // namespace kx::ui
