#pragma once
// The RGBA frame the software renderer draws into and the window shows.
#include <cstdint>
#include <span>
#include <vector>

#include "engine/render/color.h"
#include "engine/render/texture.h"

namespace kx {

/// Screen pixels; origin at the bottom-left corner, y up (the same as screen points).
struct RectInt {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const RectInt&, const RectInt&) = default;
  bool Empty() const { return width <= 0 || height <= 0; }
  /// The overlap of two rectangles (empty when they do not meet).
  RectInt Intersect(const RectInt& o) const;
};

class FrameBuffer {
 public:
  FrameBuffer() = default;
  FrameBuffer(int width, int height) { Resize(width, height); }

  /// Resizes (contents become undefined, then cleared to transparent black).
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  RectInt Bounds() const { return {0, 0, width_, height_}; }

  /// Pixels in memory order: the top row first, each row left to right (ready to show).
  std::span<const Color32> Pixels() const { return pixels_; }
  std::span<Color32> MutablePixels() { return pixels_; }
  /// Row `y` in screen coordinates (0 = bottom row).
  Color32* Row(int y) { return pixels_.data() + static_cast<std::size_t>(height_ - 1 - y) * width_; }
  const Color32* Row(int y) const { return pixels_.data() + static_cast<std::size_t>(height_ - 1 - y) * width_; }
  /// Pixel at screen (x, y), y up; transparent black outside.
  Color32 At(int x, int y) const;
  void Clear(Color32 c);

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<Color32> pixels_;
};

/// Reads the whole drawn frame into `dst` at (0, 0) (like reading the screen into a texture):
/// `dst` is resized to the frame size when it differs, then uploaded.
void ReadScreen(const FrameBuffer& frame, Texture& dst);
/// The drawn frame as a new uploaded texture.
TexturePtr CaptureScreen(const FrameBuffer& frame);

}  // namespace kx
