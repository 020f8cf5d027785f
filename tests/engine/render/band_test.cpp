// The frame drawn in horizontal bands on several threads against the same frame drawn on one:
// the bytes must be the same for any number of bands, with draws across the bands' edges,
// magnified and mirrored pictures, programs of our own, clip rects, a clear done with the first
// draw, a frame with nothing drawn and a pass that reads the frame half-way.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"
#include "tests/engine/render/golden.h"

namespace kx {
namespace {

constexpr int kBandCounts[] = {2, 3, 4, 7};

// A picture with opaque, clear and half-clear texels and a distinct colour per texel.
TexturePtr Picture(int w, int h, unsigned seed) {
  auto t = Texture::Create(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned k = rng() % 8;
      const std::uint8_t a = k < 4 ? 255 : k < 6 ? 0 : static_cast<std::uint8_t>(rng() % 256);
      t->SetPixel32(
          x, y, {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(x * 9), static_cast<std::uint8_t>(y * 7), a});
    }
  t->Apply();
  return t;
}

// A program of our own that reads a property: channels swapped, alpha scaled by "_Alpha".
void SwapProgram(const ShaderContext& ctx, std::span<const Color32> in, std::span<Color32> out) {
  const auto a = static_cast<std::uint8_t>(ctx.GetFloat("_Alpha", 1.f) * 255.f);
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = {in[i].b, in[i].r, in[i].g, MulByte(in[i].a, a)};
}

// Everything the renderer draws in a frame: sprites through the camera (some magnified, some
// mirrored, one with a program of its own), then an interface pass of quads, among them one
// row high quads on each band edge of every band count tested.
class BandScene {
 public:
  BandScene(int width, int height) : renderer_(Renderer2D::Of(engine_)) {
    renderer_.SetResolution(width, height);
    auto* camera = engine_.CreateObject("Main Camera")->AddComponent<Camera>();
    camera->orthographicSize = static_cast<float>(height) / 16.f;  // 8 px per unit
    camera->backgroundColor = {0.2f, 0.5f, 0.1f, 1.f};
    const ShaderDef def{.name = "Test/Swap", .function = SwapProgram, .floats = {{"_Alpha", 1.f}}};
    auto swapped = Material::Create(RegisterShader(def));
    swapped->SetFloat("_Alpha", 0.6f);
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> x(-static_cast<float>(width) / 16.f, static_cast<float>(width) / 16.f);
    std::uniform_real_distribution<float> y(-static_cast<float>(height) / 16.f, static_cast<float>(height) / 16.f);
    std::uniform_real_distribution<float> scale(0.4f, 3.7f);
    for (int i = 0; i < 40; ++i) {
      pictures_.push_back(Picture(5 + i % 9, 4 + i % 7, static_cast<unsigned>(i)));
      GameObject* o = engine_.CreateObject("sprite");
      o->transform().localPosition = {x(rng), y(rng), 0};
      o->transform().localScale = {scale(rng), scale(rng), 1};
      auto* r = o->AddComponent<SpriteRenderer>();
      const TexturePtr& t = pictures_.back();
      r->sprite = Sprite::Create({.texture = t, .rect = {0, 0, t->Width(), t->Height()}, .pixelsPerUnit = 4});
      r->flipX = i % 3 == 0;
      r->flipY = i % 5 == 0;
      r->sortingOrder = i % 4;
      if (i % 6 == 1) r->color = {1, 0.7f, 0.4f, 0.8f};
      if (i % 7 == 2) r->SetMaterial(swapped);
    }
    renderer_.AddInterfacePass([this, width, height, swapped](Canvas& c) {
      for (int bands : kBandCounts)
        for (int k = 1; k < bands; ++k) {
          const float edge = static_cast<float>(height * k / bands);
          Quad below{.x0 = 2, .y0 = edge - 1, .x1 = static_cast<float>(width) / 2, .y1 = edge, .tint = {1, 0, 0, 0.5f}};
          Quad across{
              .x0 = static_cast<float>(width) / 2, .y0 = edge - 0.7f, .x1 = static_cast<float>(width) - 3, .y1 = edge + 0.9f};
          Canvas::SetFullTexture(across, *pictures_[static_cast<std::size_t>(k)]);
          c.Draw(below);
          c.Draw(across);
        }
      // A magnified mirrored picture clipped to a rect whose edges fall inside bands.
      Quad panel{.x0 = static_cast<float>(width) - 1,
                 .y0 = 3.3f,
                 .x1 = 4,
                 .y1 = static_cast<float>(height) - 2.6f,
                 .clip = RectInt{5, height / 5, width - 9, height / 2}};
      Canvas::SetFullTexture(panel, *pictures_[3]);
      panel.material = swapped.get();
      c.Draw(panel);
      Quad shade{.x0 = -5,
                 .y0 = static_cast<float>(height) * 0.6f,
                 .x1 = static_cast<float>(width) + 5,
                 .y1 = static_cast<float>(height) + 9,
                 .tint = {0, 0, 0.2f, 0.3f}};
      c.Draw(shade);
    });
  }

  /// Draws one frame in `bands` bands; its pixels.
  std::vector<Color32> Draw(int bands, bool fast = true) {
    renderer_.SetBands(bands);
    renderer_.SetFastPaths(fast);
    renderer_.Render();
    const auto px = renderer_.Frame().Pixels();
    return {px.begin(), px.end()};
  }
  Engine& engine() { return engine_; }
  Renderer2D& renderer() { return renderer_; }

 private:
  Engine engine_;
  Renderer2D& renderer_;
  std::vector<TexturePtr> pictures_;
};

// Index and colours of the first differing pixel, for the failure message.
std::string FirstDifference(const std::vector<Color32>& a, const std::vector<Color32>& b) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!(a[i] == b[i]))
      return "pixel " + std::to_string(i) + ": " + testing::ColorText(a[i]) + " vs " + testing::ColorText(b[i]);
  return "none";
}

TEST(RenderBands, EveryBandCountGivesTheBytesOfOneThread) {
  // Odd sizes, so the bands are of unequal height; fast paths on and off.
  for (auto [w, h] : {std::pair{161, 97}, std::pair{64, 48}}) {
    BandScene scene(w, h);
    for (bool fast : {true, false}) {
      const std::vector<Color32> one = scene.Draw(1, fast);
      for (int bands : kBandCounts) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + ", " + std::to_string(bands) + " bands, fast " +
                     std::to_string(fast));
        // Several frames: the band edges follow each band's measured time, the bytes stay.
        for (int frame = 0; frame < 3; ++frame) {
          const std::vector<Color32> banded = scene.Draw(bands, fast);
          EXPECT_EQ(banded, one) << "frame " << frame << ": " << FirstDifference(banded, one);
        }
      }
    }
  }
}

TEST(RenderBands, MoreBandsThanRowsAndAFrameWithNothingDrawn) {
  BandScene scene(23, 5);
  const std::vector<Color32> one = scene.Draw(1);
  EXPECT_EQ(scene.Draw(Renderer2D::kMaxBands), one);

  // Nothing drawn: every row of a frame that held other pixels becomes the background (opaque
  // black without a camera).
  for (bool withCamera : {false, true}) {
    Engine bare;
    Renderer2D& empty = Renderer2D::Of(bare);
    empty.SetResolution(19, 13);
    Color32 background{0, 0, 0, 255};
    if (withCamera) {
      auto* camera = bare.CreateObject("Main Camera")->AddComponent<Camera>();
      camera->backgroundColor = {0.2f, 0.4f, 0.6f, 1.f};
      background = ToColor32(camera->backgroundColor);
    }
    for (int bands : {1, 3, 7}) {
      SCOPED_TRACE(std::to_string(bands) + " bands, camera " + std::to_string(withCamera));
      for (Color32& c : empty.Frame().MutablePixels()) c = {9, 9, 9, 9};
      empty.SetBands(bands);
      empty.Render();
      for (Color32 c : empty.Frame().Pixels()) ASSERT_EQ(c, background);
    }
  }
}

TEST(RenderBands, APassReadingTheFrameSeesWhatWasDrawnBeforeIt) {
  // As the plain particles do: a quad, then a look at the frame and pixels written straight
  // into it, then a quad over those.
  for (int bands : {1, 4}) {
    SCOPED_TRACE(bands);
    Engine engine;
    Renderer2D& renderer = Renderer2D::Of(engine);
    renderer.SetResolution(30, 20);
    renderer.SetBands(bands);
    Color32 seen{};
    renderer.AddInterfacePass([&](Canvas& c) {
      c.Draw(Quad{.x0 = 0, .y0 = 0, .x1 = 30, .y1 = 20, .tint = {1, 0, 0, 1}});
      FrameBuffer& f = c.Frame();
      seen = f.At(15, 10);
      for (int y = 0; y < 20; ++y) f.Row(y)[3] = {0, 0, 255, 255};
      c.Draw(Quad{.x0 = 0, .y0 = 10, .x1 = 30, .y1 = 20, .tint = {0, 1, 0, 0.5f}});
    });
    renderer.Render();
    EXPECT_EQ(seen, (Color32{255, 0, 0, 255}));
    EXPECT_EQ(renderer.Frame().At(3, 2), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(renderer.Frame().At(3, 15), (Color32{0, 128, 127, 255}));
    EXPECT_EQ(renderer.Frame().At(20, 15), (Color32{127, 128, 0, 255}));
  }
}

}  // namespace
}  // namespace kx
