#pragma once
// Immediate drawing of textured or coloured rectangles into the frame, used by the sprite
// pass and by the interface toolkit after it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/render/color.h"
#include "engine/render/frame.h"
#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace kx {

namespace detail {
class BandRaster;
}

/// One rectangle to draw. Screen coordinates are pixels, origin bottom-left, y up; a pixel
/// is covered when its centre lies inside [x0, x1) x [y0, y1).
struct Quad {
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  ///< screen rect; x1 < x0 or y1 < y0 draws mirrored
  const Texture* texture = nullptr;      ///< null draws the tint as a plain colour
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  ///< source rect in texels (x0,y0 maps to u0,v0)
  Color tint = Color::White();           ///< vertex colour handed to the program
  const Material* material = nullptr;    ///< null uses the default program of the pass
  std::optional<RectInt> clip;           ///< screen pixels drawn at most; none = whole frame
};

/// Draws quads into one frame. Keeps its scratch buffers between draws (not thread-safe).
class Canvas {
 public:
  explicit Canvas(FrameBuffer& frame) : frame_(&frame) {}
  /// The frame (a pending clear is done first, so the pixels read as drawn).
  FrameBuffer& Frame() {
    FinishClear();
    return *frame_;
  }
  int Width() const { return frame_->Width(); }
  int Height() const { return frame_->Height(); }

  /// Draws one quad with its material's program (point sampling, alpha blending).
  void Draw(const Quad& q);
  /// Source rect covering a whole texture.
  static void SetFullTexture(Quad& q, const Texture& t);

  /// Material used when a quad names none (shared, default sprite program).
  void SetDefaultMaterial(const Material* m) { default_material_ = m; }

  /// Clears the frame to `c`, done together with the next draw: rows that draw covers edge to
  /// edge with opaque texels are written once instead of cleared and then drawn over.
  void BeginClear(Color32 c);
  /// Does a pending clear now (a frame with nothing drawn, or before reading the pixels).
  void FinishClear();

  /// Off: every quad takes the general path (band of texels, program, blend, clear first);
  /// the result is the same, which the tests check. On by default.
  void SetFastPaths(bool on) { fast_ = on; }

  /// Draws and clears only screen rows [y0, y1) (one band of a frame drawn on several threads).
  void SetRows(int y0, int y1) {
    row_lo_ = y0;
    row_hi_ = y1;
  }
  /// While set, draws and the clear are handed to `bands` (drawn when the frame is finished or
  /// read); null draws at once.
  void RecordInto(detail::BandRaster* bands) { bands_ = bands; }
  /// Starts a frame for the kept rows of draws through the default program: rows not drawn
  /// since the last call are dropped (BeginClear calls it).
  void NextFrame();
  /// Draws whose rows are kept for the next frame, and their texels.
  std::size_t CachedDraws() const { return rows_cache_.size(); }
  std::size_t CachedTexels() const { return cached_texels_; }

 private:
  struct Setup;
  // A draw of a texture through the default program (or a program's source texture): its
  // place on the screen and what it samples, compared exactly.
  struct RowsKey {
    std::uint64_t stamp = 0;
    Color32 tint{};
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    int px0 = 0, px1 = 0, py0 = 0, py1 = 0;
    friend bool operator==(const RowsKey&, const RowsKey&) = default;
  };
  struct RowsKeyHash {
    std::size_t operator()(const RowsKey& k) const;
  };
  // Texels of one output row that are all opaque, all clear, or anything (blended).
  struct Span {
    int start = 0, length = 0, kind = 0;
  };
  // The finished output rows of one such draw: each distinct row once, with its spans.
  struct Rows {
    std::vector<int> lineOfRow;   // screen row - py0 -> line
    std::vector<Color32> texels;  // lines x cols (+ slack for the run fill)
    std::vector<int> firstSpan;   // line -> first span; one more at the end
    std::vector<Span> spans;
    std::vector<unsigned char> whole;  // line -> one opaque span over all columns
    std::uint64_t used = 0;            // frame it was last drawn in
  };
  bool Prepare(const Quad& quad, Setup& s);
  void PrepareColumns(Setup& s);
  void GatherRow(const Setup& s, int ty, Color32* dst) const;
  void DrawGeneral(Setup& s);
  void DrawFast(Setup& s);
  void DrawRows(Setup& s, Color32 tint, bool clearing);
  void BuildRows(Setup& s, Color32 tint, Rows& rows);
  void WriteRow(int y, const Color32* texels, int kind, const Setup& s, bool clearing);
  void WriteSpans(int y, const Rows& rows, int line, const Setup& s, bool clearing);
  void ClearRows(int y0, int y1);

  FrameBuffer* frame_;
  const Material* default_material_ = nullptr;
  bool fast_ = true;
  detail::BandRaster* bands_ = nullptr;
  int row_lo_ = 0;
  int row_hi_ = 1 << 30;
  bool clear_pending_ = false;
  Color32 clear_{};
  std::vector<int> columns_;
  std::vector<int> col_runs_;  // (texel column, screen columns) pairs of a magnified draw
  std::vector<int> rows_;
  std::vector<Color32> clear_row_;
  std::vector<Color32> in_;
  std::vector<Color32> out_;
  std::unordered_map<RowsKey, Rows, RowsKeyHash> rows_cache_;
  std::vector<std::unordered_map<RowsKey, Rows, RowsKeyHash>::node_type> spare_rows_;  // storage kept
  Rows scratch_rows_;  // a draw the cache has no room for
  std::size_t cached_texels_ = 0;
  std::uint64_t frame_count_ = 1;  // frames begun (BeginClear)
};

/// Blends `src` (straight alpha) over `dst`, pixel for pixel.
void BlendSpan(const Color32* src, Color32* dst, int count);
/// Blends one colour (straight alpha) over `count` pixels of `dst`; the same as BlendSpan of
/// a span of that colour.
void BlendColorSpan(Color32 c, Color32* dst, int count);

}  // namespace kx
