#pragma once
// PaletteManager: recolours one group of renderers in the colours of one side.
//
// Calling order: set targetPalette (and the renderer lists, chosenSkinColor), then
// LoadTargetPalette and LoadLUT(storedLut), or ReloadPalettes for both. Renderers added later
// keep their old material until the next LoadLUT. After every frame's updates the manager
// copies each renderer's colour into its material ("_Color", "_Alpha").
#include <cstdint>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/material.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/graphics.h"
#include "game/core/enums.h"
#include "game/palette/palette_swapper.h"

namespace kx {

/// A component on a field player's object that knows the player's roster skin tone; when a
/// sprite's object carries one, it decides the sprite's texture (Light: normal, else dark).
class IPlayerSkin {
 public:
  virtual ~IPlayerSkin() = default;
  virtual SkinColor PlayerSkin() const = 0;
};

/// A palette swapper's textures and positions.
class ILUT {
 public:
  virtual ~ILUT() = default;
  virtual TexturePtr GetLUTtexture() const = 0;
  virtual TexturePtr GetBaseTexture() const = 0;
  virtual TexturePtr GetTargetTexture() const = 0;
  virtual const std::vector<ColorPosition>& GetColorPositions() const = 0;
};

/// A texel address (column, row).
struct TexelIndex {
  int32_t x = 0, y = 0;
  friend bool operator==(const TexelIndex&, const TexelIndex&) = default;
};

class PaletteManager : public Component, public ILUT {
 public:
  bool swapOnAwake = false;
  std::vector<Handle<SpriteRenderer>> spriteRenders;  ///< recoloured; not owned
  std::vector<Handle<ui::Image>> imageRenders;        ///< recoloured; not owned
  TexturePtr basePalette;                             ///< the colours the sprites are drawn in
  TexturePtr targetPalette;                           ///< cell for cell the replacement of basePalette
  TexturePtr storedLut;                               ///< normal look-up texture; null until built
  TexturePtr darkSkinLUT;                             ///< storedLut with the three skin tones darkened

  TexelIndex skinColorBaseIndex{238, 154};
  TexelIndex skinColorSecondaryIndex{217, 102};
  TexelIndex skinColorThirdIndex{183, 80};
  Color32 newBaseSkinColor{78, 53, 36, 255};
  Color32 newSecondarySkinColor{88, 63, 36, 255};
  Color32 newThirdSkinColor{108, 73, 36, 255};

  std::vector<ColorPosition> colorPositions;
  SkinColor chosenSkinColor = SkinColor::Light;  ///< for sprites that are not field players

  /// Rebuilds storedLut, colorPositions and darkSkinLUT from the two palettes. Without a base
  /// palette the textures stay empty (reported); without a target the base maps to itself.
  void LoadTargetPalette();
  /// Gives every sprite renderer its own swap material with its texture choice, and all
  /// images one new shared material with `lut`. Nothing is bound (reported) without programs.
  void LoadLUT(const TexturePtr& lut);
  /// LoadTargetPalette, then LoadLUT(storedLut).
  void ReloadPalettes();
  /// A new copy of `sampledLUT` with the three skin tones replaced; `sampledLUT` is unchanged.
  TexturePtr LoadSkinColors(const Texture& sampledLUT) const;
  /// storedLut or darkSkinLUT for `r` (roster skin for players, else chosenSkinColor).
  TexturePtr GetTextureToUse(SpriteRenderer& r);
  /// darkSkinLUT or storedLut with equal chance.
  TexturePtr GetRandomTextureToUse();
  /// Gives the sprite renderer at `index` a new swap material with "_SwapTex" = `lut`.
  void LoadSingleSpriteLUT(int index, const TexturePtr& lut);

  TexturePtr GetLUTtexture() const override { return storedLut; }
  TexturePtr GetBaseTexture() const override { return basePalette; }
  TexturePtr GetTargetTexture() const override { return targetPalette; }
  const std::vector<ColorPosition>& GetColorPositions() const override { return colorPositions; }

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  int DrawIndex();
};

}  // namespace kx
