// The canvas's fast paths against its general path: the same quads drawn both ways must give
// the same bytes, including the cases where the shortcuts could go wrong (flips, edges of the
// frame, clear and half-clear texels, tints, programs of our own, a clear done with the first
// draw). The four-texels-at-a-time kernels are checked against the one-texel formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/src/pixel_ops.h"
#include "tests/engine/render/golden.h"

namespace kx {
namespace {

using testing::ColorText;

// The one-texel blend every path must reproduce: (s * a + d * (255 - a)) / 255 rounded, alpha
// a + d.a * (255 - a) / 255.
Color32 BlendReference(Color32 s, Color32 d) {
  const unsigned a = s.a, inv = 255u - a;
  auto mix = [&](unsigned sc, unsigned dc) {
    const unsigned t = sc * a + dc * inv + 128u;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
  };
  return {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b),
          static_cast<std::uint8_t>(a + MulByte(d.a, static_cast<std::uint8_t>(inv)))};
}

TEST(PixelKernels, BlendSpanMatchesTheOneTexelFormulaForEveryAlpha) {
  // Every source alpha against a spread of colours and destinations, in spans long enough for
  // the grouped code and with odd tails.
  std::mt19937 rng(3);
  for (int a = 0; a < 256; ++a) {
    const int n = 67;
    std::vector<Color32> src(n), dst(n), want(n);
    for (int i = 0; i < n; ++i) {
      src[i] = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                static_cast<std::uint8_t>(a)};
      if (i % 16 == 5) src[i].r = 255, src[i].g = 0;
      dst[i] = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                static_cast<std::uint8_t>(rng())};
      if (i % 9 == 0) dst[i].a = static_cast<std::uint8_t>(i % 2 ? 255 : 0);
      want[i] = BlendReference(src[i], dst[i]);
    }
    BlendSpan(src.data(), dst.data(), n);
    for (int i = 0; i < n; ++i) ASSERT_EQ(dst[i], want[i]) << "alpha " << a << " texel " << i;
  }
  // Exhaustive on colour bytes for a few alphas: (source, destination) every pair.
  for (int a : {1, 77, 128, 254}) {
    std::vector<Color32> src, dst;
    for (int s = 0; s < 256; ++s)
      for (int d = 0; d < 256; ++d) {
        src.push_back({static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(255 - s), static_cast<std::uint8_t>(d),
                       static_cast<std::uint8_t>(a)});
        dst.push_back({static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(255 - d),
                       static_cast<std::uint8_t>(s)});
      }
    std::vector<Color32> out = dst;
    BlendSpan(src.data(), out.data(), static_cast<int>(out.size()));
    for (std::size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], BlendReference(src[i], dst[i])) << "alpha " << a << " at " << i;
  }
}

// BlendSpan takes the eight-texel kernel where the processor has it; the four-texel one is
// checked here on its own.
TEST(PixelKernels, FourTexelKernelsMatchTheOneTexelFormula) {
  std::vector<Color32> src, dst;
  for (int a : {0, 1, 77, 128, 254, 255})
    for (int s = 0; s < 256; s += 3)
      for (int d = 0; d < 256; d += 5) {
        src.push_back({static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(255 - s), static_cast<std::uint8_t>(d),
                       static_cast<std::uint8_t>(a)});
        dst.push_back({static_cast<std::uint8_t>(d), static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(255 - d),
                       static_cast<std::uint8_t>(s)});
      }
  std::vector<Color32> out = dst;
  const std::size_t done = detail::BlendTexelsSse2(src.data(), out.data(), out.size());
  for (std::size_t i = 0; i < done; ++i) ASSERT_EQ(out[i], BlendReference(src[i], dst[i])) << i;
  for (Color32 c : {Color32{200, 10, 90, 1}, Color32{13, 250, 128, 128}, Color32{255, 255, 255, 254}}) {
    std::vector<Color32> one = dst;
    const std::size_t n = detail::BlendColorTexelsSse2(c, one.data(), one.size());
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(one[i], BlendReference(c, dst[i])) << i;
  }
}

TEST(PixelKernels, BlendColorSpanEqualsBlendSpanOfThatColour) {
  std::mt19937 rng(5);
  for (int a : {0, 1, 40, 128, 217, 254, 255}) {
    const Color32 c{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                    static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(a)};
    const int n = 37;
    std::vector<Color32> dst(n);
    for (auto& d : dst)
      d = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
           static_cast<std::uint8_t>(rng())};
    std::vector<Color32> byColor = dst, bySpan = dst, src(n, c);
    BlendColorSpan(c, byColor.data(), n);
    BlendSpan(src.data(), bySpan.data(), n);
    EXPECT_EQ(byColor, bySpan) << "alpha " << a;
  }
}

TEST(PixelKernels, TintSpanMatchesMulByteOnEveryChannel) {
  std::vector<Color32> in;
  for (int v = 0; v < 256; ++v)
    in.push_back({static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(v * 7),
                  static_cast<std::uint8_t>(v * 13)});
  in.push_back({1, 2, 3, 4});  // an odd tail
  for (Color tint : {Color{0.5f, 0.25f, 1.f, 0.75f}, Color{0.01f, 0.99f, 0.f, 1.f}, Color{1.f, 1.f, 1.f, 0.5f}}) {
    std::vector<Color32> out(in.size());
    TintSpan(in, out, tint);
    const Color32 t = ToColor32(tint);
    for (std::size_t i = 0; i < in.size(); ++i)
      ASSERT_EQ(out[i], (Color32{MulByte(in[i].r, t.r), MulByte(in[i].g, t.g), MulByte(in[i].b, t.b), MulByte(in[i].a, t.a)}))
          << i;
  }
}

// A 7x5 picture: opaque body, clear and half-clear texels, an odd column; plus an all-opaque one.
TexturePtr Picture(bool opaque) {
  auto t = Texture::Create(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      Color32 c{static_cast<std::uint8_t>(30 * x + 10), static_cast<std::uint8_t>(40 * y + 5),
                static_cast<std::uint8_t>(x * y * 9), 255};
      if (!opaque) {
        if (x == 0 && y == 0) c.a = 0;
        if (x == 6) c.a = 100;
        if (y == 4 && x > 2) c.a = 0;
      }
      t->SetPixel32(x, y, c);
    }
  t->Apply();
  return t;
}

// A texel-wise program of our own that reads a property: swaps red and blue, scales alpha.
void SwapRedBlue(const ShaderContext& ctx, std::span<const Color32> in, std::span<Color32> out) {
  const float alpha = ctx.GetFloat("_Alpha", 1.f);
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = {in[i].b, in[i].g, in[i].r, MulByte(in[i].a, UnitToByte(alpha))};
}

// A frame that is not one colour, so blending shows.
void Background(FrameBuffer& f) {
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x)
      f.Row(y)[x] = {static_cast<std::uint8_t>(x * 11), static_cast<std::uint8_t>(y * 17), 90,
                     static_cast<std::uint8_t>(x % 3 == 0 ? 255 : 60 + y)};
}

void ExpectSameFrames(const FrameBuffer& fast, const FrameBuffer& general, const std::string& what) {
  int differing = 0;
  for (int y = 0; y < fast.Height(); ++y)
    for (int x = 0; x < fast.Width(); ++x)
      if (!(fast.At(x, y) == general.At(x, y)) && differing++ < 3)
        ADD_FAILURE() << what << ": (" << x << ", " << y << ") fast " << ColorText(fast.At(x, y)) << ", general "
                      << ColorText(general.At(x, y));
  EXPECT_EQ(differing, 0) << what;
}

struct Case {
  const char* name;
  Quad quad;
};

TEST(CanvasFastPaths, DrawTheSameBytesAsTheGeneralPath) {
  const TexturePtr pic = Picture(false), solid = Picture(true);
  const Shader* swap = RegisterShader({.name = "Test/SwapRedBlue", .function = SwapRedBlue, .floats = {{"_Alpha", 1.f}}});
  Material swapped(swap);
  swapped.SetFloat("_Alpha", 0.6f);
  Material reddened(FindShader(kUiDefaultShader));
  reddened.SetColor("_Color", {1.f, 0.3f, 0.3f, 0.9f});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  auto textured = [](const TexturePtr& t, float x0, float y0, float x1, float y1) {
    Quad q{.x0 = x0, .y0 = y0, .x1 = x1, .y1 = y1};
    Canvas::SetFullTexture(q, *t);
    return q;
  };
  std::vector<Case> cases = {
      {"one to one", textured(pic, 3, 4, 10, 9)},
      {"magnified", textured(pic, 1.3f, 0.7f, 30.2f, 22.9f)},
      {"magnified opaque", textured(solid, -2, -3, 40, 27)},
      {"minified", textured(pic, 2, 2, 5.5f, 4)},
      {"flipped in x", textured(pic, 25, 2, 4, 19)},
      {"flipped in y", textured(pic, 4, 19, 25, 2)},
      {"flipped both", textured(solid, 31, 23, 1, 1)},
      {"off the left and bottom", textured(pic, -9, -6, 8, 7)},
      {"off the right and top", textured(pic, 20, 15, 45, 40)},
      {"half a texel rect",
       [&] {
         Quad q = textured(pic, 2, 3, 20, 18);
         q.u0 = 1.5f, q.u1 = 5.25f, q.v0 = 4.5f, q.v1 = 0.5f;
         return q;
       }()},
      {"tinted",
       [&] {
         Quad q = textured(pic, 0, 0, 28, 20);
         q.tint = {0.8f, 0.5f, 1.f, 0.7f};
         return q;
       }()},
      {"clear tint",
       [&] {
         Quad q = textured(solid, 0, 0, 32, 24);
         q.tint = {1, 1, 1, 0};
         return q;
       }()},
      {"material colour",
       [&] {
         Quad q = textured(solid, 2, 2, 30, 20);
         q.material = &reddened;
         return q;
       }()},
      {"own program",
       [&] {
         Quad q = textured(pic, 1, 1, 26, 21);
         q.material = &swapped;
         return q;
       }()},
      {"clipped",
       [&] {
         Quad q = textured(pic, -5, -5, 40, 30);
         q.clip = RectInt{3, 2, 9, 13};
         return q;
       }()},
      {"opaque colour", {.x0 = 2.5f, .y0 = 1, .x1 = 19, .y1 = 12.4f, .tint = {0.2f, 0.9f, 0.4f, 1}}},
      {"half-clear colour", {.x0 = -4, .y0 = 3, .x1 = 50, .y1 = 14, .tint = {0.9f, 0.1f, 0.4f, 0.45f}}},
      {"clear colour", {.x0 = 0, .y0 = 0, .x1 = 32, .y1 = 24, .tint = {1, 1, 1, 0}}},
      {"colour through own program", {.x0 = 4, .y0 = 4, .x1 = 12, .y1 = 20, .tint = {0.3f, 0.6f, 0.9f, 1}, .material = &swapped}},
      {"huge", textured(pic, -1e30f, -1e30f, 1e30f, 1e30f)},
      {"not a number", textured(pic, nan, 0, 10, 10)},
      {"infinite", textured(pic, 0, 0, std::numeric_limits<float>::infinity(), 10)},
  };
  for (const Case& c : cases) {
    FrameBuffer fast(32, 24), general(32, 24);
    Background(fast);
    Background(general);
    Canvas a(fast), b(general);
    b.SetFastPaths(false);
    a.Draw(c.quad);
    b.Draw(c.quad);
    ExpectSameFrames(fast, general, c.name);
  }
  // All of them over one another, with the clear done by the first draw.
  for (bool firstCovers : {true, false}) {
    FrameBuffer fast(32, 24), general(32, 24);
    Canvas a(fast), b(general);
    b.SetFastPaths(false);
    for (Canvas* c : {&a, &b}) {
      c->BeginClear({10, 20, 30, 255});
      if (firstCovers) c->Draw(textured(solid, -1, -1, 33, 25));
      for (const Case& k : cases) c->Draw(k.quad);
      c->FinishClear();
    }
    ExpectSameFrames(fast, general, firstCovers ? "stacked on a covering picture" : "stacked");
  }
}

TEST(CanvasFastPaths, TheFirstDrawDoesThePendingClear) {
  const Color32 bg{10, 20, 30, 255};
  const TexturePtr solid = Picture(true), pic = Picture(false);
  struct First {
    const char* name;
    Quad quad;
  };
  Quad cover{.x0 = -3, .y0 = -2, .x1 = 20, .y1 = 14};
  Canvas::SetFullTexture(cover, *solid);
  Quad rows = cover;  // edge to edge, but only some rows
  rows.y0 = 4, rows.y1 = 9;
  Quad part = cover;  // not edge to edge
  part.x0 = 2;
  Quad holes = cover;  // edge to edge with clear texels
  Canvas::SetFullTexture(holes, *pic);
  Quad clipped = cover;
  clipped.clip = RectInt{0, 0, 16, 5};
  for (const First& f :
       {First{"covering", cover}, First{"some rows", rows}, First{"part of the width", part}, First{"with holes", holes},
        First{"clipped", clipped}, First{"off screen", Quad{.x0 = 50, .y0 = 50, .x1 = 60, .y1 = 60}},
        First{"half-clear colour", Quad{.x0 = 0, .y0 = 0, .x1 = 16, .y1 = 12, .tint = {1, 0, 0, 0.5f}}}}) {
    FrameBuffer fast(16, 12), general(16, 12);
    Background(fast);  // whatever was there before must not show through
    Background(general);
    general.Clear(bg);
    Canvas a(fast), b(general);
    b.SetFastPaths(false);
    a.BeginClear(bg);
    a.Draw(f.quad);
    a.FinishClear();
    b.Draw(f.quad);
    ExpectSameFrames(fast, general, f.name);
  }
  // Nothing drawn: the clear still happens, and reading the frame does it too.
  FrameBuffer f(4, 4);
  Background(f);
  Canvas c(f);
  c.BeginClear(bg);
  EXPECT_EQ(c.Frame().At(3, 3), bg);
  Background(f);
  c.FinishClear();  // already done: leaves the frame alone
  EXPECT_NE(f.At(3, 3), bg);
}

// A whole scene through the renderer both ways: field picture scaled over the screen, flipped
// and tinted sprites, a program of our own, sprites half off the screen, then an interface pass.
TEST(CanvasFastPaths, RendererDrawsTheSameFrameEitherWay) {
  const TexturePtr field = Picture(true), figure = Picture(false);
  const Shader* swap = RegisterShader({.name = "Test/SwapRedBlue", .function = SwapRedBlue, .floats = {{"_Alpha", 1.f}}});
  std::vector<FrameBuffer> frames;
  for (bool fast : {true, false}) {
    Engine engine;
    Renderer2D& r = Renderer2D::Of(engine);
    r.SetResolution(96, 64);
    r.SetFastPaths(fast);
    auto* cam = engine.CreateObject("Main Camera")->AddComponent<Camera>();
    cam->orthographicSize = 4.f;  // 8 px per unit
    cam->backgroundColor = {0.2f, 0.1f, 0.3f, 1.f};
    auto add = [&](const TexturePtr& t, Vec3 at, float ppu, int order) {
      GameObject* o = engine.CreateObject("s");
      o->transform().localPosition = at;
      auto* s = o->AddComponent<SpriteRenderer>();
      s->sprite = Sprite::Create({.texture = t, .rect = {0, 0, t->Width(), t->Height()}, .pixelsPerUnit = ppu});
      s->sortingOrder = order;
      return s;
    };
    add(field, {0.3f, -0.2f, 0}, 0.5f, -100);  // 14 x 10 units: covers the screen
    add(figure, {1, 1, 0}, 2.f, 1)->flipX = true;
    add(figure, {-5.8f, -3.9f, 0}, 1.5f, 2)->color = {1, 0.5f, 0.5f, 0.6f};
    add(figure, {5.5f, 3.5f, 0}, 1.f, 3)->flipY = true;
    SpriteRenderer* own = add(figure, {-2, 2, 0}, 3.f, 4);
    own->SetMaterial(Material::Create(swap));
    own->material().SetFloat("_Alpha", 0.5f);
    r.AddInterfacePass([&](Canvas& c) {
      c.Draw({.x0 = 10, .y0 = 40, .x1 = 80, .y1 = 60, .tint = {0.05f, 0.05f, 0.1f, 0.85f}});
      Quad q{.x0 = 20, .y0 = 44, .x1 = 41, .y1 = 59, .tint = {0, 0, 0, 1}};
      Canvas::SetFullTexture(q, *figure);
      c.Draw(q);
    });
    engine.RunFrame();
    frames.push_back(r.Frame());
  }
  ExpectSameFrames(frames[0], frames[1], "scene");
}

}  // namespace
}  // namespace kx
