#include "engine/render/canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/shader.h"
#include "engine/render/src/band_raster.h"
#include "engine/render/src/default_program.h"
#include "engine/render/src/pixel_ops.h"

namespace kx {
namespace {

constexpr int kBandTexels = 8192;  // source/output band kept small enough for the cache
constexpr std::size_t kSlack = 8;  // room after a band for the run fill's last stores

const Material& FallbackMaterial() {
  static const Material m(FindShader(kSpriteDefaultShader));
  return m;
}

// Work a draw shares with other threads, done once on the recording thread before the frame
// is drawn in bands (which then only read it).
void PrepareShared(const Quad& q) {
  if (q.texture) q.texture->UploadedOpaque();
}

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
  d = {mix(s.r, d.r), mix(s.g, d.g), mix(s.b, d.b),
       static_cast<std::uint8_t>(a + MulByte(d.a, static_cast<std::uint8_t>(inv)))};
}

}  // namespace

void BlendSpan(const Color32* src, Color32* dst, int count) {
  // Sprites are mostly fully opaque or fully clear: test eight texels at a time and copy or
  // skip the whole group; runs of mixed groups are blended together.
  constexpr int kGroup = 8;
  auto kind = [src](int i) {  // 0 clear, 1 mixed, 2 opaque
    unsigned all = 255, any = 0;
    for (int k = 0; k < kGroup; ++k) {
      all &= src[i + k].a;
      any |= src[i + k].a;
    }
    return all == 255 ? 2 : any != 0 ? 1 : 0;
  };
  int i = 0;
  while (i + kGroup <= count) {
    const int k = kind(i);
    if (k == 2) {
      std::memcpy(dst + i, src + i, kGroup * sizeof(Color32));
      i += kGroup;
    } else if (k == 0) {
      i += kGroup;
    } else {
      int end = i + kGroup;
      while (end + kGroup <= count && kind(end) == 1) end += kGroup;
      i += static_cast<int>(detail::BlendTexels(src + i, dst + i, static_cast<std::size_t>(end - i)));
      for (; i < end; ++i) BlendPixel(src[i], dst[i]);
    }
  }
  for (; i < count; ++i) {
    if (src[i].a == 255) dst[i] = src[i];
    else if (src[i].a != 0) BlendPixel(src[i], dst[i]);
  }
}

void BlendColorSpan(Color32 c, Color32* dst, int count) {
  if (c.a == 255) {
    std::fill_n(dst, count, c);
    return;
  }
  if (c.a == 0 || count <= 0) return;
  for (int i = static_cast<int>(detail::BlendColorTexels(c, dst, static_cast<std::size_t>(count))); i < count; ++i)
    BlendPixel(c, dst[i]);
}

void Canvas::SetFullTexture(Quad& q, const Texture& t) {
  q.texture = &t;
  q.u0 = 0;
  q.v0 = 0;
  q.u1 = static_cast<float>(t.Width());
  q.v1 = static_cast<float>(t.Height());
}

// What one draw needs, worked out once.
struct Canvas::Setup {
  Quad q;
  int px0 = 0, px1 = 0, py0 = 0, py1 = 0, cols = 0;
  ShaderContext ctx;
  ShaderFunction program = nullptr;
  const Texture* tex = nullptr;
  std::shared_ptr<const Texture> held;  // a program's source texture, drawn instead of q.texture
  float u_scale = 0.f, v_scale = 0.f;
  int col_lo = 0, col_hi = 0, row_lo = 0, row_hi = 0;
  bool contiguous = false;
  bool runs = false;  // gather from col_runs_

  // Texel row of screen row y.
  int RowAt(int y) const { return TexelAt(static_cast<float>(y) + 0.5f, q.y0, v_scale, q.v0, row_lo, row_hi); }
};

void Canvas::BeginClear(Color32 c) {
  if (bands_) {
    bands_->BeginClear(c);
    return;
  }
  clear_ = c;
  clear_pending_ = true;
  NextFrame();  // a clear starts a frame
}

void Canvas::FinishClear() {
  if (bands_) {
    bands_->Flush();
    return;
  }
  if (!clear_pending_) return;
  clear_pending_ = false;
  if (row_lo_ <= 0 && row_hi_ >= frame_->Height()) frame_->Clear(clear_);
  else ClearRows(std::max(0, row_lo_), std::min(frame_->Height(), row_hi_));
}

// Screen rows [y0, y1) to the clear colour: one row is made once, the rest are block copies.
void Canvas::ClearRows(int y0, int y1) {
  const std::size_t width = static_cast<std::size_t>(frame_->Width());
  if (clear_row_.size() != width || clear_row_.empty() || !(clear_row_[0] == clear_)) clear_row_.assign(width, clear_);
  const Color32 c = clear_;
  const bool bytes = c.r == c.g && c.g == c.b && c.b == c.a;
  for (int y = y0; y < y1; ++y) {
    if (bytes) std::memset(static_cast<void*>(frame_->Row(y)), c.r, width * sizeof(Color32));
    else std::memcpy(frame_->Row(y), clear_row_.data(), width * sizeof(Color32));
  }
}

bool Canvas::Prepare(const Quad& quad, Setup& s) {
  Quad& q = s.q;
  q = quad;
  if (q.x1 < q.x0) {
    std::swap(q.x0, q.x1);
    std::swap(q.u0, q.u1);
  }
  if (q.y1 < q.y0) {
    std::swap(q.y0, q.y1);
    std::swap(q.v0, q.v1);
  }
  if (!(q.x1 > q.x0) || !(q.y1 > q.y0)) return false;
  const Texture* tex = q.texture;
  if (tex && (tex->Width() == 0 || tex->Height() == 0 || q.u0 == q.u1 || q.v0 == q.v1)) return false;

  RectInt area = frame_->Bounds();
  if (q.clip) area = area.Intersect(*q.clip);
  s.px0 = std::max(FirstPixel(q.x0), area.x);
  s.px1 = std::min(FirstPixel(q.x1), area.x + area.width);
  s.py0 = std::max({FirstPixel(q.y0), area.y, row_lo_});
  s.py1 = std::min({FirstPixel(q.y1), area.y + area.height, row_hi_});
  if (s.px1 <= s.px0 || s.py1 <= s.py0) return false;
  s.cols = s.px1 - s.px0;

  const Material& material = q.material ? *q.material : default_material_ ? *default_material_ : FallbackMaterial();
  s.ctx = ShaderContext{&material, q.tint, tex};
  s.program = material.GetShader().Function();
  s.tex = tex;

  if (tex) {
    s.u_scale = (q.u1 - q.u0) / (q.x1 - q.x0);
    s.col_lo = std::max(0, FloorInt(std::min(q.u0, q.u1)));
    s.col_hi = std::min(tex->Width(), CeilInt(std::max(q.u0, q.u1))) - 1;
    s.v_scale = (q.v1 - q.v0) / (q.y1 - q.y0);
    s.row_lo = std::max(0, FloorInt(std::min(q.v0, q.v1)));
    s.row_hi = std::min(tex->Height(), CeilInt(std::max(q.v0, q.v1))) - 1;
    if (s.col_hi < s.col_lo || s.row_hi < s.row_lo) return false;
  }
  return true;
}

// Texel columns are fixed per draw; inside a row only an index table is read.
void Canvas::PrepareColumns(Setup& s) {
  const Quad& q = s.q;
  columns_.resize(static_cast<std::size_t>(s.cols));
  for (int i = 0; i < s.cols; ++i) {
    columns_[i] = TexelAt(static_cast<float>(s.px0 + i) + 0.5f, q.x0, s.u_scale, q.u0, s.col_lo, s.col_hi);
  }
  s.contiguous = true;
  for (int i = 1; i < s.cols && s.contiguous; ++i) s.contiguous = columns_[i] == columns_[i - 1] + 1;
  // Magnified: the columns as runs of one texel, filled a few texels per store.
  col_runs_.clear();
  s.runs = false;
  if (!s.contiguous) {
    for (int i = 0; i < s.cols; ++i) {
      if (i > 0 && columns_[i] == columns_[i - 1]) {
        ++col_runs_.back();
      } else {
        col_runs_.push_back(columns_[i]);
        col_runs_.push_back(1);
      }
    }
    s.runs = col_runs_.size() <= static_cast<std::size_t>(s.cols);  // two texels a run or more
  }
}

void Canvas::Draw(const Quad& quad) {
  if (bands_) {
    Quad q = quad;
    if (!q.material) q.material = default_material_ ? default_material_ : &FallbackMaterial();
    PrepareShared(q);
    bands_->Record(q);
    return;
  }
  Setup s;
  const bool drawn = Prepare(quad, s);
  if (!fast_ || !drawn) {
    FinishClear();
    if (drawn) DrawGeneral(s);
    return;
  }
  DrawFast(s);
}

// The texels of texel row `ty` that the draw's columns show, in screen order.
void Canvas::GatherRow(const Setup& s, int ty, Color32* dst) const {
  const Color32* src = s.tex->Uploaded().data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(s.tex->Width());
  if (s.contiguous) {
    std::memcpy(dst, src + columns_[0], static_cast<std::size_t>(s.cols) * sizeof(Color32));
  } else if (s.runs && fast_) {
    detail::FillRuns(src, col_runs_.data(), col_runs_.size() / 2, dst);
  } else {
    for (int i = 0; i < s.cols; ++i) dst[i] = src[columns_[i]];
  }
}

void Canvas::DrawGeneral(Setup& s) {
  if (s.tex) PrepareColumns(s);
  const int band_rows = std::max(1, kBandTexels / s.cols);
  const int cols = s.cols;
  for (int y = s.py0; y < s.py1; y += band_rows) {
    const int rows = std::min(band_rows, s.py1 - y);
    const std::size_t n = static_cast<std::size_t>(rows) * cols;
    in_.resize(n + kSlack);
    out_.resize(n + kSlack);
    if (s.tex) {
      for (int r = 0; r < rows; ++r) {
        GatherRow(s, s.RowAt(y + r), in_.data() + static_cast<std::size_t>(r) * cols);
      }
    } else {
      std::fill_n(in_.begin(), n, Color32{255, 255, 255, 255});
    }
    s.program(s.ctx, std::span<const Color32>(in_.data(), n), std::span<Color32>(out_.data(), n));
    for (int r = 0; r < rows; ++r) {
      BlendSpan(out_.data() + static_cast<std::size_t>(r) * cols, frame_->Row(y + r) + s.px0, cols);
    }
  }
}

namespace {

enum RowKind { kMixed, kOpaque, kClear, kOneColor };

RowKind Classify(const Color32* texels, int n) {
  unsigned all = 255, any = 0;
  for (int i = static_cast<int>(detail::AlphaBounds(texels, static_cast<std::size_t>(n), all, any)); i < n; ++i) {
    all &= texels[i].a;
    any |= texels[i].a;
  }
  return all == 255 ? kOpaque : any == 0 ? kClear : kMixed;
}

}  // namespace

// Blends one finished row of program output into screen row y. While `clearing`, the row is
// cleared first unless the output covers it edge to edge with opaque texels.
void Canvas::WriteRow(int y, const Color32* texels, int kind, const Setup& s, bool clearing) {
  Color32* row = frame_->Row(y);
  if (clearing && !(kind == kOpaque && s.px0 == 0 && s.px1 == frame_->Width())) ClearRows(y, y + 1);
  Color32* dst = row + s.px0;
  if (kind == kOpaque) std::memcpy(dst, texels, static_cast<std::size_t>(s.cols) * sizeof(Color32));
  else if (kind == kMixed) BlendSpan(texels, dst, s.cols);
  else if (kind == kOneColor) BlendColorSpan(texels[0], dst, s.cols);
}

// As DrawGeneral, with the work that cannot change the result left out. Programs map each
// texel on its own, so screen rows that sample the same texel row (a magnified picture) share
// one run of the program, and a plain colour rect runs it for one texel. A row of output that
// is all opaque is copied and one that is all clear is skipped (blending gives the same bytes).
// Draws through the default program (or a program's source texture) keep their output rows
// from frame to frame (DrawRows).
void Canvas::DrawFast(Setup& s) {
  const bool clearing = clear_pending_;
  clear_pending_ = false;
  const int cols = s.cols;
  if (!s.tex) {
    const Color32 white{255, 255, 255, 255};
    Color32 c;
    s.program(s.ctx, std::span<const Color32>(&white, 1), std::span<Color32>(&c, 1));
    const RowKind kind = c.a == 255 ? kOpaque : c.a == 0 ? kClear : kOneColor;
    out_.assign(static_cast<std::size_t>(cols), c);
    for (int y = s.py0; y < s.py1; ++y) WriteRow(y, out_.data(), kind, s, clearing);
  } else if (s.program == &detail::DefaultProgram) {
    DrawRows(s, ToColor32(detail::DefaultProgramTint(s.ctx)), clearing);
  } else if (Color32 tint; s.ctx.material->GetShader().Source() &&
                           (s.held = s.ctx.material->GetShader().Source()(s.ctx, tint)) &&
                           s.held->Width() == s.tex->Width() && s.held->Height() == s.tex->Height()) {
    s.tex = s.held.get();
    DrawRows(s, tint, clearing);
  } else {
    PrepareColumns(s);
    const int n_rows = s.py1 - s.py0;
    rows_.resize(static_cast<std::size_t>(n_rows));
    for (int r = 0; r < n_rows; ++r) rows_[r] = s.RowAt(s.py0 + r);
    // Runs of equal texel rows, gathered a band at a time.
    const int band_runs = std::max(1, kBandTexels / cols);
    for (int r = 0; r < n_rows;) {
      int runs = 0;
      for (int k = r; k < n_rows && runs < band_runs; ++runs)
        while (++k < n_rows && rows_[k] == rows_[k - 1]) {
        }
      const std::size_t n = static_cast<std::size_t>(runs) * cols;
      in_.resize(n + kSlack);
      out_.resize(n + kSlack);
      int k = r;
      for (int run = 0; run < runs; ++run) {
        GatherRow(s, rows_[k], in_.data() + static_cast<std::size_t>(run) * cols);
        while (++k < n_rows && rows_[k] == rows_[k - 1]) {
        }
      }
      s.program(s.ctx, std::span<const Color32>(in_.data(), n), std::span<Color32>(out_.data(), n));
      for (int run = 0; run < runs; ++run) {
        const Color32* line = out_.data() + static_cast<std::size_t>(run) * cols;
        // A row drawn once needs no look first (BlendSpan copies and skips by itself), unless
        // it may stand in for the clear.
        const int ty = rows_[r];
        const bool repeats = r + 1 < n_rows && rows_[r + 1] == ty;
        const RowKind kind = repeats || clearing ? Classify(line, cols) : kMixed;
        for (; r < n_rows && rows_[r] == ty; ++r) WriteRow(s.py0 + r, line, kind, s, clearing);
      }
    }
  }
  if (clearing) {
    // Rows the draw did not reach.
    ClearRows(std::max(0, row_lo_), s.py0);
    ClearRows(s.py1, std::min(frame_->Height(), row_hi_));
  }
}

namespace {

constexpr std::size_t kCachedTexels = std::size_t{4} << 20;  // output rows kept, all draws together
constexpr std::size_t kSpareTexels = std::size_t{1} << 20;   // storage kept for draws to come
constexpr std::size_t kSpareRows = 32;
constexpr int kGroup = 8;  // spans are whole groups of eight texels (the tail goes with the blended)

std::size_t Mix(std::size_t h, std::uint64_t v) {
  return h ^ (std::hash<std::uint64_t>{}(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}
std::uint64_t Bits(float v) {
  std::uint32_t b;
  const float f = v + 0.f;  // -0 and +0 compare equal, so they hash alike
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Exact blend of any texels over the frame (clear and opaque ones included).
void BlendAll(const Color32* src, Color32* dst, int n) {
  for (int i = static_cast<int>(detail::BlendTexels(src, dst, static_cast<std::size_t>(n))); i < n; ++i)
    BlendPixel(src[i], dst[i]);
}

}  // namespace

std::size_t Canvas::RowsKeyHash::operator()(const RowsKey& k) const {
  std::uint32_t tint;
  std::memcpy(&tint, &k.tint, sizeof tint);
  std::size_t h = Mix(k.stamp, tint);
  for (float v : {k.x0, k.y0, k.x1, k.y1, k.u0, k.v0, k.u1, k.v1}) h = Mix(h, Bits(v));
  for (int v : {k.px0, k.px1, k.py0, k.py1}) h = Mix(h, static_cast<std::uint32_t>(v));
  return h;
}

// A texture through the default program's arithmetic (texel x tint). Every distinct output row
// is made once and kept with its spans of opaque and blended texels; while the same texture
// (same upload) is drawn at the same place with the same tint, the next frames only copy and
// blend those rows. What is not drawn in a frame is dropped when the next one begins.
void Canvas::DrawRows(Setup& s, Color32 tint, bool clearing) {
  const Quad& q = s.q;
  const RowsKey key{s.tex->Stamp(), tint, q.x0, q.y0, q.x1, q.y1, q.u0, q.v0, q.u1, q.v1, s.px0, s.px1, s.py0, s.py1};
  Rows* rows = nullptr;
  if (auto it = rows_cache_.find(key); it != rows_cache_.end()) {
    rows = &it->second;
  } else if (key == key) {  // no NaN in it, so it can be found again
    decltype(rows_cache_)::iterator at;
    if (!spare_rows_.empty()) {
      auto node = std::move(spare_rows_.back());
      spare_rows_.pop_back();
      node.key() = key;
      at = rows_cache_.insert(std::move(node)).position;
    } else {
      at = rows_cache_.try_emplace(key).first;
    }
    BuildRows(s, tint, at->second);
    const std::size_t size = at->second.texels.size();
    if (cached_texels_ + size <= kCachedTexels) {
      cached_texels_ += size;
      rows = &at->second;
    } else {  // no room: drawn once from scratch storage
      std::swap(scratch_rows_, at->second);
      rows_cache_.erase(at);
      rows = &scratch_rows_;
    }
  } else {
    BuildRows(s, tint, scratch_rows_);
    rows = &scratch_rows_;
  }
  rows->used = frame_count_;
  for (int r = 0; r < s.py1 - s.py0; ++r) WriteSpans(s.py0 + r, *rows, rows->lineOfRow[r], s, clearing);
}

void Canvas::BuildRows(Setup& s, Color32 tint, Rows& rows) {
  PrepareColumns(s);
  const int n_rows = s.py1 - s.py0, cols = s.cols;
  rows.lineOfRow.resize(static_cast<std::size_t>(n_rows));
  rows_.clear();  // texel row of each line
  for (int r = 0; r < n_rows; ++r) {
    const int ty = s.RowAt(s.py0 + r);
    if (rows_.empty() || rows_.back() != ty) rows_.push_back(ty);
    rows.lineOfRow[r] = static_cast<int>(rows_.size()) - 1;
  }
  const int lines = static_cast<int>(rows_.size());
  const std::size_t n = static_cast<std::size_t>(lines) * static_cast<std::size_t>(cols);
  rows.texels.resize(n + kSlack);
  for (int l = 0; l < lines; ++l) GatherRow(s, rows_[l], rows.texels.data() + static_cast<std::size_t>(l) * cols);
  const std::span<Color32> out(rows.texels.data(), n);
  TintSpan(out, out, tint);

  rows.firstSpan.resize(static_cast<std::size_t>(lines) + 1);
  rows.whole.resize(static_cast<std::size_t>(lines));
  rows.spans.clear();
  const bool opaque = tint.a == 255 && s.tex->UploadedOpaque();
  for (int l = 0; l < lines; ++l) {
    rows.firstSpan[l] = static_cast<int>(rows.spans.size());
    const Color32* line = out.data() + static_cast<std::size_t>(l) * cols;
    if (opaque) {
      rows.spans.push_back({0, cols, kOpaque});
    } else {
      // Groups of eight all opaque or all clear are copied or skipped; the rest is blended.
      const std::size_t first = rows.spans.size();
      auto add = [&rows, first](int start, int length, int kind) {
        if (kind == kClear) return;
        Span* last = rows.spans.size() > first ? &rows.spans.back() : nullptr;
        if (last && last->kind == kind && last->start + last->length == start) last->length += length;
        else rows.spans.push_back({start, length, kind});
      };
      int i = 0;
      for (; i + kGroup <= cols; i += kGroup) {
        unsigned all = 255, any = 0;
        for (int k = 0; k < kGroup; ++k) {
          all &= line[i + k].a;
          any |= line[i + k].a;
        }
        add(i, kGroup, all == 255 ? kOpaque : any == 0 ? kClear : kMixed);
      }
      if (i < cols) add(i, cols - i, kMixed);
    }
    rows.whole[l] = rows.spans.size() == static_cast<std::size_t>(rows.firstSpan[l]) + 1 &&
                    rows.spans.back().kind == kOpaque && rows.spans.back().length == cols;
  }
  rows.firstSpan.back() = static_cast<int>(rows.spans.size());
}

void Canvas::WriteSpans(int y, const Rows& rows, int line, const Setup& s, bool clearing) {
  Color32* dst = frame_->Row(y) + s.px0;
  if (clearing && !(rows.whole[line] && s.px0 == 0 && s.px1 == frame_->Width())) ClearRows(y, y + 1);
  const Color32* src = rows.texels.data() + static_cast<std::size_t>(line) * static_cast<std::size_t>(s.cols);
  for (int k = rows.firstSpan[line]; k < rows.firstSpan[line + 1]; ++k) {
    const Span& sp = rows.spans[k];
    if (sp.kind == kOpaque)
      std::memcpy(dst + sp.start, src + sp.start, static_cast<std::size_t>(sp.length) * sizeof(Color32));
    else BlendAll(src + sp.start, dst + sp.start, sp.length);
  }
}

void Canvas::NextFrame() {
  for (auto it = rows_cache_.begin(); it != rows_cache_.end();) {
    if (it->second.used >= frame_count_) {
      ++it;
      continue;
    }
    const std::size_t size = it->second.texels.size();
    cached_texels_ -= size;
    auto next = std::next(it);
    auto node = rows_cache_.extract(it);
    std::size_t spare = 0;
    for (const auto& n : spare_rows_) spare += n.mapped().texels.capacity();
    if (spare_rows_.size() < kSpareRows && spare + node.mapped().texels.capacity() <= kSpareTexels)
      spare_rows_.push_back(std::move(node));
    it = next;
  }
  ++frame_count_;
}

}  // namespace kx
