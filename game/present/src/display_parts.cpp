#include "game/present/display_parts.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/rect_transform.h"

namespace kx {

void OffScreenMarkerView::Follow() {
  GameObject* a = arrow.Get();
  if (!a) return;
  const OffScreenIndicator* marker = source.Get();
  const bool shown = marker && marker->gameObject()->activeInHierarchy();
  if (a->activeSelf() != shown) a->SetActive(shown);
  if (!shown) return;
  auto* rt = a->GetComponent<ui::RectTransform>();
  if (!rt || marker->max.x <= 0 || marker->max.y <= 0) return;
  const Transform& t = marker->transform();
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->anchoredPosition = {t.localPosition.x * canvasSize.x / marker->max.x, t.localPosition.y * canvasSize.y / marker->max.y};
  a->transform().localScale.x = t.localScale.x < 0 ? -1.f : 1.f;
}

void KickPowerBarView::Follow() {
  if (ui::Image* f = fill.Get(); f && source) f->fillAmount = std::clamp(source->GetPowerAmount(), 0.f, 1.f);
}

void KickDirectionMeterView::Follow() {
  if (!source) return;
  const bool left = source->transform().localScale.x < 0;
  if (ui::Image* d = dial.Get()) d->gameObject()->transform().localScale.x = left ? -1.f : 1.f;
  auto turn = [left](const Handle<GameObject>& o, float angle) {
    if (GameObject* g = o.Get()) g->transform().localRotation = left ? 180.f - angle : angle;
  };
  turn(needle, source->arrowAngle);
  turn(upperEdge, source->sliderRotation);
  turn(lowerEdge, source->sliderRotation - source->sliderValue * 360.f);
}

}  // namespace kx
