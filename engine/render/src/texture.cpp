/*
 * Keeps two sets of texels: the working set that the pixel setters change, and the uploaded set
 * that SamplePoint reads. Edits stay out of sampling until Apply copies them across, renews the
 * stamp and works out again whether the texture is opaque.
 */
#include "engine/render/texture.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kx {
namespace {

// One atomic counter serves all textures, so no two uploads share a stamp, even from different
// threads, and 0 is not handed out.
std::uint64_t NewStamp() {
  static std::atomic<std::uint64_t> next{0};
  return ++next;
}

}  // namespace

// Negative sizes become 0. Only an empty texture starts as opaque, which agrees with Apply, where
// all_of holds for no texels.
Texture::Texture(const TextureDef& def)
    : width_(std::max(0, def.width)),
      height_(std::max(0, def.height)),
      mipmaps_(def.mipmaps),
      linear_(def.linear),
      filter_(def.filter),
      name_(def.name),
      texels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_)),
      uploaded_(texels_.size()),
      stamp_(NewStamp()),
      opaque_(uploaded_.empty()) {}

Color32 Texture::GetPixel32(int x, int y) const {
  if (texels_.empty()) return {};
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return texels_[static_cast<std::size_t>(y) * width_ + x];
}

void Texture::SetPixel32(int x, int y, Color32 c) {
  // Writes outside the texture are dropped, whereas GetPixel32 clamps to the nearest edge texel.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  texels_[static_cast<std::size_t>(y) * width_ + x] = c;
}

bool Texture::SetPixels32(std::span<const Color32> texels) {
  if (texels.size() != texels_.size()) return false;
  std::copy(texels.begin(), texels.end(), texels_.begin());
  return true;
}

std::vector<Color> Texture::GetPixels() const {
  std::vector<Color> out;
  out.reserve(texels_.size());
  for (Color32 c : texels_) out.push_back(ToColor(c));
  return out;
}

void Texture::Fill(Color32 c) { std::fill(texels_.begin(), texels_.end(), c); }

void Texture::Apply() {
  uploaded_ = texels_;
  ++uploads_;
  stamp_ = NewStamp();
  // Worked out here rather than on first use, so readers on several threads only read it.
  opaque_ = std::all_of(uploaded_.begin(), uploaded_.end(), [](Color32 c) { return c.a == 255; });
}

Color32 Texture::SamplePoint(float u, float v) const {
  if (uploaded_.empty()) return {};
  int x = static_cast<int>(std::floor(u * static_cast<float>(width_)));
  int y = static_cast<int>(std::floor(v * static_cast<float>(height_)));
  // Needed even for u = 1: at width 4 it gives column 4, which becomes 3.
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  return uploaded_[static_cast<std::size_t>(y) * width_ + x];
}

std::shared_ptr<Texture> Texture::Clone() const { return std::make_shared<Texture>(*this); }

bool CopyTexture(const Texture& src, Texture& dst) {
  if (src.Width() != dst.Width() || src.Height() != dst.Height()) return false;
  // Returns before the stamp changes, as nothing in the texture does.
  if (&src == &dst) return true;
  // The working texels go along with the uploaded ones, so edits not yet applied in src are
  // pending in dst too.
  dst.texels_ = src.texels_;
  dst.uploaded_ = src.uploaded_;
  ++dst.uploads_;
  dst.stamp_ = NewStamp();
  dst.opaque_ = src.opaque_;
  return true;
}

}  // namespace kx
