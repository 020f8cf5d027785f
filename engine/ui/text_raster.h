#pragma once
// Text rasterising with SDL_ttf: UTF-8 text to an RGBA texture. Needs no window; fonts are
// opened once per pixel size and kept.
#include <string>
#include <string_view>

#include "engine/render/color.h"
#include "engine/render/texture.h"

namespace kx {

/// The DejaVu Sans font of the fonts-dejavu-core package.
inline constexpr const char* kDefaultFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct TextSize {
  int width = 0;   ///< pixels
  int height = 0;  ///< pixels
};

class TextRasterizer {
 public:
  /// The process-wide rasteriser on kDefaultFontPath.
  static TextRasterizer& Main();

  explicit TextRasterizer(std::string fontPath = kDefaultFontPath);
  ~TextRasterizer();
  TextRasterizer(const TextRasterizer&) = delete;
  TextRasterizer& operator=(const TextRasterizer&) = delete;

  /// True when the font opens (logged once when it does not).
  bool Available(int pixelSize = 32);
  /// Size of one line of text, no wrapping; {0, line height} for empty text.
  TextSize Measure(std::string_view utf8, int pixelSize);
  /// Line height of the font at that size, pixels.
  int LineHeight(int pixelSize);
  /// The text drawn in `color` on a transparent background, wrapped at `wrapWidth` pixels
  /// (0: only at line breaks). Null for empty text or when the font is missing. Row 0 of
  /// the texture is the bottom, as for every texture.
  TexturePtr Render(std::string_view utf8, int pixelSize, Color32 color, int wrapWidth = 0);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace kx
