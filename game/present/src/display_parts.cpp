/*
 * Mirrors match state onto the interface: each view's Follow reads the referee, a marker or a kick
 * meter and writes only to interface objects. Field and marker positions become canvas positions
 * measured from the lower left corner, and the sign of a horizontal scale tells which way
 * something faces.
 */
#include "game/present/display_parts.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"
#include "engine/render/camera.h"
#include "game/match/field_geometry.h"
#include "game/match/game_manager.h"
#include "game/match/state_manager.h"

namespace kx {

// The chains' x is the start of the ten yards. With chains at 20, positive scale and the line at
// 23.5, the target is 30 and 6.5 yards remain, shown as "& 7" if 30 is short of the goal line. The
// 0.01 keeps rounding noise such as 7.004 from showing 8, and the least shown is 1.
std::string DistanceText(float los, float chainsX, float chainsScale) {
  const float dir = chainsScale < 0 ? -1.f : 1.f;
  const float target = chainsX + 10.f * dir;
  if (std::fabs(target) >= field::kGoalLine) return "& Goal";
  const float toGo = (target - los) * dir;
  return "& " + std::to_string(std::max(1, static_cast<int>(std::ceil(toGo - 0.01f))));
}

void DistanceView::Follow() {
  ui::Text* t = text.Get();
  if (!t || !referee) return;
  const GameObject* chains = referee->chains;
  const bool shown = chains && !referee->isKickoff() && !referee->GetExtraPointTry() && !referee->GetGameOver();
  t->text = shown
                ? DistanceText(referee->currentLOS, chains->transform().localPosition.x, chains->transform().localScale.x)
                : "";
}

void OffScreenMarkerView::Follow() {
  GameObject* a = arrow.Get();
  if (!a) return;
  const OffScreenIndicator* marker = source.Get();
  const bool shown = marker && marker->gameObject()->activeInHierarchy();
  if (a->activeSelf() != shown) a->SetActive(shown);
  if (!shown) return;
  auto* rt = a->GetComponent<ui::RectTransform>();
  // Both limits are divisors below, so they must be positive.
  if (!rt || marker->max.x <= 0 || marker->max.y <= 0) return;
  const Transform& t = marker->transform();
  rt->anchorMin = rt->anchorMax = {0, 0};
  // Scales the marker's own range to the canvas: half of max.x on a 1920-wide canvas is 960.
  rt->anchoredPosition = {t.localPosition.x * canvasSize.x / marker->max.x,
                          t.localPosition.y * canvasSize.y / marker->max.y};
  a->transform().localScale.x = t.localScale.x < 0 ? -1.f : 1.f;
}

// Hides the announcement once the play count changes. While lastPlays_ is negative the call only
// records the count, so the first reading hides nothing.
void AnnouncementView::Follow() {
  if (!referee) return;
  if (lastPlays_ >= 0 && referee->PlaysRun() != lastPlays_)
    if (ui::Text* t = text.Get(); t && t->gameObject()->activeSelf()) t->gameObject()->SetActive(false);
  lastPlays_ = referee->PlaysRun();
}

void KickPowerBarView::Follow() {
  if (ui::Image* f = fill.Get(); f && source) f->fillAmount = std::clamp(source->GetPowerAmount(), 0.f, 1.f);
  const StateManager* kicker = referee ? referee->GetPlayerByPosition(Position::K) : nullptr;
  auto* rt = gameObject()->GetComponent<ui::RectTransform>();
  if (!kicker || !rt) return;
  // Taking the absolute value before setting the sign keeps the bar on its side when this runs
  // again and again; simply negating would flip it on each call.
  const bool left = kicker->PlayerFacingDirection == FacingDirection::Left;
  rt->anchoredPosition.x = left ? std::fabs(rt->anchoredPosition.x) : -std::fabs(rt->anchoredPosition.x);
}

void DownMarkerView::Follow() {
  ui::Text* t = text.Get();
  if (!t || !referee) return;
  const Camera* camera = Camera::Main(engine());
  const GameObject* chains = referee->chains;
  bool shown = camera && chains && !referee->isKickoff() && !referee->GetExtraPointTry() && !referee->GetGameOver();
  if (shown) {
    const float dir = chains->transform().localScale.x < 0 ? -1.f : 1.f;
    // Held at the goal line when ten yards would run past it.
    const float x = std::clamp(chains->transform().localPosition.x + 10.f * dir, -field::kGoalLine, field::kGoalLine);
    const Vec3 v = camera->WorldToViewportPoint({x, 9.1f, 0});
    ui::RectTransform* rt = t->rectTransform();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = {v.x * canvasSize.x, v.y * canvasSize.y};
    t->text = std::to_string(referee->GetDownMarkerIndex());
    // Left or right of the camera's view the number is hidden, not pinned to the edge.
    shown = v.x > 0 && v.x < 1;
  }
  if (t->gameObject()->activeSelf() != shown) t->gameObject()->SetActive(shown);
}

void KickDirectionMeterView::Follow() {
  if (!source) return;
  const bool left = source->transform().localScale.x < 0;
  if (ui::Image* d = dial.Get()) d->gameObject()->transform().localScale.x = left ? -1.f : 1.f;
  if (auto* rt = gameObject()->GetComponent<ui::RectTransform>())
    rt->anchoredPosition.x = left ? -std::fabs(rt->anchoredPosition.x) : std::fabs(rt->anchoredPosition.x);
  // Mirrors an angle about the vertical when the meter faces left: 30 degrees becomes 150.
  auto turn = [left](const Handle<GameObject>& o, float angle) {
    if (GameObject* g = o.Get()) g->transform().localRotation = left ? 180.f - angle : angle;
  };
  turn(needle, source->arrowAngle);
  turn(upperEdge, source->sliderRotation);
  // sliderValue is a fraction of a full turn: with sliderRotation 60 and sliderValue 0.1 the lower
  // edge is at 60 - 36 = 24 degrees.
  turn(lowerEdge, source->sliderRotation - source->sliderValue * 360.f);
}

}  // namespace kx
