#pragma once
// Palette editing tools: the live palette (colours edited while the scene runs), the palette
// maker (a base palette sampled into colour pairs, written back as a picture), sampling a
// sprite sheet's colours and saving textures as PNG. Developers run them through kxpalette.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/graphics.h"
#include "game/palette/palette_swapper.h"

namespace kx {

/// Error of the palette maker without a base palette.
inline constexpr std::string_view kNoBasePaletteError = "You need a assign a base palette first!";
/// Warning of the palette maker with no pairs.
inline constexpr std::string_view kNoColorSwapsWarning = "No color swaps found!";
/// Asset name of the tools' settings.
inline constexpr std::string_view kPaletteSwapperAssetName = "PaletteSwapperAsset";
/// Folder under the data folder that every made palette goes below.
inline constexpr std::string_view kMadePalettesFolder = "palettes";

/// One editable pair of the palette maker (float colours, RGBA 0..1).
struct ColorSwap {
  Color baseColor;
  Color targetColor;
  friend bool operator==(const ColorSwap&, const ColorSwap&) = default;
};

/// The authoring tools' settings (asset "PaletteSwapperAsset").
class PaletteSwapperAsset : public Asset {
 public:
  AssetRef<ImageAsset> fromTexture;  ///< base palette of a new look-up texture
  AssetRef<ImageAsset> toTexture;    ///< target palette of it
  std::string lutPath = "New LUTs";  ///< folder (under the data folder's palettes/) of new look-up textures
  SwapMethod swapMethod = SwapMethod::red_blue;
  AssetRef<ImageAsset> textureToSample;         ///< sheet whose colours are sampled
  std::string samplePath = "Sampled Textures";  ///< folder of sampled palettes
};

/// Samples a base palette into colour pairs and writes the recoloured palette as a picture.
class PaletteMaker : public Asset {
 public:
  AssetRef<ImageAsset> basePaletteImage;        ///< authored ("basePalette")
  TexturePtr basePalette;                       ///< the decoded palette (loaded from the image on first use)
  std::string targetPath = "Created Palettes";  ///< folder under the data folder's palettes/
  std::vector<ColorSwap> colorSwaps;

  /// The base palette texture (decoded from `basePaletteImage` when not set yet), or null.
  const Texture* BasePalette();
  /// `colorSwaps` becomes one pair (base = target = the cell) per cell of the base palette,
  /// in texel order. Error log and no change without a base palette.
  void SamplePalette();
  /// Writes a copy of the base palette whose cell i is `colorSwaps` i's target (rounded to the
  /// nearest byte) to dataFolder/palettes/targetPath/<name><millisecond>_new.png. Cells
  /// without a pair keep their base colour (the count mismatch is reported). Returns the path
  /// written; empty (logged) without a base palette, without pairs, with a target path that
  /// leaves its folder, or when the file cannot be written.
  std::filesystem::path CreatePalette(const std::filesystem::path& dataFolder, int millisecond);
  /// As above with the millisecond (0-999) of the current local time.
  std::filesystem::path CreatePalette(const std::filesystem::path& dataFolder);
  /// The asset as JSON text (the format its loader reads), pairs included.
  std::string ToJson() const;
};

/// Registers "PaletteSwapperAsset" and "PaletteMaker".
void RegisterPaletteToolTypes(AssetDatabase& db);

/// A folder path below `dataFolder`/palettes/; empty for an absolute path or one with "..".
std::filesystem::path MadePaletteFolder(const std::filesystem::path& dataFolder, std::string_view relative);

/// Recolours its renderers from colours edited live: base colours and their replacements,
/// re-applied in the frame a change is seen (alpha changes alone are not noticed).
class LivePalette : public Component {
 public:
  std::vector<Handle<SpriteRenderer>> spriteRenders;
  std::vector<Handle<ui::Image>> imageRenders;
  std::vector<Color32> paletteColors;       ///< the editable base colours
  std::vector<Color32> deltaPaletteColors;  ///< base colours as last seen
  std::vector<Color32> targetColors;        ///< the editable replacement of each base colour
  std::vector<Color32> deltaColors;         ///< replacements as last seen
  std::vector<Color32> baseColors;          ///< base colours rebuilt from the positions, alpha 255
  TexturePtr storedLut;
  std::vector<ColorPosition> colorPositions;

  /// Rewrites the identity entries of `paletteColors` and resamples.
  void LoadTargetPalette();
  /// Rebuilds baseColors, deltaColors, deltaPaletteColors and the missing targetColors.
  void ColorSample();
  /// Gives every sprite its own swap material and all images one shared one, all with `lut`.
  void LoadLUT(const TexturePtr& lut);
  /// Writes every replacement at its base colour's texel; one upload.
  void UpdateColors();
  /// Writes `newColor` (alpha included) at the texel of base colour `index` (ignored when
  /// there is no such base colour).
  void SetNewColor(Color32 newColor, int index);

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
};

}  // namespace kx
