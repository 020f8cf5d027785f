/*
 * Animates an object's localScale: TweenScale finds or adds the ScaleTween component, Begin
 * records the start and target, and Update advances by engine ticks until the target is written
 * exactly.
 */
#include "engine/ui/tween.h"

#include "engine/core/engine.h"

namespace kx::ui {

namespace {
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
}  // namespace

void ScaleTween::Begin(Vec3 to, float duration, Ease ease, std::function<void()> onComplete) {
  from_ = transform().localScale;
  to_ = to;
  duration_ = duration > 0 ? SecondsToTicks(duration) : 0;
  elapsed_ = 0;
  ease_ = ease;
  onComplete_ = std::move(onComplete);
  running_ = true;
  if (duration_ <= 0) Update();
}

void ScaleTween::Update() {
  if (!running_) return;
  if (duration_ > 0) elapsed_ += engine().time().deltaTicks;
  const float t = duration_ > 0 ? static_cast<float>(static_cast<double>(elapsed_) / static_cast<double>(duration_)) : 1.f;
  if (t < 1) {
    transform().localScale = Lerp(from_, to_, Evaluate(ease_, t));
    return;
  }
  transform().localScale = to_;
  running_ = false;
  // The callback is moved out, and running_ cleared, before the call, so a callback that starts
  // another tween on this object does not have its new state wiped when it returns.
  auto done = std::move(onComplete_);
  onComplete_ = {};
  if (done) done();
}

ScaleTween* TweenScale(GameObject* object, Vec3 to, float duration, Ease ease, std::function<void()> onComplete) {
  if (!object || object->destroyed()) return nullptr;
  ScaleTween* tween = object->GetComponent<ScaleTween>();
  if (!tween) tween = object->AddComponent<ScaleTween>();
  tween->Begin(to, duration, ease, std::move(onComplete));
  return tween;
}

}  // namespace kx::ui
