/*
 * Sizes, clears and reads a frame of Color32 texels, and copies it into textures. Rows lie end to
 * end, width_ texels each, so after Resize the buffer holds width_ * height_ texels, which Clear
 * relies on. CaptureScreen creates a texture and hands it to ReadScreen for the copy.
 */
#include "engine/render/frame.h"

#include <algorithm>
#include <cstring>

namespace kx {

RectInt RectInt::Intersect(const RectInt& o) const {
  const int l = std::max(x, o.x), b = std::max(y, o.y);
  const int r = std::min(x + width, o.x + o.width), t = std::min(y + height, o.y + o.height);
  // Rectangles that only touch count as disjoint: spans 0..4 and 4..8 give l = r = 4, hence zero
  // size, never a negative one.
  if (r <= l || t <= b) return {l, b, 0, 0};
  return {l, b, r - l, t - b};
}

void FrameBuffer::Resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  // Assigning resets every texel, so old contents are lost even at an unchanged size.
  pixels_.assign(static_cast<std::size_t>(width_) * height_, Color32{});
}

Color32 FrameBuffer::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return {};
  return Row(y)[x];
}

void FrameBuffer::Clear(Color32 c) {
  if (pixels_.empty()) return;
  // memset repeats one byte, so all four channels must match: 0,0,0,0 qualifies, 0,0,0,255
  // doesn't.
  if (c.r == c.g && c.g == c.b && c.b == c.a) {
    std::memset(static_cast<void*>(pixels_.data()), c.r, pixels_.size() * sizeof(Color32));
    return;
  }
  // One row by hand, the rest as block copies (far faster than a per-texel fill).
  std::fill(pixels_.begin(), pixels_.begin() + width_, c);
  const std::size_t row = static_cast<std::size_t>(width_) * sizeof(Color32);
  auto* base = reinterpret_cast<unsigned char*>(pixels_.data());
  for (int y = 1; y < height_; ++y) std::memcpy(base + y * row, base, row);
}

void ReadScreen(const FrameBuffer& frame, Texture& dst) {
  const int w = frame.Width(), h = frame.Height();
  if (dst.Width() != w || dst.Height() != h) {
    TextureDef def{w, h, dst.Mipmaps(), dst.Linear(), dst.Filter(), dst.Name()};
    dst = Texture(def);
  }
  // Taken after the possible replacement above, which would leave an earlier span dangling.
  auto texels = dst.MutablePixels32();
  // Texture rows run bottom-up, which is exactly the frame's screen-row order.
  for (int y = 0; y < h; ++y) {
    std::memcpy(texels.data() + static_cast<std::size_t>(y) * w, frame.Row(y), static_cast<std::size_t>(w) * 4);
  }
  dst.Apply();
}

TexturePtr CaptureScreen(const FrameBuffer& frame) {
  auto t = Texture::Create(frame.Width(), frame.Height());
  ReadScreen(frame, *t);
  return t;
}

}  // namespace kx
