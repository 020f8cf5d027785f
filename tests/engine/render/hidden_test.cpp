// Pixels hidden under later opaque draws are left out when a frame is drawn: what the canvas
// leaves out, what the renderer finds covered (only pixels a later draw surely writes with an
// opaque texel, whatever lies under them), and frames with skipping on and off compared byte
// for byte over random scenes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "engine/render/src/occlusion.h"
#include "tests/engine/render/golden.h"

namespace kx {
namespace {

using detail::ColumnSpan;
using detail::CoveredBand;
using detail::CoveredRows;

// A picture: kind 0 all opaque, 1 an opaque middle in a clear and half-clear border, 2 any
// alpha per texel.
TexturePtr Picture(int w, int h, int kind, unsigned seed) {
  auto t = Texture::Create(w, h);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t a = 255;
      if (kind == 1 && (x < 2 || y < 1 || x >= w - 1 - y % 3 || y >= h - 1)) a = (x + y) % 2 ? 0 : 100;
      if (kind == 2) a = rng() % 3 == 0 ? 255 : static_cast<std::uint8_t>(rng() % 255);
      t->SetPixel32(
          x, y, {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(x * 17), static_cast<std::uint8_t>(y * 29), a});
    }
  t->Apply();
  return t;
}

// A program of our own whose output is always opaque: still never trusted to cover.
void OpaqueSwap(const ShaderContext&, std::span<const Color32> in, std::span<Color32> out) {
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = {in[i].g, in[i].b, in[i].r, 255};
}

const Material& OwnProgram() {
  static const MaterialPtr m = Material::Create(RegisterShader(ShaderDef{.name = "Test/OpaqueSwap", .function = OpaqueSwap}));
  return *m;
}

std::vector<Color32> Pixels(const FrameBuffer& f) { return {f.Pixels().begin(), f.Pixels().end()}; }

void Fill(FrameBuffer& f, unsigned seed) {
  std::mt19937 rng(seed);
  for (Color32& c : f.MutablePixels())
    c = {static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
         static_cast<std::uint8_t>(rng())};
}

// Random quads over a w x h frame: plain colours and pictures of every kind, opaque and
// translucent tints, magnified, shrunk, mirrored, part of a picture, clipped, through the
// default program or one of our own.
std::vector<Quad> RandomQuads(int w, int h, int count, unsigned seed, const std::vector<TexturePtr>& pictures) {
  std::mt19937 rng(seed);
  auto real = [&rng](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
  std::vector<Quad> quads;
  for (int i = 0; i < count; ++i) {
    Quad q;
    const float fw = static_cast<float>(w), fh = static_cast<float>(h);
    q.x0 = real(-0.2f * fw, 0.9f * fw);
    q.y0 = real(-0.2f * fh, 0.9f * fh);
    q.x1 = q.x0 + real(1.f, 0.9f * fw);
    q.y1 = q.y0 + real(1.f, 0.9f * fh);
    if (rng() % 4 == 0) std::swap(q.x0, q.x1);
    if (rng() % 5 == 0) std::swap(q.y0, q.y1);
    const unsigned kind = rng() % 8;
    if (kind >= 2) {
      const Texture& t = *pictures[rng() % pictures.size()];
      Canvas::SetFullTexture(q, t);
      if (rng() % 3 == 0) {  // part of the picture, maybe mirrored in the source
        q.u0 = real(0.f, static_cast<float>(t.Width()) / 2);
        q.u1 = real(q.u0 + 1, static_cast<float>(t.Width()));
        q.v0 = real(0.f, static_cast<float>(t.Height()) / 2);
        q.v1 = real(q.v0 + 1, static_cast<float>(t.Height()));
        if (rng() % 2) std::swap(q.u0, q.u1);
      }
    }
    q.tint = rng() % 4 == 0   ? Color{1, 0.8f, 0.6f, real(0.f, 1.f)}
             : rng() % 3 == 0 ? Color{0.3f, 0.9f, 0.5f, 1}
                              : Color::White();
    if (rng() % 7 == 0) q.material = &OwnProgram();
    if (rng() % 5 == 0) {
      const int cx = static_cast<int>(rng() % static_cast<unsigned>(w)),
                cy = static_cast<int>(rng() % static_cast<unsigned>(h));
      q.clip = RectInt{cx, cy, static_cast<int>(rng() % static_cast<unsigned>(w)),
                       static_cast<int>(rng() % static_cast<unsigned>(h))};
    }
    quads.push_back(q);
  }
  return quads;
}

std::vector<TexturePtr> SomePictures() {
  std::vector<TexturePtr> p;
  for (int k = 0; k < 9; ++k) p.push_back(Picture(3 + k * 5 % 17, 2 + k * 7 % 13, k % 3, static_cast<unsigned>(k)));
  return p;
}

// Pixels `q` writes with the same opaque texel whatever lies under them: drawn alone over two
// different frames, they come out the same with alpha 255.
std::vector<bool> WrittenOpaque(const Quad& q, int w, int h) {
  FrameBuffer a(w, h), b(w, h);
  a.Clear({1, 2, 3, 4});
  b.Clear({250, 251, 252, 253});
  Canvas ca(a), cb(b);
  ca.Draw(q);
  cb.Draw(q);
  std::vector<bool> fixed(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      fixed[static_cast<std::size_t>(y * w + x)] = a.At(x, y) == b.At(x, y) && a.At(x, y).a == 255;
  return fixed;
}

// Calls f(x, y) for every pixel `c` names.
template <class F>
void ForCovered(const CoveredRows& c, F&& f) {
  for (const CoveredBand& band : c.bands)
    for (int y = band.y0; y < band.y1; ++y)
      for (int k = band.first; k < band.last; ++k)
        for (int x = c.spans[static_cast<std::size_t>(k)].x0; x < c.spans[static_cast<std::size_t>(k)].x1; ++x) f(x, y);
}

TEST(HiddenPixels, CoveredIsOnlyWhatALaterDrawWritesOpaque) {
  // Every pixel found covered for a draw (or the clear) is written opaque by a draw after it;
  // and the scenes do cover something, so the check is not empty.
  const std::vector<TexturePtr> pictures = SomePictures();
  int covered_total = 0;
  for (unsigned seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const int w = 37 + static_cast<int>(seed % 5) * 11, h = 23 + static_cast<int>(seed % 3) * 9;
    const std::vector<Quad> quads = RandomQuads(w, h, 14, seed, pictures);
    FrameBuffer frame(w, h);
    Canvas measure(frame);
    detail::Occlusion occlusion;
    occlusion.Compute(measure, quads);
    // later[i]: written opaque by some draw after draw i.
    std::vector<std::vector<bool>> later(quads.size() + 1, std::vector<bool>(static_cast<std::size_t>(w * h)));
    for (std::size_t i = quads.size(); i-- > 0;) {
      const std::vector<bool> mine = WrittenOpaque(quads[i], w, h);
      for (std::size_t p = 0; p < mine.size(); ++p) later[i][p] = later[i + 1][p] || mine[p];
    }
    for (std::size_t i = 0; i <= quads.size(); ++i) {
      // i == quads.size(): the clear, covered by everything.
      const CoveredRows c = i < quads.size() ? occlusion.Of(i) : occlusion.OfClear();
      const std::vector<bool>& by = i < quads.size() ? later[i + 1] : later[0];
      ForCovered(c, [&](int x, int y) {
        ++covered_total;
        ASSERT_TRUE(x >= 0 && x < w && y >= 0 && y < h) << x << ", " << y;
        EXPECT_TRUE(by[static_cast<std::size_t>(y * w + x)]) << "draw " << i << " pixel " << x << ", " << y;
      });
    }
  }
  EXPECT_GT(covered_total, 5000);
}

TEST(HiddenPixels, WhatCoversAndWhatDoesNot) {
  // One draw under one other, 40 x 30: the pixels found covered against those expected.
  const TexturePtr opaque = Picture(4, 3, 0, 1);
  const TexturePtr framed = Picture(10, 6, 1, 2);  // opaque middle, clear border
  const Quad under{.x0 = 0, .y0 = 0, .x1 = 40, .y1 = 30, .tint = {0.5f, 0.5f, 0.5f, 1}};
  struct Case {
    const char* what;
    Quad over;
    bool covers;
  };
  Quad picture{.x0 = 5, .y0 = 4, .x1 = 25, .y1 = 19};
  Canvas::SetFullTexture(picture, *opaque);
  Quad mirrored = picture;
  std::swap(mirrored.x0, mirrored.x1);
  std::swap(mirrored.y0, mirrored.y1);
  Quad clipped = picture;
  clipped.clip = RectInt{10, 0, 5, 12};
  Quad border{.x0 = 38, .y0 = 2, .x1 = 3, .y1 = 27};  // magnified and mirrored
  Canvas::SetFullTexture(border, *framed);
  Quad translucent = picture;
  translucent.tint = {1, 1, 1, 0.99f};
  Quad own = picture;
  own.material = &OwnProgram();
  const std::vector<Case> cases = {
      {"opaque colour", {.x0 = 2.5f, .y0 = 3, .x1 = 17.5f, .y1 = 40}, true},
      {"opaque picture", picture, true},
      {"mirrored", mirrored, true},
      {"clipped", clipped, true},
      {"opaque middle of a framed picture", border, true},
      {"translucent colour", {.x0 = 0, .y0 = 0, .x1 = 40, .y1 = 30, .tint = {1, 0, 0, 0.5f}}, false},
      {"translucent tint", translucent, false},
      {"program of our own", own, false},
      {"outside the frame", {.x0 = 50, .y0 = 0, .x1 = 60, .y1 = 30}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameBuffer frame(40, 30);
    Canvas measure(frame);
    detail::Occlusion occlusion;
    const std::vector<Quad> quads{under, c.over};
    occlusion.Compute(measure, quads);
    const std::vector<bool> written = WrittenOpaque(c.over, 40, 30);
    std::vector<bool> covered(written.size());
    ForCovered(occlusion.Of(0), [&](int x, int y) { covered[static_cast<std::size_t>(y * 40 + x)] = true; });
    if (c.covers) {
      // Rows of a framed picture keep their longest opaque run; the rest are whole.
      int missed = 0;
      for (std::size_t p = 0; p < written.size(); ++p) missed += written[p] && !covered[p];
      EXPECT_EQ(covered, written) << missed << " opaque pixels not found covered";
    } else {
      EXPECT_TRUE(occlusion.Of(0).bands.empty());
    }
    EXPECT_TRUE(occlusion.Of(1).bands.empty());  // nothing after the last draw
  }
}

TEST(HiddenPixels, TheCanvasLeavesOutExactlyTheCoveredPixels) {
  // DrawUnder gives Draw's pixels except the covered ones, which keep what was there, for each
  // of the canvas's ways of writing a row; and the clear leaves its covered pixels too.
  const int w = 50, h = 20;
  const std::vector<TexturePtr> pictures = SomePictures();
  // Rows 3..16 in bands of one to three rows, a gap at rows 9 and 10: two covered spans per
  // band, one reaching past the frame's right edge.
  std::vector<CoveredBand> bands;
  std::vector<ColumnSpan> spans;
  for (int y = 3; y < 17; y += 1 + y % 3) {
    if (y == 9) y = 11;
    bands.push_back({y, std::min(17, y + 1 + y % 3), static_cast<int>(spans.size()), static_cast<int>(spans.size()) + 2});
    spans.push_back({y - 3, y + 6});
    spans.push_back({20 + y % 4, 60});
  }
  const CoveredRows covered{bands, spans};
  std::vector<bool> hidden(static_cast<std::size_t>(w * h));
  ForCovered(covered, [&](int x, int y) {
    if (x < w) hidden[static_cast<std::size_t>((h - 1 - y) * w + x)] = true;  // memory order: top row first
  });

  const std::vector<Quad> quads = RandomQuads(w, h, 40, 7, pictures);
  for (std::size_t i = 0; i < quads.size(); ++i) {
    SCOPED_TRACE("quad " + std::to_string(i));
    FrameBuffer a(w, h), b(w, h);
    Fill(a, static_cast<unsigned>(i));
    Fill(b, static_cast<unsigned>(i));
    const std::vector<Color32> before = Pixels(a);
    Canvas(a).Draw(quads[i]);
    Canvas cb(b);
    cb.DrawUnder(quads[i], covered);
    std::vector<Color32> expected = Pixels(a);
    for (std::size_t p = 0; p < expected.size(); ++p)
      if (hidden[p]) expected[p] = before[p];
    EXPECT_EQ(Pixels(b), expected);
  }

  // The clear: done with a first draw, and alone.
  for (bool withDraw : {true, false}) {
    SCOPED_TRACE(withDraw ? "clear with a draw" : "clear alone");
    FrameBuffer a(w, h), b(w, h);
    Fill(a, 99);
    Fill(b, 99);
    const std::vector<Color32> before = Pixels(a);
    Quad q{.x0 = 0, .y0 = 2, .x1 = 50, .y1 = 12, .tint = {0, 1, 0, 1}};
    Canvas ca(a), cb(b);
    ca.BeginClear({9, 8, 7, 255});
    cb.SetClearCovered(covered);
    cb.BeginClear({9, 8, 7, 255});
    if (withDraw) {
      ca.Draw(q);
      cb.DrawUnder(q, covered);
    }
    ca.FinishClear();
    cb.FinishClear();
    std::vector<Color32> expected = Pixels(a);
    for (std::size_t p = 0; p < expected.size(); ++p)
      if (hidden[p]) expected[p] = before[p];
    EXPECT_EQ(Pixels(b), expected);
  }
}

// A renderer drawing random quads in one interface pass; `readAt`: the pass looks at the frame
// and writes a column of pixels into it after that many quads (as plain particles do).
class RandomScene {
 public:
  RandomScene(int w, int h, unsigned seed, int readAt) : renderer_(Renderer2D::Of(engine_)), pictures_(SomePictures()) {
    renderer_.SetResolution(w, h);
    auto* camera = engine_.CreateObject("Main Camera")->AddComponent<Camera>();
    camera->backgroundColor = {0.1f, 0.3f, 0.6f, 1.f};
    quads_ = RandomQuads(w, h, 30, seed, pictures_);
    // A frame-wide opaque picture first (the field), a panel over most of it and cards on it.
    Quad field{.x0 = -3, .y0 = 2, .x1 = static_cast<float>(w) + 3, .y1 = static_cast<float>(h) - 3};
    Canvas::SetFullTexture(field, *pictures_[0]);
    Quad panel{.x0 = 4, .y0 = 3, .x1 = static_cast<float>(w) - 4, .y1 = static_cast<float>(h) / 2};
    Canvas::SetFullTexture(panel, *pictures_[1]);
    quads_.insert(quads_.begin(), {field, panel});
    renderer_.AddInterfacePass([this, readAt](Canvas& c) {
      for (std::size_t i = 0; i < quads_.size(); ++i) {
        if (static_cast<int>(i) == readAt) {
          FrameBuffer& f = c.Frame();
          for (int y = 0; y < f.Height(); ++y) f.Row(y)[f.Width() / 3] = {f.At(1, y).g, 0, 200, 255};
        }
        c.Draw(quads_[i]);
      }
    });
  }
  std::vector<Color32> Draw(int bands, bool skip) {
    renderer_.SetBands(bands);
    renderer_.SetSkipHidden(skip);
    renderer_.Render();
    return Pixels(renderer_.Frame());
  }

 private:
  Engine engine_;
  Renderer2D& renderer_;
  std::vector<TexturePtr> pictures_;
  std::vector<Quad> quads_;
};

TEST(HiddenPixels, FramesAreTheSameWithAndWithoutSkipping) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    RandomScene scene(61 + static_cast<int>(seed) * 7, 41 + static_cast<int>(seed % 4) * 13, seed, seed % 3 == 0 ? 12 : -1);
    const std::vector<Color32> plain = scene.Draw(1, false);
    for (int bands : {1, 3}) {
      for (int frame = 0; frame < 2; ++frame) {  // the second frame from the kept rows
        SCOPED_TRACE(std::to_string(bands) + " bands, frame " + std::to_string(frame));
        EXPECT_EQ(scene.Draw(bands, true), plain);
        EXPECT_EQ(scene.Draw(bands, false), plain);
      }
    }
  }
}

}  // namespace
}  // namespace kx
