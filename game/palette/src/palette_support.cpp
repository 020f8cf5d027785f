/*
 * Connects renderers to the palette swap programs: BindImages puts UI images on a swap material,
 * and PushColors later copies each renderer's colour into such a material. The two meet at the
 * shader name, so objects on other programs are left untouched by the colour push.
 */
#include "palette_support.h"

#include <string>

#include "engine/core/log.h"
#include "engine/render/material.h"
#include "game/palette/palette_swapper.h"

namespace kx::palette_detail {
namespace {

// Only the swap programs read "_Color" as the renderer's colour; the default programs multiply
// it with the vertex colour, so pushing into them would tint twice.
bool IsSwapMaterial(const Material* m) {
  if (!m) return false;
  const std::string& name = m->GetShader().Name();
  return name == kSwapSpriteShader || name == kSwapImageShader;
}

}  // namespace

bool ReportShortPalette(std::string_view user, const Texture& palette, std::size_t entries) {
  const std::size_t cells = palette.Pixels32().size();
  // Surplus cells pass without a warning: 8 cells for 6 entries return false, while 4 for 6 warn
  // and return true.
  if (cells >= entries) return false;
  LogWarning("KX: " + std::string(user) + ": palette '" + palette.Name() + "' has " + std::to_string(cells) +
             " colours for " + std::to_string(entries) + " entries; the rest keep their colours");
  return true;
}

void BindImages(const std::vector<Handle<ui::Image>>& images, const TexturePtr& lut) {
  const Shader* program = PaletteSwapperMethods::GetShader(SwapMethod::red_blue, true);
  if (!program) {
    LogError("KX: no image swap shader under red_blue in \"PaletteShaderHolder\"");
    // Leaving here keeps the images on the materials they already had.
    return;
  }
  MaterialPtr material = Material::Create(program);
  material->SetTexture("_SwapTex", lut);
  for (const Handle<ui::Image>& h : images)
    if (ui::Image* image = h.Get()) image->material = material;
}

void PushColors(const std::vector<Handle<SpriteRenderer>>& sprites, const std::vector<Handle<ui::Image>>& images) {
  for (const Handle<SpriteRenderer>& h : sprites) {
    SpriteRenderer* r = h.Get();
    if (!r || !IsSwapMaterial(r->sharedMaterial().get())) continue;
    Material& m = r->material();
    // The swap program takes opacity from "_Alpha" alone and ignores the alpha inside "_Color", so
    // without this line a fading sprite would keep its earlier opacity.
    m.SetFloat("_Alpha", r->color.a);
    m.SetColor("_Color", r->color);
  }
  for (const Handle<ui::Image>& h : images) {
    ui::Image* image = h.Get();
    if (!image || !IsSwapMaterial(image->material.get())) continue;
    image->material->SetFloat("_Alpha", image->color.a);
    image->material->SetColor("_Color", image->color);
  }
}

}  // namespace kx::palette_detail
