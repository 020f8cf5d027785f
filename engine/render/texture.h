#pragma once
// Textures: 8-bit RGBA images the renderer samples.
//
// Texel order is row by row from the bottom row (y = 0 is the bottom), each row left to
// right. Writes go to the readable copy; the renderer draws from the uploaded copy, which
// only changes on Apply(), so a batch of writes becomes visible in one step.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/render/color.h"

namespace kx {

enum class FilterMode { Point, Bilinear };

/// Creation settings of a texture.
struct TextureDef {
  int width = 0;         ///< texels, >= 0
  int height = 0;        ///< texels, >= 0
  bool mipmaps = false;  ///< recorded only; the software renderer never uses mip levels
  bool linear = false;   ///< colour-space flag; recorded only
  FilterMode filter = FilterMode::Point;
  std::string name;
};

class Texture {
 public:
  /// A texture of all (0, 0, 0, 0); both copies start equal (already uploaded).
  explicit Texture(const TextureDef& def);
  Texture(int width, int height) : Texture(TextureDef{width, height}) {}
  static std::shared_ptr<Texture> Create(const TextureDef& def) { return std::make_shared<Texture>(def); }
  static std::shared_ptr<Texture> Create(int width, int height) { return Create(TextureDef{width, height}); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  FilterMode Filter() const { return filter_; }
  void SetFilter(FilterMode f) { filter_ = f; }
  bool Mipmaps() const { return mipmaps_; }
  bool Linear() const { return linear_; }

  /// Texel (x, y) of the readable copy; coordinates outside the texture are clamped to the edge.
  Color32 GetPixel32(int x, int y) const;
  /// As GetPixel32, channels as floats 0..1.
  Color GetPixel(int x, int y) const { return ToColor(GetPixel32(x, y)); }
  /// Writes texel (x, y) of the readable copy; writes outside the texture are ignored.
  void SetPixel32(int x, int y, Color32 c);
  /// As SetPixel32; channels are clamped to 0..1 and rounded to bytes.
  void SetPixel(int x, int y, Color c) { SetPixel32(x, y, ToColor32(c)); }

  /// Every texel of the readable copy in texel order.
  std::span<const Color32> Pixels32() const { return texels_; }
  std::span<Color32> MutablePixels32() { return texels_; }
  /// Replaces every texel; false (and nothing changed) when the count is not width x height.
  bool SetPixels32(std::span<const Color32> texels);
  /// Every texel as float colours, in texel order.
  std::vector<Color> GetPixels() const;
  /// Fills every texel with one colour.
  void Fill(Color32 c);

  /// Uploads the readable copy: the renderer sees every write made so far.
  void Apply();
  /// The copy the renderer samples (state at the last Apply), in texel order.
  std::span<const Color32> Uploaded() const { return uploaded_; }
  /// Counts Apply calls; lets holders of derived data notice a new upload.
  std::uint64_t UploadCount() const { return uploads_; }
  /// Names the uploaded texels: unique in the process, new on every upload (Apply,
  /// CopyTexture, creation), kept by Clone. Equal stamps mean equal size and uploaded texels,
  /// so caches of derived data key on it (a pointer may be reused by another texture).
  std::uint64_t Stamp() const { return stamp_; }
  /// True when every uploaded texel has alpha 255 (worked out once per upload).
  bool UploadedOpaque() const { return opaque_; }

  /// Point sample of the uploaded copy at texture coordinates u, v in 0..1 (v = 0 bottom),
  /// clamped to the edge.
  Color32 SamplePoint(float u, float v) const;

  /// A new texture with the same size, settings and both copies of this one.
  std::shared_ptr<Texture> Clone() const;

 private:
  int width_ = 0;
  int height_ = 0;
  bool mipmaps_ = false;
  bool linear_ = false;
  FilterMode filter_ = FilterMode::Point;
  std::string name_;
  std::vector<Color32> texels_;
  std::vector<Color32> uploaded_;
  std::uint64_t uploads_ = 0;
  std::uint64_t stamp_ = 0;
  bool opaque_ = false;  // of the uploaded copy

  friend bool CopyTexture(const Texture& src, Texture& dst);
};

using TexturePtr = std::shared_ptr<Texture>;

/// Copies all of `src` into `dst` (both copies, like a device-side copy); false when the sizes
/// differ, nothing copied.
bool CopyTexture(const Texture& src, Texture& dst);

}  // namespace kx
