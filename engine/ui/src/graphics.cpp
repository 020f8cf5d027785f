/*
 * Turns images, raw textures and text into quads in screen pixels and hands them to the draw
 * context's target; without a target these draw nothing. The image classes start from BaseQuad,
 * which sets corners, tint, material and clip, and then adjust corners and texels, while Text
 * builds its quad from its rendered texture. Text keeps that texture until the string, pixel size
 * or wrap width changes. A rotated image reuses its texture's storage but is resampled on every
 * draw.
 */
#include "engine/ui/graphics.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "engine/ui/text_raster.h"

namespace kx::ui {

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

void Graphic::Draw(DrawContext&) {}

namespace {
Color Times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }
}  // namespace

Quad Graphic::BaseQuad(const DrawContext& ctx) const {
  Quad q;
  if (RectTransform* rt = rectTransform()) {
    const Rect& r = rt->rect();
    // Two opposite corners suffice, as the mapping only scales and shifts. They stay unsorted, so
    // a negative scale gives x1 < x0 and mirrors the picture.
    const Vec2 a = rt->toCanvas().Apply({r.x, r.y});
    const Vec2 b = rt->toCanvas().Apply({r.xMax(), r.yMax()});
    q.x0 = a.x * ctx.scale;
    q.y0 = a.y * ctx.scale;
    q.x1 = b.x * ctx.scale;
    q.y1 = b.y * ctx.scale;
  }
  q.tint = Times(color, ctx.dim);
  q.material = material ? material.get() : ctx.defaultMaterial;
  q.clip = ctx.clip;
  return q;
}

namespace {

// Draws `q` turned by `degrees` counter-clockwise about the screen point `pivot`: the quad's
// picture is resampled (nearest texel, as everything is point-sampled) into `cache`, a
// texture covering the turned bounds, which is then drawn upright.
void DrawTurned(DrawContext& ctx, const Quad& q, float degrees, Vec2 pivot, TexturePtr& cache) {
  const float rad = degrees * 3.14159265358979f / 180.f;
  const float c = std::cos(rad), s = std::sin(rad);
  // The sine is a parameter so that one lambda turns both ways: s turns forwards and -s undoes it,
  // the cosine being the same. At 90 degrees a point 10 to the right of the pivot goes to 10 above
  // it.
  auto turn = [&](float x, float y, float sn) {
    const float dx = x - pivot.x, dy = y - pivot.y;
    return Vec2{pivot.x + dx * c - dy * sn, pivot.y + dx * sn + dy * c};
  };
  float bx0 = 1e9f, by0 = 1e9f, bx1 = -1e9f, by1 = -1e9f;
  for (Vec2 p : {turn(q.x0, q.y0, s), turn(q.x1, q.y0, s), turn(q.x0, q.y1, s), turn(q.x1, q.y1, s)}) {
    bx0 = std::min(bx0, p.x);
    by0 = std::min(by0, p.y);
    bx1 = std::max(bx1, p.x);
    by1 = std::max(by1, p.y);
  }
  const int x0 = static_cast<int>(std::floor(bx0)), y0 = static_cast<int>(std::floor(by0));
  // Bounds over 4096 pixels are cut at the right and top, since x0 and y0 stay where they are.
  const int w = std::min(4096, static_cast<int>(std::ceil(bx1)) - x0);
  const int h = std::min(4096, static_cast<int>(std::ceil(by1)) - y0);
  // A quad without width or height would also divide by zero when u and v are computed below.
  if (w <= 0 || h <= 0 || q.x1 == q.x0 || q.y1 == q.y0) return;
  // The texture is kept while its size fits. It needs no clearing, because the loop writes every
  // pixel, transparent ones included.
  if (!cache || cache->Width() != w || cache->Height() != h) cache = Texture::Create(w, h);
  auto out = cache->MutablePixels32();
  const Texture* src = q.texture;
  const auto texels = src ? src->Uploaded() : std::span<const Color32>{};
  for (int iy = 0; iy < h; ++iy) {
    for (int ix = 0; ix < w; ++ix) {
      // Back from the turned picture into the upright quad.
      const Vec2 p = turn(static_cast<float>(x0 + ix) + 0.5f, static_cast<float>(y0 + iy) + 0.5f, -s);
      // Shares of the way across the quad, taken at the pixel's centre. For a mirrored quad
      // numerator and denominator are both negative, so the share still runs from 0 to 1.
      const float u = (p.x - q.x0) / (q.x1 - q.x0), v = (p.y - q.y0) / (q.y1 - q.y0);
      Color32 texel{0, 0, 0, 0};
      if (u >= 0 && u < 1 && v >= 0 && v < 1) {
        // Without a texture the quad counts as solid white, which the tint then colours.
        if (!src) {
          texel = {255, 255, 255, 255};
        } else {
          // A texel range of 16..32 at u = 0.5 picks texel 24; the clamp keeps rounding at the
          // edges inside the texture.
          const int tx = std::clamp(static_cast<int>(q.u0 + (q.u1 - q.u0) * u), 0, src->Width() - 1);
          const int ty = std::clamp(static_cast<int>(q.v0 + (q.v1 - q.v0) * v), 0, src->Height() - 1);
          texel = texels[static_cast<std::size_t>(ty) * static_cast<std::size_t>(src->Width()) + static_cast<std::size_t>(tx)];
        }
      }
      out[static_cast<std::size_t>(iy) * static_cast<std::size_t>(w) + static_cast<std::size_t>(ix)] = texel;
    }
  }
  cache->Apply();
  // The copy carries tint, material and clip along. The tint is not in the resampled pixels, so it
  // is applied just once.
  Quad upright = q;
  upright.x0 = static_cast<float>(x0);
  upright.y0 = static_cast<float>(y0);
  upright.x1 = static_cast<float>(x0 + w);
  upright.y1 = static_cast<float>(y0 + h);
  kx::Canvas::SetFullTexture(upright, *cache);
  ctx.target->Draw(upright);
}

}  // namespace

void Image::Draw(DrawContext& ctx) {
  if (!ctx.target) return;
  Quad q = BaseQuad(ctx);
  if (sprite && sprite->GetTexture()) {
    q.texture = sprite->GetTexture().get();
    const TexelRect& t = sprite->Rect();
    q.u0 = static_cast<float>(t.x);
    q.v0 = static_cast<float>(t.y);
    q.u1 = static_cast<float>(t.x + t.width);
    q.v1 = static_cast<float>(t.y + t.height);
    if (preserveAspect && t.width > 0 && t.height > 0) {
      const float w = q.x1 - q.x0, h = q.y1 - q.y0;
      const float aspect = static_cast<float>(t.width) / static_cast<float>(t.height);
      // The sprite shrinks along the axis with room to spare and is centred there. A square sprite
      // in a 200x100 quad has 2 > 1, so it becomes 100 wide with 50 free on either side.
      if (std::abs(w) / std::max(std::abs(h), 1e-6f) > aspect) {
        // The sign is put back so that a mirrored quad stays mirrored.
        const float nw = std::abs(h) * aspect * (w < 0 ? -1.f : 1.f);
        q.x0 += (w - nw) / 2;
        q.x1 = q.x0 + nw;
      } else {
        const float nh = std::abs(w) / aspect * (h < 0 ? -1.f : 1.f);
        q.y0 += (h - nh) / 2;
        q.y1 = q.y0 + nh;
      }
    }
  }
  if (type == ImageType::Filled) {
    const float f = std::clamp(fillAmount, 0.f, 1.f);
    if (f <= 0) return;
    // Cut the screen rect and the texel rect by the same share.
    auto cut = [&](float& p0, float& p1, float& t0, float& t1) {
      // With x 0..200, texels 0..64 and a fill of 0.25, the start keeps 0..50 and 0..16, the end
      // 150..200 and 48..64. Cutting both alike crops the picture instead of squeezing it.
      if (!fillFromEnd) {
        p1 = p0 + (p1 - p0) * f;
        t1 = t0 + (t1 - t0) * f;
      } else {
        p0 = p1 - (p1 - p0) * f;
        t0 = t1 - (t1 - t0) * f;
      }
    };
    if (fillMethod == FillMethod::Horizontal) cut(q.x0, q.x1, q.u0, q.u1);
    else cut(q.y0, q.y1, q.v0, q.v1);
  }
  // fmod drops whole turns but keeps the sign, hence the abs below. Angles within about 0.01 of a
  // full turn take the upright path, which needs no resampling.
  const float turnDegrees = std::fmod(transform().rotation(), 360.f);
  if (std::abs(turnDegrees) > 0.01f && std::abs(turnDegrees) < 359.99f) {
    if (RectTransform* rt = rectTransform()) {
      // Layout puts the pivot at the origin of the node's own space, so mapping {0, 0} gives the
      // pivot on the canvas.
      const Vec2 pivot = rt->toCanvas().Apply({0, 0}) * ctx.scale;
      DrawTurned(ctx, q, turnDegrees, pivot, turned_);
      return;
    }
  }
  ctx.target->Draw(q);
}

void RawImage::Draw(DrawContext& ctx) {
  if (!ctx.target) return;
  Quad base = BaseQuad(ctx);
  if (!texture) {
    ctx.target->Draw(base);
    return;
  }
  const float tw = static_cast<float>(texture->Width()), th = static_cast<float>(texture->Height());
  // The pieces below are placed by dividing by these sizes.
  if (uvRect.width <= 0 || uvRect.height <= 0) return;
  // The texture repeats: split the rect where the texture rectangle crosses a whole unit.
  auto spans = [](float start, float length) {
    // A start of 0.5 and a length of 2 give (0.5, 1), (1, 2) and (2, 2.5). The small margin in the
    // loop avoids a sliver from rounding at the end.
    std::vector<std::pair<float, float>> out;  // (u from, u to) in texture units
    float u = start;
    const float end = start + length;
    while (u < end - 1e-6f) {
      const float next = std::min(end, std::floor(u) + 1);
      out.emplace_back(u, next);
      u = next;
    }
    return out;
  };
  const float w = base.x1 - base.x0, h = base.y1 - base.y0;
  for (auto [ua, ub] : spans(uvRect.x, uvRect.width)) {
    for (auto [va, vb] : spans(uvRect.y, uvRect.height)) {
      Quad q = base;
      q.texture = texture.get();
      // The same three pieces on a quad 200 wide cover 0..50, 50..150 and 150..200.
      q.x0 = base.x0 + w * (ua - uvRect.x) / uvRect.width;
      q.x1 = base.x0 + w * (ub - uvRect.x) / uvRect.width;
      q.y0 = base.y0 + h * (va - uvRect.y) / uvRect.height;
      q.y1 = base.y0 + h * (vb - uvRect.y) / uvRect.height;
      // The whole unit comes from the piece's start: an end of exactly 1 must map to the full
      // width tw, not back to 0. A start of -0.25 has floor -1 and so begins at 0.75 of the
      // texture.
      const float fu = std::floor(ua), fv = std::floor(va);
      q.u0 = (ua - fu) * tw;
      q.u1 = (ub - fu) * tw;
      q.v0 = (va - fv) * th;
      q.v1 = (vb - fv) * th;
      ctx.target->Draw(q);
    }
  }
}

void Text::Draw(DrawContext& ctx) {
  if (!ctx.target) return;
  const std::string shown = DisplayedText();
  if (shown.empty()) return;
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const Rect r = rt->CanvasRect();
  // Text is rendered at its final pixel size, so 20 at scale 1.5 becomes a 30 pixel font rather
  // than a stretched 20.
  const int px = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * ctx.scale)));
  // Zero stands for no wrapping, so a very narrow rect is held at 1 to keep it wrapping.
  const int wrapPx = wrap ? std::max(1, static_cast<int>(r.width * ctx.scale)) : 0;
  // Whatever else comes to shape the raster must join this comparison, or old text stays on
  // screen. A failed render leaves cached_ null and is tried again at the next draw.
  if (!cached_ || cachedText_ != shown || cachedSize_ != px || cachedWrap_ != wrapPx) {
    // Drawn white once; the colour is the quad's tint, so colour changes need no new raster.
    cached_ = TextRasterizer::Main().Render(shown, px, Color32{255, 255, 255, 255}, wrapPx);
    cachedText_ = shown;
    cachedSize_ = px;
    cachedWrap_ = wrapPx;
  }
  if (!cached_) return;
  const float w = static_cast<float>(cached_->Width()), h = static_cast<float>(cached_->Height());
  const float x0 = r.x * ctx.scale, y0 = r.y * ctx.scale;
  const float rw = r.width * ctx.scale, rh = r.height * ctx.scale;
  const int a = static_cast<int>(alignment);
  // Alignments count three to a row from the upper left, so 5 is column 2, row 1: right, middle.
  const int col = a % 3, row = a / 3;  // row 0 = upper
  const float x = col == 0 ? x0 : (col == 1 ? x0 + (rw - w) / 2 : x0 + rw - w);
  const float y = row == 0 ? y0 + rh - h : (row == 1 ? y0 + (rh - h) / 2 : y0);
  Quad q;
  // Whole-pixel corners let each texel fall on one screen pixel and keep the glyphs sharp.
  q.x0 = std::round(x);
  q.y0 = std::round(y);
  q.x1 = q.x0 + w;
  q.y1 = q.y0 + h;
  kx::Canvas::SetFullTexture(q, *cached_);
  q.texture = cached_.get();
  q.tint = Times(color, ctx.dim);
  q.material = material ? material.get() : ctx.defaultMaterial;
  q.clip = ctx.clip;
  ctx.target->Draw(q);
}

}  // namespace kx::ui
