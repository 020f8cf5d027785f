/*
 * Turns a base and a target palette into a red-by-blue look-up table plus a dark-skin copy, then
 * gives sprites and UI images swap materials that read one of them. LoadTargetPalette has to run
 * before LoadLUT, because the per-sprite choice in GetTextureToUse hands out the two tables it
 * stored. LateUpdate then keeps the tint of those materials in step with the renderers' colours.
 */
#include "game/palette/palette_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "palette_support.h"

namespace kx {

void PaletteManager::Awake() {
  // Each index is a look-up address, x for red and y for blue, and must be set before
  // ReloadPalettes, which reads it.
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
    // With no target palette the base stands in for it, so its entries are written back as they
    // are.
    const Texture& target = targetPalette ? *targetPalette : *basePalette;
    colorPositions = PaletteSwapperMethods::ApplyTextureToLUT(*basePalette, target, *storedLut);
  } else {
    LogError("KX: palette manager '" + gameObject()->name() + "' has no base palette");
    colorPositions.clear();
  }
  darkSkinLUT = LoadSkinColors(*storedLut);
}

TexturePtr PaletteManager::LoadSkinColors(const Texture& sampledLUT) const {
  TexturePtr dark = Texture::Create(
      TextureDef{sampledLUT.Width(), sampledLUT.Height(), false, false, FilterMode::Point, "DarkSkinLUT"});
  CopyTexture(sampledLUT, *dark);
  // Overwrites whatever the palette stored there: a source texel with red 238 and blue 154 becomes
  // 78, 53, 36 before the tint, whatever its green.
  dark->SetPixel32(skinColorBaseIndex.x, skinColorBaseIndex.y, newBaseSkinColor);
  dark->SetPixel32(skinColorSecondaryIndex.x, skinColorSecondaryIndex.y, newSecondarySkinColor);
  dark->SetPixel32(skinColorThirdIndex.x, skinColorThirdIndex.y, newThirdSkinColor);
  dark->Apply();
  return dark;
}

int PaletteManager::DrawIndex() { return gameObject()->engine().random().Int(0, 2); }

TexturePtr PaletteManager::GetTextureToUse(SpriteRenderer& r) {
  // A player's own skin outranks chosenSkinColor. The Random case below draws anew on every call,
  // so sprites in one LoadLUT pass can differ.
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
  // Images get the passed table as it is, while the sprites above went through the skin choice
  // instead.
  if (!imageRenders.empty()) palette_detail::BindImages(imageRenders, lut);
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

void PaletteManager::LateUpdate() { palette_detail::PushColors(spriteRenders, imageRenders); }

}  // namespace kx
