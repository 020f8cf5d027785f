#include "engine/render/src/occlusion.h"

#include <algorithm>
#include <cmath>

namespace kx::detail {

void Occlusion::Reset() {
  entries_.clear();
  clear_ = {};
}

void Occlusion::Compute(Canvas& measure, std::span<const Quad> draws, bool clearing) {
  const int min_pixels = measure.Width() * measure.Height() / kMinShare;
  min_span_ = measure.Width() / kMinSpanShare;
  covers_.clear();
  bands_.clear();
  spans_.clear();
  entries_.assign(draws.size(), Entry{});
  // The draws' areas and opaque rectangles, in draw order.
  areas_.assign(draws.size(), RectInt{});
  for (std::size_t i = 0; i < draws.size(); ++i) {
    // Plainly too small (a pixel more each way than the rect can reach).
    const Quad& q = draws[i];
    if ((std::abs(q.x1 - q.x0) + 1.f) * (std::abs(q.y1 - q.y0) + 1.f) < static_cast<float>(min_pixels)) continue;
    RectInt area;
    if (!measure.OpaqueFootprint(draws[i], area, opaque_, min_pixels)) continue;
    if (static_cast<long long>(area.width) * area.height >= min_pixels) areas_[i] = area;
    for (const RectInt& r : opaque_) covers_.push_back({r, i});
  }
  std::size_t first_after = 0;  // first cover of a draw after draw i
  for (std::size_t i = 0; i < draws.size(); ++i) {
    while (first_after < covers_.size() && covers_[first_after].draw <= i) ++first_after;
    if (!areas_[i].Empty()) entries_[i] = Record(areas_[i], first_after);
  }
  clear_ = clearing ? Record(RectInt{0, 0, measure.Width(), measure.Height()}, 0) : Entry{};
}

// The covers from `firstCover` on, cut to `area`, as bands of rows over which the covered
// columns stay the same.
Occlusion::Entry Occlusion::Record(const RectInt& area, std::size_t firstCover) {
  active_.clear();
  edges_.clear();
  for (std::size_t c = firstCover; c < covers_.size(); ++c) {
    const RectInt r = covers_[c].rect.Intersect(area);
    if (r.Empty()) continue;
    active_.push_back(r);
    edges_.push_back(r.y);
    edges_.push_back(r.y + r.height);
  }
  Entry e{static_cast<int>(bands_.size()), static_cast<int>(bands_.size())};
  if (active_.empty()) return e;
  std::sort(edges_.begin(), edges_.end());
  edges_.erase(std::unique(edges_.begin(), edges_.end()), edges_.end());
  for (std::size_t k = 0; k + 1 < edges_.size(); ++k) {
    const int y0 = edges_[k], y1 = edges_[k + 1];
    row_.clear();
    for (const RectInt& r : active_)
      if (r.y <= y0 && r.y + r.height >= y1) row_.push_back({r.x, r.x + r.width});
    if (row_.empty()) continue;
    std::sort(row_.begin(), row_.end(), [](const ColumnSpan& a, const ColumnSpan& b) { return a.x0 < b.x0; });
    const int first = static_cast<int>(spans_.size());
    for (const ColumnSpan& s : row_) {
      if (static_cast<int>(spans_.size()) > first && s.x0 <= spans_.back().x1)
        spans_.back().x1 = std::max(spans_.back().x1, s.x1);
      else spans_.push_back(s);
    }
    // Narrow spans are let go: writing a row in more pieces costs more than they save.
    spans_.erase(std::remove_if(spans_.begin() + first, spans_.end(),
                                [this](const ColumnSpan& sp) { return sp.x1 - sp.x0 < min_span_; }),
                 spans_.end());
    const int last = static_cast<int>(spans_.size());
    if (last == first) continue;
    // A band like the one below it (the same spans, touching) is joined to it.
    if (static_cast<int>(bands_.size()) > e.first) {
      CoveredBand& below = bands_.back();
      if (below.y1 == y0 && below.last - below.first == last - first &&
          std::equal(spans_.begin() + below.first, spans_.begin() + below.last, spans_.begin() + first,
                     [](const ColumnSpan& a, const ColumnSpan& b) { return a.x0 == b.x0 && a.x1 == b.x1; })) {
        below.y1 = y1;
        spans_.resize(static_cast<std::size_t>(first));
        continue;
      }
    }
    bands_.push_back({y0, y1, first, last});
  }
  e.last = static_cast<int>(bands_.size());
  return e;
}

CoveredRows Occlusion::Of(std::size_t i) const { return i < entries_.size() ? Rows(entries_[i]) : CoveredRows{}; }

CoveredRows Occlusion::Rows(const Entry& e) const {
  if (e.last == e.first) return {};
  return {std::span<const CoveredBand>(bands_).subspan(static_cast<std::size_t>(e.first),
                                                       static_cast<std::size_t>(e.last - e.first)),
          spans_};
}

}  // namespace kx::detail
