#include "game/match/field_zones.h"

#include <cmath>

#include "engine/core/log.h"
#include "game/match/referee.h"
#include "game/match/state_manager.h"

namespace kx {

void Endzone::OnTriggerStay(const ZoneContact& c) {
  StateManager* p = c.player;
  if (!p || !p->hasBall || !referee_) return;
  if (p->team == teamThatCanScore) {
    referee_->ScoreTouchdown(p);
  } else if (!playerLeftEndZone) {
    referee_->isTouchback = true;
  }
}

void Endzone::OnTriggerExit(const ZoneContact& c) {
  StateManager* p = c.player;
  if (!p || !p->hasBall || !referee_) return;
  referee_->isTouchback = false;
  playerLeftEndZone = true;
}

void OutOfBounds::OnTriggerEnter(const ZoneContact& c) {
  if (c.player) {
    c.player->isOutOfBounds = true;
    if (c.player->hasBall && referee_) {
      referee_->BallCarrierTackled(c.player, nullptr);
      referee_->StopGameClock();
    }
  }
  if (c.kickBall && referee_) referee_->KickOutOfBounds(c.kickBallX);
}

void OutOfBounds::OnTriggerExit(const ZoneContact& c) {
  if (c.player) c.player->isOutOfBounds = false;
}

void Uprights::OnTriggerEnter(const ZoneContact& c) {
  if (!c.kickBall || !referee_) return;
  if (isXP)
    referee_->ScoreXP(teamThatCanScore);
  else
    referee_->ScoreFieldGoal(teamThatCanScore);
}

int SortingOrderForWorldY(float y) { return static_cast<int>(std::trunc(y * -10.f)); }

void SpriteSortingOrder::Start() {
  if (!sprite_->HasSpriteRenderer()) {
    LogWarning("KX: No sprite renderer for the sorting handler...");
    enabled = false;
  }
}

void SpriteSortingOrder::Update() {
  if (!enabled || !sprite_->ActiveInHierarchy()) return;
  sprite_->SetSortingOrder(SortingOrderForWorldY(sprite_->WorldY()));
}

OffScreenIndicator* OffScreenIndicator::instance = nullptr;

OffScreenIndicator::~OffScreenIndicator() {
  if (instance == this) instance = nullptr;
}

void OffScreenIndicator::Awake(ScreenCamera* camera, Vec2 screenSize) {
  if (!instance) instance = this;
  mainCam = camera;
  max = screenSize;
  active = false;
}

void OffScreenIndicator::OnEnable(ScreenCamera* camera) {
  mainCam = camera;
  if (player && mainCam)
    markerScaleX = mainCam->WorldToScreen(player->WorldPosition()).x < 0 ? -1.f : 1.f;
}

void OffScreenIndicator::Show(StateManager* p, bool show, ScreenCamera* camera) {
  if (!show || !p || !p->ActiveInHierarchy()) {
    active = false;
    return;
  }
  SetTarget(p);
  const bool wasActive = active;
  active = true;
  if (!wasActive) OnEnable(camera);
}

void OffScreenIndicator::Update() {
  if (!active || !player || !mainCam) return;
  const Vec2 s = mainCam->WorldToScreen(player->WorldPosition());
  auto edge = [this](float v, float limit) {
    if (v < 0) return padding;
    if (v > limit) return limit - padding;
    return v;
  };
  markerPosition = {edge(s.x, max.x), edge(s.y, max.y)};
}

}  // namespace kx
