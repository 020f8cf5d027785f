/*
 * Hooks a follower into the EventBus phase of the frame, where it projects pinned field points
 * through the main camera and moves their texts there; OnDestroy unhooks it by the stored id.
 */
#include "game/present/world_text.h"

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace kx {

void CameraFollower::Start() {
  // After the camera rigs (which move the main camera late in the frame), before drawing.
  hook_ = engine().AddHook(
      FramePhase::EventBus, [this] { Follow(); }, -900);
}

void CameraFollower::OnDestroy() {
  if (hook_) engine().RemoveHook(hook_);
  hook_ = 0;
}

void WorldPinnedTexts::Follow() {
  const Camera* camera = Camera::Main(engine());
  if (!camera) return;
  for (const Pin& pin : pins) {
    ui::Text* t = pin.text.Get();
    if (!t) continue;
    ui::RectTransform* rt = t->rectTransform();
    const Vec3 v = camera->WorldToViewportPoint({pin.world.x, pin.world.y, 0});
    const Vec2 at{v.x * canvasSize.x, v.y * canvasSize.y};
    const Vec2 half{rt->sizeDelta.x * 0.5f, rt->sizeDelta.y * 0.5f};
    // Strict comparisons hide a text that only touches an edge: at width 200, x = -100 hides it
    // and -99 passes.
    const bool shown = at.x + half.x > 0 && at.x - half.x < canvasSize.x && at.y + half.y > 0 &&
                       at.y - half.y < canvasSize.y;
    if (t->gameObject()->activeSelf() != shown) t->gameObject()->SetActive(shown);
    // Zero anchors measure anchoredPosition from the parent's bottom-left, matching `at`.
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = at;
  }
}

}  // namespace kx
