/*
 * Moves the main camera by way of virtual ones. Once a frame UpdateRigs lets the active rigs
 * approach their targets, picks the live one by priority, and copies its position, held within its
 * confines, and its size to the real camera. The camera's own z is kept.
 */
#include "engine/render/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"

namespace kx {

namespace {
std::uint64_t g_enable_counter = 0;
}

void VirtualCamera::OnEnable() {
  enabled_at_ = ++g_enable_counter;
  Renderer2D::Of(engine());  // its frame hooks move the rigs
}

void VirtualCamera::SetFollow(GameObject* target) {
  follow = target;
  // A zero time step skips the damping and jumps straight to the new target.
  Track(0.f);
}

void VirtualCamera::Track(float dt) {
  GameObject* target = follow.Get();
  if (!target) return;
  const Vec2 goal = target->transform().position().xy() + followOffset;
  Vec3 p = transform().position();
  Vec2 now = p.xy();
  if (damping > 0.f && dt > 0.f) {
    // Exponential approach: about 95% of the gap closed after `damping` seconds.
    const float keep = std::exp(-3.f * dt / damping);
    // Scaling the gap by an exponential makes the motion independent of frame rate: two half steps
    // leave the same gap as one whole step.
    now = goal + (now - goal) * keep;
  } else {
    now = goal;
  }
  transform().SetPosition({now.x, now.y, p.z});
}

Vec2 VirtualCamera::Confined(Vec2 at, float halfWidth, float halfHeight) const {
  if (!confine) return at;
  auto axis = [](float v, float half, float lo, float hi) {
    // An area smaller than the view is centred, which also keeps clamp from getting crossed
    // limits. With limits 0 and 10 and half 3, v = 1 becomes 3.
    if (hi - lo <= 2.f * half) return (lo + hi) * 0.5f;
    return std::clamp(v, lo + half, hi - half);
  };
  return {axis(at.x, halfWidth, confineMin.x, confineMax.x), axis(at.y, halfHeight, confineMin.y, confineMax.y)};
}

VirtualCamera* VirtualCamera::Live(Engine& engine) {
  VirtualCamera* best = nullptr;
  for (VirtualCamera* v : engine.FindObjectsOfType<VirtualCamera>()) {
    if (!v->isActiveAndEnabled()) continue;
    // Equal priorities go to the rig enabled last.
    if (!best || v->priority > best->priority || (v->priority == best->priority && v->enabled_at_ > best->enabled_at_))
      best = v;
  }
  return best;
}

void VirtualCamera::UpdateRigs(Engine& engine) {
  const float dt = engine.time().deltaTime;
  // Rigs that are not live move too, so a switch finds them already near their targets.
  for (VirtualCamera* v : engine.FindObjectsOfType<VirtualCamera>())
    if (v->isActiveAndEnabled()) v->Track(dt);
  Camera* camera = Camera::Main(engine);
  VirtualCamera* live = Live(engine);
  if (!camera || !live) return;
  const Vec3 at = live->transform().position();
  const Vec3 cam = camera->transform().position();
  const float half_h = live->orthographicSize;
  // Size 5 on a 1280 by 720 screen gives a half width of about 8.9; a screen without height counts
  // as square.
  const float half_w = ScreenHeight() > 0 ? half_h * static_cast<float>(ScreenWidth()) / static_cast<float>(ScreenHeight())
                                          : half_h;
  // Only the camera is confined; the rig keeps its free position, from which damping continues.
  const Vec2 view = live->Confined(at.xy(), half_w, half_h);
  camera->transform().SetPosition({view.x, view.y, cam.z});
  camera->orthographicSize = live->orthographicSize;
}

}  // namespace kx
