#include "engine/render/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/shader.h"

namespace kx {
namespace {

constexpr int kBandTexels = 8192;  // source/output band kept small enough for the cache

const Material& FallbackMaterial() {
  static const Material m(FindShader(kSpriteDefaultShader));
  return m;
}

// First pixel whose centre is at or after `edge`.
// Far-away values are clamped first so the conversion to int stays defined.
float Bounded(float v) { return v != v ? 0.f : std::clamp(v, -1e8f, 1e8f); }
int FloorInt(float v) { return static_cast<int>(std::floor(Bounded(v))); }
int CeilInt(float v) { return static_cast<int>(std::ceil(Bounded(v))); }
// First pixel whose centre is at or after `edge`.
int FirstPixel(float edge) { return CeilInt(edge - 0.5f); }

// Texel index of pixel centre `c` in a span mapping [d0, d1) onto texels [s0, s1).
int TexelAt(float c, float d0, float scale, float s0, int lo, int hi) {
  const float t = std::floor(s0 + (c - d0) * scale);
  if (!(t >= static_cast<float>(lo))) return lo;  // also NaN
  if (t >= static_cast<float>(hi)) return hi;
  return static_cast<int>(t);
}

}  // namespace

namespace {

inline void BlendPixel(Color32 s, Color32& d) {
  // Exact rounding of (s * a + d * (255 - a)) / 255 per channel.
  const unsigned a = s.a, inv = 255u - a;
  auto mix = [&](unsigned sc, unsigned dc) {
    const unsigned t = sc * a + dc * inv + 128u;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
  };
  d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b), static_cast<std::uint8_t>(a + MulByte(d.a, static_cast<std::uint8_t>(inv)))};
}

}  // namespace

void BlendSpan(const Color32* src, Color32* dst, int count) {
  // Sprites are mostly fully opaque or fully clear: test eight texels at a time and copy or
  // skip the whole group; only mixed groups blend texel by texel.
  constexpr int kGroup = 8;
  int i = 0;
  for (; i + kGroup <= count; i += kGroup) {
    unsigned all = 255, any = 0;
    for (int k = 0; k < kGroup; ++k) {
      all &= src[i + k].a;
      any |= src[i + k].a;
    }
    if (all == 255) {
      std::memcpy(dst + i, src + i, kGroup * sizeof(Color32));
    } else if (any != 0) {
      for (int k = i; k < i + kGroup; ++k) {
        if (src[k].a == 255) dst[k] = src[k];
        else if (src[k].a != 0) BlendPixel(src[k], dst[k]);
      }
    }
  }
  for (; i < count; ++i) {
    if (src[i].a == 255) dst[i] = src[i];
    else if (src[i].a != 0) BlendPixel(src[i], dst[i]);
  }
}

void Canvas::SetFullTexture(Quad& q, const Texture& t) {
  q.texture = &t;
  q.u0 = 0;
  q.v0 = 0;
  q.u1 = static_cast<float>(t.Width());
  q.v1 = static_cast<float>(t.Height());
}

void Canvas::Draw(const Quad& quad) {
  Quad q = quad;
  if (q.x1 < q.x0) {
    std::swap(q.x0, q.x1);
    std::swap(q.u0, q.u1);
  }
  if (q.y1 < q.y0) {
    std::swap(q.y0, q.y1);
    std::swap(q.v0, q.v1);
  }
  if (!(q.x1 > q.x0) || !(q.y1 > q.y0)) return;
  const Texture* tex = q.texture;
  if (tex && (tex->Width() == 0 || tex->Height() == 0 || q.u0 == q.u1 || q.v0 == q.v1)) return;

  RectInt area = frame_->Bounds();
  if (q.clip) area = area.Intersect(*q.clip);
  const int px0 = std::max(FirstPixel(q.x0), area.x);
  const int px1 = std::min(FirstPixel(q.x1), area.x + area.width);
  const int py0 = std::max(FirstPixel(q.y0), area.y);
  const int py1 = std::min(FirstPixel(q.y1), area.y + area.height);
  if (px1 <= px0 || py1 <= py0) return;
  const int cols = px1 - px0;

  const Material& material = q.material ? *q.material : default_material_ ? *default_material_ : FallbackMaterial();
  const ShaderContext ctx{&material, q.tint, tex};
  const ShaderFunction program = material.GetShader().Function();

  // Texel columns and rows are fixed per draw; inside a row only an index table is read.
  int row_lo = 0, row_hi = 0;
  float v_scale = 0.f;
  bool contiguous = false;
  if (tex) {
    const float u_scale = (q.u1 - q.u0) / (q.x1 - q.x0);
    const int col_lo = std::max(0, FloorInt(std::min(q.u0, q.u1)));
    const int col_hi = std::min(tex->Width(), CeilInt(std::max(q.u0, q.u1))) - 1;
    columns_.resize(cols);
    for (int i = 0; i < cols; ++i) {
      columns_[i] = TexelAt(static_cast<float>(px0 + i) + 0.5f, q.x0, u_scale, q.u0, col_lo, col_hi);
    }
    contiguous = true;
    for (int i = 1; i < cols && contiguous; ++i) contiguous = columns_[i] == columns_[i - 1] + 1;
    v_scale = (q.v1 - q.v0) / (q.y1 - q.y0);
    row_lo = std::max(0, FloorInt(std::min(q.v0, q.v1)));
    row_hi = std::min(tex->Height(), CeilInt(std::max(q.v0, q.v1))) - 1;
    if (col_hi < col_lo || row_hi < row_lo) return;
  }

  const int band_rows = std::max(1, kBandTexels / cols);
  const Color32* texels = tex ? tex->Uploaded().data() : nullptr;
  const int tex_w = tex ? tex->Width() : 0;
  for (int y = py0; y < py1; y += band_rows) {
    const int rows = std::min(band_rows, py1 - y);
    const std::size_t n = static_cast<std::size_t>(rows) * cols;
    in_.resize(n);
    out_.resize(n);
    if (tex) {
      for (int r = 0; r < rows; ++r) {
        const int ty = TexelAt(static_cast<float>(y + r) + 0.5f, q.y0, v_scale, q.v0, row_lo, row_hi);
        const Color32* src = texels + static_cast<std::size_t>(ty) * tex_w;
        Color32* dst = in_.data() + static_cast<std::size_t>(r) * cols;
        if (contiguous) {
          std::memcpy(dst, src + columns_[0], static_cast<std::size_t>(cols) * sizeof(Color32));
        } else {
          for (int i = 0; i < cols; ++i) dst[i] = src[columns_[i]];
        }
      }
    } else {
      std::fill(in_.begin(), in_.end(), Color32{255, 255, 255, 255});
    }
    program(ctx, in_, out_);
    for (int r = 0; r < rows; ++r) {
      BlendSpan(out_.data() + static_cast<std::size_t>(r) * cols, frame_->Row(y + r) + px0, cols);
    }
  }
}

}  // namespace kx
