#pragma once
// Compares a drawn frame with a committed golden image, pixel for pixel.
// KX_UPDATE_GOLDEN=1 rewrites the golden instead (then review it).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/render/frame.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"

namespace kx::testing {

inline std::string ColorText(Color32 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " + std::to_string(c.a) + ")";
}

/// Every channel of `a` within `tolerance` of `b`'s.
inline bool Near(Color32 a, Color32 b, int tolerance) {
  const auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a.r, b.r) <= tolerance && d(a.g, b.g) <= tolerance && d(a.b, b.b) <= tolerance && d(a.a, b.a) <= tolerance;
}

/// Compares `frame` with dir/name.png; `tolerance`: the most any channel may differ, in 1/255 steps.
inline void ExpectMatchesGolden(const FrameBuffer& frame, const std::filesystem::path& dir, const std::string& name,
                                int tolerance = 0) {
  const std::filesystem::path path = dir / (name + ".png");
  Texture shot(1, 1);
  ReadScreen(frame, shot);
  if (const char* update = std::getenv("KX_UPDATE_GOLDEN"); update && std::string(update) == "1") {
    std::filesystem::create_directories(dir);
    auto png = EncodeToPNG(shot);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  std::string error;
  TexturePtr golden = LoadImageFile(path, &error);
  ASSERT_TRUE(golden) << error;
  ASSERT_EQ(golden->Width(), shot.Width());
  ASSERT_EQ(golden->Height(), shot.Height());
  int differing = 0;
  for (int y = 0; y < shot.Height(); ++y)
    for (int x = 0; x < shot.Width(); ++x)
      if (!Near(golden->GetPixel32(x, y), shot.GetPixel32(x, y), tolerance) && differing++ < 5)
        ADD_FAILURE() << name << ": pixel (" << x << ", " << y << ") differs: " << ColorText(shot.GetPixel32(x, y))
                      << " instead of " << ColorText(golden->GetPixel32(x, y));
  EXPECT_EQ(differing, 0) << name;
}

/// Draws the renderer's current scene again on one thread and in 2, 3, 4 and 7 bands, and
/// compares each frame with dir/name.png (the bands must give the bytes of one thread).
inline void ExpectEveryBandCountMatchesGolden(Renderer2D& renderer, const std::filesystem::path& dir,
                                              const std::string& name, int tolerance = 0) {
  const int before = renderer.Bands();
  for (int bands : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(std::to_string(bands) + " bands");
    renderer.SetBands(bands);
    renderer.Render();
    ExpectMatchesGolden(renderer.Frame(), dir, name, tolerance);
  }
  renderer.SetBands(before);
}

}  // namespace kx::testing
