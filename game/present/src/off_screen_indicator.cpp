/*
 * Marks where a player is when the view may not contain him. Show picks the target and switches
 * the marker's object on or off, PointAtPlayer mirrors it towards the side he is on, and Update
 * moves it each frame to his screen position, pulled in by the padding where he is beyond an edge.
 */
#include "game/present/off_screen_indicator.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/match/state_manager.h"

namespace kx {

OffScreenIndicator* OffScreenIndicator::instance = nullptr;

void OffScreenIndicator::Awake() {
  if (!instance) instance = this;
  mainCam = Camera::Main(engine());
  const FrameBuffer& frame = Renderer2D::Of(engine()).Frame();
  max = {static_cast<float>(frame.Width()), static_cast<float>(frame.Height())};
  gameObject()->SetActive(false);
}

void OffScreenIndicator::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void OffScreenIndicator::OnEnable() { PointAtPlayer(); }

void OffScreenIndicator::PointAtPlayer() {
  mainCam = Camera::Main(engine());
  if (player && mainCam) {
    const float x = mainCam->WorldToScreenPoint(Vec3(player->WorldPosition())).x;
    transform().localScale.x = x < 0 ? -1.f : 1.f;
  }
}

void OffScreenIndicator::Show(StateManager* p, bool show) {
  if (!show || !p || !p->ActiveInHierarchy()) {
    gameObject()->SetActive(false);
    return;
  }
  SetTarget(p);
  // Switching the object on runs OnEnable, which points the marker; one already on gets no such
  // call.
  if (gameObject()->activeSelf()) PointAtPlayer();
  else gameObject()->SetActive(true);
}

void OffScreenIndicator::Update() {
  if (!player || !mainCam) return;
  const Vec3 s = mainCam->WorldToScreenPoint(Vec3(player->WorldPosition()));
  // With a limit of 320 and padding of 10, -5 becomes 10, 400 becomes 310 and 200 stays.
  auto edge = [this](float v, float limit) {
    if (v < 0) return padding;
    if (v > limit) return limit - padding;
    return v;
  };
  transform().localPosition = {edge(s.x, max.x), edge(s.y, max.y), 0};
}

}  // namespace kx
