// Draws whose output rows the canvas keeps from frame to frame: the kept rows must give the
// bytes the general path gives in every frame, and any change to what they were made from (a
// new upload of the texture, another tint, another place, a program's source input) must show
// in the very next frame.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/shader.h"
#include "tests/engine/render/golden.h"

namespace kx {
namespace {

using testing::ColorText;

// 9x6: opaque body, a clear corner, a half-clear column, a clear top row part.
TexturePtr SoftPicture() {
  auto t = Texture::Create(9, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 9; ++x) {
      Color32 c{static_cast<std::uint8_t>(25 * x + 3), static_cast<std::uint8_t>(37 * y + 11),
                static_cast<std::uint8_t>((x + 1) * (y + 2) * 5), 255};
      if (x < 2 && y < 2) c.a = 0;
      if (x == 8) c.a = 140;
      if (y == 5 && x > 3) c.a = 0;
      t->SetPixel32(x, y, c);
    }
  t->Apply();
  return t;
}

// A program whose output is "texel with its red replaced through the `_Map` texture (column =
// red)", telling the canvas so through its source: the mapped picture, made once per
// (picture upload, map upload), counted so the test sees when it is made again.
int g_sources_made = 0;

Color32 MapTexel(Color32 s, const Texture& map) {
  Color32 c = s;
  c.r = map.Uploaded()[s.r % map.Width()].r;
  return c;
}

void MapProgram(const ShaderContext& ctx, std::span<const Color32> in, std::span<Color32> out) {
  const Texture* map = ctx.GetTexture("_Map");
  const Color32 t = ToColor32(ctx.GetColor("_Color", Color::White()));
  for (std::size_t i = 0; i < in.size(); ++i) {
    Color32 c = map ? MapTexel(in[i], *map) : in[i];
    out[i] = {MulByte(c.r, t.r), MulByte(c.g, t.g), MulByte(c.b, t.b), MulByte(c.a, t.a)};
  }
}

std::shared_ptr<const Texture> MapSource(const ShaderContext& ctx, Color32& tint) {
  static std::map<std::pair<std::uint64_t, std::uint64_t>, std::shared_ptr<const Texture>> made;
  const Texture* map = ctx.GetTexture("_Map");
  if (!map || !ctx.mainTexture) return nullptr;
  tint = ToColor32(ctx.GetColor("_Color", Color::White()));
  auto& slot = made[{ctx.mainTexture->Stamp(), map->Stamp()}];
  if (!slot) {
    ++g_sources_made;
    auto t = Texture::Create(ctx.mainTexture->Width(), ctx.mainTexture->Height());
    const auto from = ctx.mainTexture->Uploaded();
    for (std::size_t i = 0; i < from.size(); ++i) t->MutablePixels32()[i] = MapTexel(from[i], *map);
    t->Apply();
    slot = t;
  }
  return slot;
}

const Shader* MapShader() {
  return RegisterShader({.name = "Test/MapRed",
                         .function = MapProgram,
                         .source = MapSource,
                         .colors = {{"_Color", Color::White()}},
                         .textures = {"_MainTex", "_Map"}});
}

TexturePtr Map(std::uint8_t shift) {
  auto t = Texture::Create(256, 1);
  for (int x = 0; x < 256; ++x) t->SetPixel32(x, 0, {static_cast<std::uint8_t>(x + shift), 0, 0, 255});
  t->Apply();
  return t;
}

void Background(FrameBuffer& f) {
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x)
      f.Row(y)[x] = {static_cast<std::uint8_t>(x * 13), static_cast<std::uint8_t>(y * 7), 200,
                     static_cast<std::uint8_t>(x % 2 ? 255 : 90)};
}

int Differing(const FrameBuffer& a, const FrameBuffer& b, const std::string& what) {
  int n = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.At(x, y) == b.At(x, y)) && n++ < 3)
        ADD_FAILURE() << what << ": (" << x << ", " << y << ") " << ColorText(a.At(x, y)) << " vs " << ColorText(b.At(x, y));
  return n;
}

Quad Pictured(const TexturePtr& t, float x0, float y0, float x1, float y1) {
  Quad q{.x0 = x0, .y0 = y0, .x1 = x1, .y1 = y1};
  Canvas::SetFullTexture(q, *t);
  return q;
}

// Frame after frame the same quads (some of them changed in between) through the fast canvas
// and the general one: equal in every frame, and the second frame onward comes from kept rows.
TEST(CanvasKeptRows, EveryFrameGivesTheGeneralPathsBytes) {
  TexturePtr pic = SoftPicture();
  const Shader* mapped = MapShader();
  Material mapMaterial(mapped);
  mapMaterial.SetTexture("_Map", Map(40));
  Material tinted(FindShader(kUiDefaultShader));
  tinted.SetColor("_Color", {0.9f, 0.4f, 1.f, 0.8f});
  FrameBuffer fast(40, 30), general(40, 30);
  Canvas a(fast), b(general);
  b.SetFastPaths(false);
  for (int frame = 0; frame < 4; ++frame) {
    SCOPED_TRACE(frame);
    if (frame == 2) {  // a new upload of the picture, the map and the material's tint
      pic->SetPixel32(4, 3, {1, 2, 3, 77});
      pic->SetPixel32(0, 0, {250, 250, 250, 255});
      pic->Apply();
      mapMaterial.SetTexture("_Map", Map(100));
      tinted.SetColor("_Color", {0.2f, 1.f, 0.5f, 1.f});
    }
    std::vector<Quad> quads = {
        Pictured(pic, -2, -1, 42, 31),         // covers the frame, with holes: the clear shows through
        Pictured(pic, 3.3f, 2.6f, 21.7f, 19),  // magnified, fractional edges
        Pictured(pic, 30, 4, 21, 16),          // mirrored
        Pictured(pic, 1, 20, 10, 26),          // one texel a pixel
        Pictured(pic, 5, 5, 9, 8),             // minified
    };
    Quad tint = Pictured(pic, 8, 1, 36, 14);
    tint.tint = {1.f, 0.6f, 0.3f, 0.7f};
    quads.push_back(tint);
    Quad clipped = Pictured(pic, 0, 0, 40, 30);
    clipped.clip = RectInt{12, 9, 7, 11};
    quads.push_back(clipped);
    Quad withMaterial = Pictured(pic, 20, 10, 39, 29);
    withMaterial.material = &tinted;
    quads.push_back(withMaterial);
    Quad throughSource = Pictured(pic, 2, 8, 29, 27);
    throughSource.material = &mapMaterial;
    throughSource.tint = {0.1f, 0.1f, 0.1f, 0.1f};  // the program ignores the vertex colour
    quads.push_back(throughSource);
    for (Canvas* c : {&a, &b}) {
      c->BeginClear({30, 60, 90, 255});
      for (const Quad& q : quads) c->Draw(q);
      c->FinishClear();
    }
    EXPECT_EQ(Differing(fast, general, "frame " + std::to_string(frame)), 0);
    EXPECT_GT(a.CachedDraws(), 0u);
  }
}

TEST(CanvasKeptRows, AChangeToWhatTheRowsWereMadeFromShowsInTheNextFrame) {
  TexturePtr pic = SoftPicture();
  const Shader* mapped = MapShader();
  Material mapMaterial(mapped);
  TexturePtr map = Map(40);
  mapMaterial.SetTexture("_Map", map);
  FrameBuffer frame(36, 24);
  Canvas c(frame);
  Quad q = Pictured(pic, 0, 0, 36, 24);  // 4 x 4 pixels a texel
  auto draw = [&] {
    Background(frame);
    c.BeginClear({0, 0, 0, 255});
    c.Draw(q);
    c.FinishClear();
  };
  // Texel (4, 3) shows at pixels (16..19, 12..15).
  draw();
  EXPECT_EQ(frame.At(17, 13), pic->Uploaded()[3 * 9 + 4]);
  draw();
  EXPECT_EQ(frame.At(17, 13), pic->Uploaded()[3 * 9 + 4]) << "the kept rows";

  const Color32 before = pic->Uploaded()[3 * 9 + 4];
  pic->SetPixel32(4, 3, {9, 8, 7, 255});
  draw();
  EXPECT_EQ(frame.At(17, 13), before) << "written but not uploaded: not yet shown";
  pic->Apply();
  draw();
  EXPECT_EQ(frame.At(17, 13), (Color32{9, 8, 7, 255})) << "uploaded: shown at once";

  q.tint = {1, 0, 0, 1};
  draw();
  EXPECT_EQ(frame.At(17, 13), (Color32{9, 0, 0, 255})) << "a new tint";

  q.tint = Color::White();
  q.x0 += 4;  // one texel to the right
  q.x1 += 4;
  draw();
  EXPECT_EQ(frame.At(21, 13), (Color32{9, 8, 7, 255})) << "a new place";

  // Through the program's source: the map's upload decides.
  q.material = &mapMaterial;
  draw();
  EXPECT_EQ(frame.At(21, 13), (Color32{49, 8, 7, 255}));
  const int made = g_sources_made;
  draw();
  EXPECT_EQ(g_sources_made, made) << "the source is made once per input";
  map->SetPixel32(9, 0, {200, 0, 0, 255});
  map->Apply();
  draw();
  EXPECT_EQ(frame.At(21, 13), (Color32{200, 8, 7, 255})) << "a new upload of the program's input";
  mapMaterial.SetColor("_Color", {0.5f, 1, 1, 1});
  draw();
  EXPECT_EQ(frame.At(21, 13), (Color32{100, 8, 7, 255})) << "the program's tint";
}

TEST(CanvasKeptRows, RowsNotDrawnInAFrameAreDropped) {
  TexturePtr pic = SoftPicture();
  FrameBuffer frame(32, 32);
  Canvas c(frame);
  c.BeginClear({0, 0, 0, 255});
  for (int i = 0; i < 3; ++i) c.Draw(Pictured(pic, static_cast<float>(i), 0, 20.f + static_cast<float>(i), 12));
  c.FinishClear();
  EXPECT_EQ(c.CachedDraws(), 3u);
  EXPECT_GT(c.CachedTexels(), 0u);
  c.BeginClear({0, 0, 0, 255});
  c.Draw(Pictured(pic, 0, 0, 20, 12));
  c.FinishClear();
  c.BeginClear({0, 0, 0, 255});  // the two not drawn last frame go
  EXPECT_EQ(c.CachedDraws(), 1u);
  c.FinishClear();
  c.BeginClear({0, 0, 0, 255});
  EXPECT_EQ(c.CachedDraws(), 0u);
  EXPECT_EQ(c.CachedTexels(), 0u);
}

}  // namespace
}  // namespace kx
