#include "game/palette/palette_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace kx {
namespace {

// Only the swap programs read "_Color" as the renderer's colour; the default programs multiply
// it with the vertex colour, so pushing into them would tint twice.
bool IsSwapMaterial(const Material* m) {
  if (!m) return false;
  const std::string& name = m->GetShader().Name();
  return name == kSwapSpriteShader || name == kSwapImageShader;
}

}  // namespace

void PaletteManager::Awake() {
  skinColorBaseIndex = {238, 154};
  skinColorSecondaryIndex = {217, 102};
  skinColorThirdIndex = {183, 80};
  newBaseSkinColor = {78, 53, 36, 255};
  newSecondarySkinColor = {88, 63, 36, 255};
  newThirdSkinColor = {108, 73, 36, 255};
  if (swapOnAwake) ReloadPalettes();
}

void PaletteManager::LoadTargetPalette() {
  storedLut = PaletteSwapperMethods::CreateEmptyLUT();
  if (basePalette) {
    const Texture& target = targetPalette ? *targetPalette : *basePalette;
    colorPositions = PaletteSwapperMethods::ApplyTextureToLUT(*basePalette, target, *storedLut);
  } else {
    LogError("KX: palette manager '" + gameObject()->name() + "' has no base palette");
    colorPositions.clear();
  }
  darkSkinLUT = LoadSkinColors(*storedLut);
}

TexturePtr PaletteManager::LoadSkinColors(const Texture& sampledLUT) const {
  TexturePtr dark = Texture::Create(TextureDef{sampledLUT.Width(), sampledLUT.Height(), false, false, FilterMode::Point, "DarkSkinLUT"});
  CopyTexture(sampledLUT, *dark);
  dark->SetPixel32(skinColorBaseIndex.x, skinColorBaseIndex.y, newBaseSkinColor);
  dark->SetPixel32(skinColorSecondaryIndex.x, skinColorSecondaryIndex.y, newSecondarySkinColor);
  dark->SetPixel32(skinColorThirdIndex.x, skinColorThirdIndex.y, newThirdSkinColor);
  dark->Apply();
  return dark;
}

int PaletteManager::DrawIndex() { return gameObject()->engine().random().Int(0, 2); }

TexturePtr PaletteManager::GetTextureToUse(SpriteRenderer& r) {
  if (const IPlayerSkin* player = r.gameObject()->GetComponent<IPlayerSkin>())
    return player->PlayerSkin() == SkinColor::Light ? storedLut : darkSkinLUT;
  switch (chosenSkinColor) {
    case SkinColor::Light: return storedLut;
    case SkinColor::Dark: return darkSkinLUT;
    case SkinColor::Random: return DrawIndex() == 0 ? darkSkinLUT : storedLut;
  }
  return storedLut;
}

TexturePtr PaletteManager::GetRandomTextureToUse() { return DrawIndex() == 0 ? darkSkinLUT : storedLut; }

void PaletteManager::LoadLUT(const TexturePtr& lut) {
  if (!spriteRenders.empty()) {
    if (const Shader* program = PaletteSwapperMethods::GetShader(SwapMethod::red_blue, false)) {
      MaterialPtr material = Material::Create(program);
      for (const Handle<SpriteRenderer>& h : spriteRenders) {
        SpriteRenderer* r = h.Get();
        if (!r) continue;
        r->SetMaterial(material);
        r->material().SetTexture("_SwapTex", GetTextureToUse(*r));
      }
    } else {
      LogError("KX: no sprite swap shader under red_blue in \"PaletteShaderHolder\"");
    }
  }
  if (!imageRenders.empty()) {
    if (const Shader* program = PaletteSwapperMethods::GetShader(SwapMethod::red_blue, true)) {
      MaterialPtr material = Material::Create(program);
      material->SetTexture("_SwapTex", lut);
      for (const Handle<ui::Image>& h : imageRenders)
        if (ui::Image* image = h.Get()) image->material = material;
    } else {
      LogError("KX: no image swap shader under red_blue in \"PaletteShaderHolder\"");
    }
  }
}

void PaletteManager::ReloadPalettes() {
  LoadTargetPalette();
  LoadLUT(storedLut);
}

void PaletteManager::LoadSingleSpriteLUT(int index, const TexturePtr& lut) {
  if (index < 0 || index >= static_cast<int>(spriteRenders.size())) return;
  SpriteRenderer* r = spriteRenders[static_cast<std::size_t>(index)].Get();
  const Shader* program = PaletteSwapperMethods::GetShader(SwapMethod::red_blue, false);
  if (!r || !program) return;
  r->SetMaterial(Material::Create(program));
  r->material().SetTexture("_SwapTex", lut);
}

void PaletteManager::LateUpdate() {
  for (const Handle<SpriteRenderer>& h : spriteRenders) {
    SpriteRenderer* r = h.Get();
    if (!r || !IsSwapMaterial(r->sharedMaterial().get())) continue;
    Material& m = r->material();
    m.SetFloat("_Alpha", r->color.a);
    m.SetColor("_Color", r->color);
  }
  for (const Handle<ui::Image>& h : imageRenders) {
    ui::Image* image = h.Get();
    if (!image || !IsSwapMaterial(image->material.get())) continue;
    image->material->SetFloat("_Alpha", image->color.a);
    image->material->SetColor("_Color", image->color);
  }
}

}  // namespace kx
