/*
 * Draws quads into tiny frame buffers through Canvas and compares single pixels with exact
 * colours, then checks how Material copies its properties and how a frame is read back into a
 * texture. Each test builds its own frame and canvas. A quad takes its texture through
 * SetFullTexture and its material as a raw pointer, so both have to outlive the Draw call. Frame
 * coordinates have y going up, while the frame's memory starts with the top row.
 */
#include "engine/render/canvas.h"

#include <gtest/gtest.h>

#include <limits>

#include "engine/render/shader.h"

namespace kx {
namespace {

constexpr Color32 kBg{0, 0, 0, 255};
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};

// 2x1 texture: left red, right blue.
TexturePtr TwoTexels() {
  auto t = Texture::Create(2, 1);
  t->SetPixel32(0, 0, kRed);
  t->SetPixel32(1, 0, kBlue);
  t->Apply();
  return t;
}

TEST(Canvas, ScalesWithPointSamplingAndMirrors) {
  FrameBuffer f(8, 4);
  f.Clear(kBg);
  Canvas c(f);
  auto t = TwoTexels();
  Quad q{.x0 = 0, .y0 = 0, .x1 = 4, .y1 = 2};
  Canvas::SetFullTexture(q, *t);
  c.Draw(q);
  // Two texels over four pixels give each texel two columns: 0 and 1 red, 2 and 3 blue. The far
  // edges are exclusive, so column 4 and row 2 keep the background.
  EXPECT_EQ(f.At(0, 0), kRed);
  EXPECT_EQ(f.At(1, 1), kRed);
  EXPECT_EQ(f.At(2, 0), kBlue);
  EXPECT_EQ(f.At(3, 1), kBlue);
  EXPECT_EQ(f.At(4, 0), kBg);
  EXPECT_EQ(f.At(0, 2), kBg);
  // Mirrored: x1 < x0.
  Quad m = q;
  m.x0 = 8;
  m.x1 = 4;
  c.Draw(m);
  EXPECT_EQ(f.At(4, 0), kBlue);
  EXPECT_EQ(f.At(7, 0), kRed);
}

TEST(Canvas, ClipsToTheFrameAndTheClipRect) {
  FrameBuffer f(4, 4);
  f.Clear(kBg);
  Canvas c(f);
  // Far outside and huge: nothing breaks.
  c.Draw({.x0 = -1e6f, .y0 = -1e6f, .x1 = -1e5f, .y1 = -1e5f});
  // The y corners are swapped as well as huge, and the zero alpha keeps the frame unchanged even
  // though the quad spans all of it.
  c.Draw({.x0 = -1e30f, .y0 = 1e30f, .x1 = 1e30f, .y1 = -1e30f, .tint = {1, 1, 1, 0}});
  c.Draw({.x0 = std::numeric_limits<float>::quiet_NaN(), .y0 = 0, .x1 = 1, .y1 = 1});
  // The clip rect lets through pixels 1 and 2 on both axes, so the opposite corners (0, 0) and (3,
  // 3) stay background.
  c.Draw({.x0 = -2, .y0 = -2, .x1 = 10, .y1 = 10, .tint = {0, 1, 0, 1}, .clip = RectInt{1, 1, 2, 2}});
  EXPECT_EQ(f.At(0, 0), kBg);
  EXPECT_EQ(f.At(1, 1), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(f.At(2, 2), (Color32{0, 255, 0, 255}));
  EXPECT_EQ(f.At(3, 3), kBg);
}

TEST(Canvas, BlendsStraightAlphaAndTints) {
  FrameBuffer f(2, 1);
  f.Clear({0, 0, 200, 255});
  Canvas c(f);
  c.Draw({.x0 = 0, .y0 = 0, .x1 = 1, .y1 = 1, .tint = {1, 0, 0, 0.5f}});
  // Alpha 0.5 becomes byte 128: red is 255 * 128 / 255 = 128, blue is 200 * 127 / 255 = 99.6,
  // rounded to 100.
  EXPECT_EQ(f.At(0, 0), (Color32{128, 0, 100, 255}));
  // Fully transparent output leaves the frame alone.
  c.Draw({.x0 = 1, .y0 = 0, .x1 = 2, .y1 = 1, .tint = {1, 1, 1, 0}});
  EXPECT_EQ(f.At(1, 0), (Color32{0, 0, 200, 255}));
}

// A program that reads a second texture by name, the way a look-up shader does.
void SwapProgram(const ShaderContext& ctx, std::span<const Color32> in, std::span<Color32> out) {
  const Texture* swap = ctx.GetTexture("_SwapTex");
  const float alpha = ctx.GetFloat("_Alpha", 1.f);
  for (std::size_t i = 0; i < in.size(); ++i) {
    // Blue picks the row and red the column: a red texel reads index 255, a blue one 255 * 256 =
    // 65280. The material must supply _SwapTex, as the pointer is used directly.
    Color32 c = swap->Uploaded()[static_cast<std::size_t>(in[i].b) * swap->Width() + in[i].r];
    c.a = MulByte(c.a, UnitToByte(alpha));
    out[i] = c;
  }
}

TEST(Canvas, RegisteredProgramSamplesANamedTexture) {
  const Shader* s = RegisterShader({.name = "Test/Swap", .function = SwapProgram, .floats = {{"_Alpha", 1.f}}});
  ASSERT_EQ(FindShader("Test/Swap"), s);
  auto lut = Texture::Create(256, 256);
  lut->SetPixel32(255, 0, {1, 2, 3, 255});  // red source -> (1, 2, 3)
  lut->SetPixel32(0, 255, {9, 8, 7, 255});  // blue source -> (9, 8, 7)
  lut->Apply();
  Material m(s);
  m.SetTexture("_SwapTex", lut);
  FrameBuffer f(4, 1);
  // No clear is needed here, because both looked-up colours are opaque and replace whatever the
  // frame held.
  Canvas c(f);
  auto t = TwoTexels();
  Quad q{.x0 = 0, .y0 = 0, .x1 = 4, .y1 = 1, .material = &m};
  Canvas::SetFullTexture(q, *t);
  c.Draw(q);
  EXPECT_EQ(f.At(0, 0), (Color32{1, 2, 3, 255}));
  EXPECT_EQ(f.At(3, 0), (Color32{9, 8, 7, 255}));
}

TEST(Material, StartsWithTheProgramDefaultsAndClonesDeeply) {
  Material m(FindShader(kSpriteDefaultShader));
  EXPECT_EQ(m.GetColor("_Color"), Color::White());
  EXPECT_TRUE(m.HasProperty("_MainTex"));
  EXPECT_FALSE(m.HasProperty("_SwapTex"));
  auto copy = m.Clone();
  copy->SetColor("_Color", {1, 0, 0, 1});
  copy->SetFloat("_Alpha", 0.25f);
  EXPECT_EQ(m.GetColor("_Color"), Color::White());
  EXPECT_EQ(copy->GetFloat("_Alpha"), 0.25f);
  // Getting the fallback back shows that the value set on the clone never reached the original.
  EXPECT_EQ(m.GetFloat("_Alpha", -1.f), -1.f);
}

TEST(Screen, ReadScreenGivesATextureWithTheBottomRowFirst) {
  FrameBuffer f(2, 2);
  f.Clear(kBg);
  f.Row(1)[0] = kRed;  // top left on screen
  // Starts at 1x1 so that the width check proves ReadScreen resizes its target.
  Texture t(1, 1);
  ReadScreen(f, t);
  ASSERT_EQ(t.Width(), 2);
  EXPECT_EQ(t.GetPixel32(0, 1), kRed);
  // Index 2 is row 1 * width 2 + column 0, the start of the upper row.
  EXPECT_EQ(t.Uploaded()[2], kRed);
  EXPECT_EQ(f.Pixels()[0], kRed);  // memory order is top row first
}

}  // namespace
}  // namespace kx
