#pragma once
// The orthographic camera: which part of the world the frame shows, and a shake impulse.
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/render/color.h"

namespace kx {

class Engine;

class Camera : public Component {
 public:
  float orthographicSize = 5.f;               ///< half the view height, world units (> 0)
  Color backgroundColor{0.f, 0.f, 0.f, 1.f};  ///< the frame is cleared to it
  bool isMain = true;                         ///< candidate for Camera::Main

  /// The first enabled main camera on an active object, in creation order; null when none.
  static Camera* Main(Engine& engine);

  /// World point -> screen pixels (origin bottom-left, y up); z is kept.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  /// Screen pixels -> world point on the camera's plane (z taken from `screen`).
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  /// World point -> viewport (0..1 across the view, origin bottom-left).
  Vec3 WorldToViewportPoint(Vec3 world) const;
  /// Screen pixels per world unit at the current screen size.
  float PixelsPerUnit() const;
  /// Centre of the view in world units: the object's position plus the shake offset.
  Vec2 ViewCenter() const;

  /// Starts a shake of `amplitude` world units that fades out linearly over `duration`
  /// seconds of game time; a stronger impulse replaces a weaker running one.
  void AddShakeImpulse(float amplitude, float duration);
  /// Current shake offset, world units (zero when still).
  Vec2 ShakeOffset() const { return shake_offset_; }

 protected:
  void LateUpdate() override;

 private:
  float shake_amplitude_ = 0.f;
  float shake_duration_ = 0.f;
  float shake_left_ = 0.f;
  float shake_phase_ = 0.f;
  Vec2 shake_offset_{};
};

}  // namespace kx
