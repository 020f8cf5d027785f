/*
 * Turns flat objects about three axes: z is a real rotation, while x and y are imitated by scaling
 * with the cosine of the angle. Rotator takes its directions from flags and Rotater from a vector,
 * both scaled by frame time.
 */
#include "game/shell/rotators.h"

#include <cmath>
#include <numbers>

#include "engine/core/engine.h"

namespace kx {

namespace {
float Cos(float degrees) { return std::cos(degrees * std::numbers::pi_v<float> / 180.f); }
float Wrap(float degrees) { return std::fmod(degrees, 360.f); }
}  // namespace

void AxisSpin::Turn(Transform& tr, float dx, float dy, float dz) {
  tr.localRotation = Wrap(tr.localRotation + dz);
  if (dx == 0 && dy == 0) return;
  // Captured once before the first squeeze, because later scales already contain a cosine.
  if (!captured) {
    baseScale = tr.localScale;
    captured = true;
  }
  x = Wrap(x + dx);
  y = Wrap(y + dy);
  // At y = 60 the width is half the base; past 90 it turns negative and mirrors the image.
  tr.localScale.x = baseScale.x * Cos(y);
  tr.localScale.y = baseScale.y * Cos(x);
}

void Rotator::Update() {
  const float step = speed * engine().time().deltaTime;
  // Flags add up: forward and reverse on one axis cancel.
  auto amount = [step](bool forward, bool reverse) {
    return step * (static_cast<float>(forward) - static_cast<float>(reverse));
  };
  spin_.Turn(transform(), amount(ForwardX, ReverseX), amount(ForwardY, ReverseY), amount(ForwardZ, ReverseZ));
}

void Rotater::Update() {
  if (!t) return;
  const float k = speed * engine().time().deltaTime;
  spin_.Turn(*t, angle.x * k, angle.y * k, angle.z * k);
}

}  // namespace kx
