/*
 * Thin forwarding layer between match code and the renderer, main camera and palette manager. It
 * keeps no state of its own, and each function acts on the object or engine passed to it.
 */
#include "render_bridge.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/palette/palette_manager.h"

namespace kx::render_bridge {

SpriteRenderer* FindSpriteRenderer(GameObject& object) { return object.GetComponent<SpriteRenderer>(); }

void AddVisibilityListener(SpriteRenderer& sr, Handle<Object> owner, std::function<void(bool)> fn) {
  sr.AddVisibilityListener(owner, std::move(fn));
}

void SetSortingOrder(SpriteRenderer& sr, int order) { sr.sortingOrder = order; }

Camera* MainCamera(Engine& engine) { return Camera::Main(engine); }

Vec3 WorldToScreen(const Camera& camera, Vec3 world) { return camera.WorldToScreenPoint(world); }

Vec2 ScreenSize(Engine& engine) {
  const FrameBuffer& f = Renderer2D::Of(engine).Frame();
  return {static_cast<float>(f.Width()), static_cast<float>(f.Height())};
}

// Registers the sprite by address with no duplicate check, so adding the same one twice gives two
// entries.
void AddToPalette(PaletteManager& pm, SpriteRenderer& sr) { pm.spriteRenders.emplace_back(&sr); }

}  // namespace kx::render_bridge
