#pragma once
// Helpers shared by the palette manager, the effects and the live palette.
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/core/handle.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/graphics.h"

namespace kx::palette_detail {

/// Warns when `palette` has fewer cells than `entries`; true when it did.
bool ReportShortPalette(std::string_view user, const Texture& palette, std::size_t entries);

/// Gives every image one new image swap material with "_SwapTex" = `lut` (logged when the
/// holder lists no image program).
void BindImages(const std::vector<Handle<ui::Image>>& images, const TexturePtr& lut);

/// "_Alpha" then "_Color" from each renderer's colour into its swap material, sprites first.
void PushColors(const std::vector<Handle<SpriteRenderer>>& sprites, const std::vector<Handle<ui::Image>>& images);

}  // namespace kx::palette_detail
