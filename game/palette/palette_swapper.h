#pragma once
// The colour look-up texture and the swap-shader contract.
//
// A look-up texture is 256 x 256, point filtered, all (0, 0, 0, 0) until written. A source
// colour (r, g, b, a) addresses texel (x = r, y = b); green and alpha take no part. Cell i of a
// target palette replaces cell i of the base palette.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"
#include "engine/render/color.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace kx {

/// Channel pairing that addresses the look-up texture; only `red_blue` is ever used.
enum class SwapMethod : int32_t { red_blue = 0, blue_green = 1, red_green = 2, red = 3, blue = 4, green = 5 };

/// One base colour's (red, green, blue) bytes; it addresses look-up texel (x, z).
struct ColorPosition {
  int x = 0, y = 0, z = 0;
  friend bool operator==(const ColorPosition&, const ColorPosition&) = default;
};

/// One program under one channel pairing.
struct ShaderHolder {
  const Shader* shader = nullptr;
  SwapMethod swapMethod = SwapMethod::red_blue;
};

/// Authored asset listing the swap programs for sprite renderers and for interface images.
class PaletteShaderHolder : public Asset {
 public:
  std::vector<ShaderHolder> spriteRendererShaderHolders;
  std::vector<ShaderHolder> imageShaderHolders;
};

/// Asset name of the one shader holder.
inline constexpr std::string_view kPaletteShaderHolderName = "PaletteShaderHolder";
/// Program names of the two swap shaders (registered by RegisterPaletteShaders).
inline constexpr std::string_view kSwapSpriteShader = "Palette/SwapSprite";
inline constexpr std::string_view kSwapImageShader = "Palette/SwapImage";

/// Look-up texture side, texels.
inline constexpr int kLutSize = 256;

/// Registers the two swap programs with the renderer (idempotent). Each reads "_SwapTex" at
/// column = source red, row = source blue (point sampled), multiplies by "_Color" (rgb) and
/// "_Alpha", and keeps the source texel's own alpha: a source alpha of 0 stays transparent.
void RegisterPaletteShaders();
/// Registers the asset type "PaletteShaderHolder" (and the shaders it names) and the
/// palette tools' "PaletteSwapperAsset" and "PaletteMaker".
void RegisterPaletteTypes(AssetDatabase& db);

/// Decodes an authored palette image (shared per file); null with a logged error on failure.
TexturePtr LoadPaletteTexture(const ImageAsset& palette, const AssetDatabase& db);

class PaletteSwapperAsset;

class PaletteSwapperMethods {
 public:
  PaletteSwapperMethods() = delete;

  /// Always `red_blue`.
  static SwapMethod swapMethod() { return SwapMethod::red_blue; }
  /// A new 256 x 256 look-up texture, point filtered, every texel (0, 0, 0, 0), uploaded.
  static TexturePtr CreateEmptyLUT();
  /// Writes target cell i at the address of base cell i for every base cell (a later cell wins
  /// a shared (red, blue) address; extra target cells are ignored), uploads once, and returns
  /// the base cells' positions. A target shorter than the base is reported (warning) and the
  /// missing cells keep their base colour.
  static std::vector<ColorPosition> ApplyTextureToLUT(const Texture& fromTexture, const Texture& toTexture, Texture& LUT);
  /// Writes each colour at its own address (identity entries), uploads once, returns positions.
  static std::vector<ColorPosition> ApplyColorsToLUT(std::span<const Color32> colors, Texture& LUT);
  /// The "PaletteShaderHolder" asset of the current database, or null (retried while missing).
  static const PaletteShaderHolder* shaderHolder();
  /// The program of the first holder with `method` (image holders when `isUI`), or null.
  static const Shader* GetShader(SwapMethod method, bool isUI);

  /// A new one-row palette of `target`'s distinct colours (all four bytes compared) with alpha
  /// above 0, in first-seen texel order; null when there is none.
  static TexturePtr SampleTexture(const Texture& target);
  /// Writes `texture`'s PNG encoding to `fullPath` atomically, replacing any file there.
  /// False (logged) when it cannot be written.
  static bool SaveTextureAsPNG(const Texture& texture, const std::filesystem::path& fullPath);
  /// The "PaletteSwapperAsset" of the current database, or null (retried while missing).
  static const PaletteSwapperAsset* swapperAsset();
};

}  // namespace kx
