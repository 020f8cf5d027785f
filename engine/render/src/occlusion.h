#pragma once
// What of each recorded draw is hidden under the draws after it: the pixels a later draw is
// sure to write with opaque texels (see Canvas::OpaqueFootprint) show nothing drawn there
// before, so they need not be written. Worked out once per frame on the recording thread from
// the rectangles the draws cover, read by every band.
#include <cstddef>
#include <span>
#include <vector>

#include "engine/render/canvas.h"

namespace kx::detail {

class Occlusion {
 public:
  /// Works out what the draws after each of `draws` cover of it, and (when `clearing`) what
  /// all of them cover of the clear before them. `measure` gives the draws' pixels (a canvas
  /// on the frame).
  void Compute(Canvas& measure, std::span<const Quad> draws, bool clearing = true);
  /// Nothing covered (as when skipping is off).
  void Reset();
  /// The covered pixels of draw `i` of the last Compute (empty when none).
  CoveredRows Of(std::size_t i) const;
  /// The pixels the clear need not write.
  CoveredRows OfClear() const { return Rows(clear_); }

  /// Draws of less than this share of the frame neither cover nor are covered (finding their
  /// opaque texels, or what hides them, costs more than it saves).
  static constexpr int kMinShare = 128;
  /// Covered spans narrower than this share of the frame are let go (a row written in more
  /// pieces costs more than they save).
  static constexpr int kMinSpanShare = 8;

 private:
  struct Cover {
    RectInt rect;
    std::size_t draw = 0;
  };
  struct Entry {
    int first = 0, last = 0;  // into bands_; equal: nothing covered
  };
  CoveredRows Rows(const Entry& e) const;
  Entry Record(const RectInt& area, std::size_t firstCover);

  int min_span_ = 0;            // narrower covered spans are let go
  std::vector<Cover> covers_;   // in draw order
  std::vector<Entry> entries_;  // per draw
  Entry clear_;
  std::vector<CoveredBand> bands_;  // every entry's, one after the other
  std::vector<ColumnSpan> spans_;
  std::vector<RectInt> areas_;   // per draw: its pixels when big enough to be covered
  std::vector<RectInt> opaque_;  // scratch: one draw's opaque rectangles
  std::vector<RectInt> active_;  // scratch: the covers of one area
  std::vector<int> edges_;
  std::vector<ColumnSpan> row_;
};

}  // namespace kx::detail
