#include "game/match/field_zones.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/match/referee.h"
#include "render_bridge.h"
#include "game/match/state_manager.h"

namespace kx {

ZoneContact ZoneContact::Of(Component& collider) {
  ZoneContact c;
  c.player = StateManager::Of(collider);
  if (GameObject* o = collider.gameObject(); o && o->GetComponent<KickBallMarker>()) {
    c.kickBall = true;
    c.kickBallX = o->transform().position().x;
  }
  return c;
}

void Endzone::Inside(const ZoneContact& c) {
  StateManager* p = c.player;
  if (!p || !p->hasBall || !referee_) return;
  if (p->team == teamThatCanScore) referee_->ScoreTouchdown(p);
  else if (!playerLeftEndZone) referee_->isTouchback = true;
}

void Endzone::Left(const ZoneContact& c) {
  StateManager* p = c.player;
  if (!p || !p->hasBall || !referee_) return;
  referee_->isTouchback = false;
  playerLeftEndZone = true;
}

void OutOfBounds::Entered(const ZoneContact& c) {
  if (c.player) {
    c.player->isOutOfBounds = true;
    if (c.player->hasBall && referee_) {
      referee_->BallCarrierTackled(c.player, nullptr);
      referee_->StopGameClock();
    }
  }
  if (c.kickBall && referee_) referee_->KickOutOfBounds(c.kickBallX);
}

void OutOfBounds::Left(const ZoneContact& c) {
  if (c.player) c.player->isOutOfBounds = false;
}

void Uprights::Entered(const ZoneContact& c) {
  if (!c.kickBall || !referee_) return;
  if (isXP) referee_->ScoreXP(teamThatCanScore);
  else referee_->ScoreFieldGoal(teamThatCanScore);
}

int SortingOrderForWorldY(float y) { return static_cast<int>(std::trunc(y * -10.f)); }

void SpriteSortingOrder::Start() {
  sr = render_bridge::FindSpriteRenderer(*gameObject());
  if (!sr) {
    LogWarning("KX: No sprite renderer for the sorting handler...");
    SetEnabled(false);
  }
}

void SpriteSortingOrder::Update() {
  if (sr) render_bridge::SetSortingOrder(*sr, SortingOrderForWorldY(transform().position().y));
}

OffScreenIndicator* OffScreenIndicator::instance = nullptr;

void OffScreenIndicator::Awake() {
  if (!instance) instance = this;
  mainCam = render_bridge::MainCamera(engine());
  max = render_bridge::ScreenSize(engine());
  gameObject()->SetActive(false);
}

void OffScreenIndicator::OnDestroy() {
  if (instance == this) instance = nullptr;
}

void OffScreenIndicator::OnEnable() { PointAtPlayer(); }

void OffScreenIndicator::PointAtPlayer() {
  mainCam = render_bridge::MainCamera(engine());
  if (player && mainCam) {
    const float x = render_bridge::WorldToScreen(*mainCam, Vec3(player->WorldPosition())).x;
    transform().localScale.x = x < 0 ? -1.f : 1.f;
  }
}

void OffScreenIndicator::Show(StateManager* p, bool show) {
  if (!show || !p || !p->ActiveInHierarchy()) {
    gameObject()->SetActive(false);
    return;
  }
  SetTarget(p);
  if (gameObject()->activeSelf()) PointAtPlayer();
  else gameObject()->SetActive(true);
}

void OffScreenIndicator::Update() {
  if (!player || !mainCam) return;
  const Vec3 s = render_bridge::WorldToScreen(*mainCam, Vec3(player->WorldPosition()));
  auto edge = [this](float v, float limit) {
    if (v < 0) return padding;
    if (v > limit) return limit - padding;
    return v;
  };
  transform().localPosition = {edge(s.x, max.x), edge(s.y, max.y), 0};
}

}  // namespace kx
