/*
 * Converts points between world, screen and viewport space for an orthographic camera, and keeps
 * the screen size those conversions share. Every conversion starts from ViewCenter, which adds the
 * current shake offset to the transform's position. AddShakeImpulse starts a shake and LateUpdate
 * fades it, so a point converted before LateUpdate still uses the previous offset.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/screen.h"

namespace kx {

namespace {
int g_screen_w = 1280;
int g_screen_h = 720;
}  // namespace

int ScreenWidth() { return g_screen_w; }
int ScreenHeight() { return g_screen_h; }
void SetScreenSize(int width, int height) {
  g_screen_w = std::max(0, width);
  g_screen_h = std::max(0, height);
}

Camera* Camera::Main(Engine& engine) {
  for (Camera* c : engine.FindObjectsOfType<Camera>())
    if (c->isMain && c->isActiveAndEnabled()) return c;
  return nullptr;
}

float Camera::PixelsPerUnit() const {
  // A zero, negative or NaN size becomes tiny instead, so the division stays defined. With size 5
  // and height 720 the scale is 720 / 10 = 72.
  const float size = orthographicSize > 0.f ? orthographicSize : 1e-6f;
  return static_cast<float>(ScreenHeight()) / (2.f * size);
}

Vec2 Camera::ViewCenter() const { return transform().position().xy() + shake_offset_; }

Vec3 Camera::WorldToScreenPoint(Vec3 world) const {
  const Vec2 c = ViewCenter();
  const float k = PixelsPerUnit();
  return {(world.x - c.x) * k + static_cast<float>(ScreenWidth()) * 0.5f,
          (world.y - c.y) * k + static_cast<float>(ScreenHeight()) * 0.5f, world.z};
}

Vec3 Camera::ScreenToWorldPoint(Vec3 screen) const {
  const Vec2 c = ViewCenter();
  const float k = PixelsPerUnit();
  return {(screen.x - static_cast<float>(ScreenWidth()) * 0.5f) / k + c.x,
          (screen.y - static_cast<float>(ScreenHeight()) * 0.5f) / k + c.y, screen.z};
}

Vec3 Camera::WorldToViewportPoint(Vec3 world) const {
  const Vec3 s = WorldToScreenPoint(world);
  const float w = static_cast<float>(std::max(1, ScreenWidth())), h = static_cast<float>(std::max(1, ScreenHeight()));
  return {s.x / w, s.y / h, s.z};
}

void Camera::AddShakeImpulse(float amplitude, float duration) {
  if (!(duration > 0.f) || !(amplitude > 0.f)) return;
  // The running shake counts at its faded strength: amplitude 1 halfway through is 0.5, so an
  // impulse of 0.4 is dropped and 0.6 replaces it.
  const float running = shake_duration_ > 0.f ? shake_amplitude_ * shake_left_ / shake_duration_ : 0.f;
  if (amplitude < running) return;
  shake_amplitude_ = amplitude;
  shake_duration_ = duration;
  shake_left_ = duration;
}

void Camera::LateUpdate() {
  if (shake_left_ <= 0.f) {
    shake_offset_ = {};
    return;
  }
  const float dt = engine().time().deltaTime;
  // Stopping at exactly zero makes the last strength zero, which returns the view to the
  // transform's position.
  shake_left_ = std::max(0.f, shake_left_ - dt);
  shake_phase_ += dt;
  // Two incommensurate frequencies give an irregular but repeatable wobble.
  const float strength = shake_amplitude_ * shake_left_ / shake_duration_;
  constexpr float kTwoPi = 6.2831853f;
  shake_offset_ = {strength * std::sin(shake_phase_ * kTwoPi * 13.f), strength * std::sin(shake_phase_ * kTwoPi * 17.f + 1.3f)};
  if (shake_left_ <= 0.f) shake_duration_ = 0.f;
}

}  // namespace kx
