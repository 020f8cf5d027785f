#pragma once
// Decorative spinning: `Rotator` turns its object about its own axes at a set speed,
// `Rotater` turns its own interface node by an angle per axis. The game is drawn flat, so a
// turn about z is the object's rotation and a turn about x or y shows as the object's height
// or width foreshortened by the cosine of that angle (the picture turning edge-on).
#include "engine/core/object.h"

namespace kx {

/// Angles about the three axes of one object, applied to its transform.
struct AxisSpin {
  float x = 0, y = 0;  ///< degrees turned about x and y so far
  Vec3 baseScale{1, 1, 1};
  bool captured = false;
  /// Turns by (dx, dy, dz) degrees.
  void Turn(Transform& t, float dx, float dy, float dz);
};

class Rotator : public Component {
 public:
  float speed = 0;  ///< degrees per second
  bool ForwardX = false, ForwardY = false, ForwardZ = false;
  bool ReverseX = false, ReverseY = false, ReverseZ = false;

 protected:
  void Update() override;

 private:
  AxisSpin spin_;
};

class Rotater : public Component {
 public:
  Transform* t = nullptr;  ///< its own transform, taken when it wakes
  Vec3 angle{};            ///< degrees per axis, times speed, per second
  float speed = 5;

 protected:
  void Awake() override { t = &transform(); }
  void Update() override;

 private:
  AxisSpin spin_;
};

}  // namespace kx
