/*
 * Copies the players' indicator flags onto markers and button hints, touching a marker or hint
 * object's enabled state only when it differs.
 */
#include "game/present/player_markers.h"

#include "engine/render/camera.h"
#include "engine/ui/rect_transform.h"

namespace kx {

// Other positions get an empty string. With no key bound to the button, the bare label is
// returned.
std::string PassHintText(Position receiver, const InputBindings& bindings) {
  const char* button = nullptr;
  const char* label = nullptr;
  switch (receiver) {
    case Position::WR1: button = "Action", label = "A"; break;
    case Position::WR2: button = "PassB", label = "B"; break;
    case Position::WR3: button = "PassX", label = "X"; break;
    case Position::TE: button = "PassY", label = "Y"; break;
    default: return {};
  }
  // The first matching binding wins, in the container's order.
  for (const auto& [key, name] : bindings.keyButtons)
    if (name == button) return std::string(label) + " " + std::string(KeyName(key));
  return label;
}

void PlayerMarkers::Follow() {
  if (!player) return;
  const bool user = player->userControlledPlayerIndicator.shown && player->ActiveInHierarchy();
  // The user marker takes precedence, so a player flagged for both shows just that one.
  const bool ai = player->aiBallCarrierIndicator.shown && player->ActiveInHierarchy() && !user;
  if (userMarker && userMarker->enabled() != user) userMarker->SetEnabled(user);
  if (aiCarrierMarker && aiCarrierMarker->enabled() != ai) aiCarrierMarker->SetEnabled(ai);
}

void PassHints::Follow() {
  const Camera* camera = Camera::Main(engine());
  for (const Hint& h : hints) {
    ui::Text* t = h.text.Get();
    if (!t) continue;
    bool shown = camera && h.player && h.player->ActiveInHierarchy() && h.player->playerPassIdentifier.shown;
    if (shown) {
      // Places the hint 1.6 world units above the player.
      const Vec2 w = h.player->WorldPosition() + Vec2{0, 1.6f};
      const Vec3 v = camera->WorldToViewportPoint({w.x, w.y, 0});
      ui::RectTransform* rt = t->rectTransform();
      // Anchoring to the corner at 0,0 makes the anchored position plain canvas units: viewport
      // 0.5 on a canvas 800 wide gives 400.
      rt->anchorMin = rt->anchorMax = {0, 0};
      rt->pivot = {0.5f, 0.5f};
      rt->anchoredPosition = {v.x * canvasSize.x, v.y * canvasSize.y};
      // Hides hints whose point is on or beyond the view's edge.
      shown = v.x > 0 && v.x < 1 && v.y > 0 && v.y < 1;
    }
    if (t->gameObject()->activeSelf() != shown) t->gameObject()->SetActive(shown);
  }
}

}  // namespace kx
