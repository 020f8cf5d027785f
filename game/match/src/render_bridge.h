#pragma once
// The renderer calls the match needs, kept out of the files that see the content model: its
// `Sprite` (an image asset) and the renderer's `Sprite` class cannot share a translation unit.
#include <functional>

#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace kx {
class Camera;
class PaletteManager;
class SpriteRenderer;
namespace render_bridge {

SpriteRenderer* FindSpriteRenderer(GameObject& object);
void AddVisibilityListener(SpriteRenderer& sr, Handle<Object> owner, std::function<void(bool)> fn);
void SetSortingOrder(SpriteRenderer& sr, int order);
Camera* MainCamera(Engine& engine);
Vec3 WorldToScreen(const Camera& camera, Vec3 world);
/// The screen (frame) size in pixels.
Vec2 ScreenSize(Engine& engine);
/// Appends `sr` to the manager's sprite renderers (bound at its next LoadLUT).
void AddToPalette(PaletteManager& pm, SpriteRenderer& sr);

}  // namespace render_bridge
}  // namespace kx
