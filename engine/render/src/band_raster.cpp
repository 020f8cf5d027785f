#include "engine/render/src/band_raster.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/render/material.h"
#include "engine/render/src/default_program.h"

namespace kx::detail {
namespace {

// First row or column whose pixel centre is at or after `edge`, within [0, limit].
int FirstPixelIn(float edge, int limit) {
  const double v = std::ceil(std::clamp(static_cast<double>(edge), -1e8, 1e8) - 0.5);
  return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(limit)));
}

// A band edge moves only when the balance wants it this many rows away, so the bands of a
// scene that does not change keep their rows (and the canvases what they kept of them).
constexpr int kEdgeSlack = 16;

}  // namespace

void BandRaster::SetBands(int bands) { bands_ = std::max(1, bands); }

void BandRaster::SetFastPaths(bool on) {
  fast_ = on;
  for (auto& c : canvases_) c->SetFastPaths(on);
}

void BandRaster::BeginClear(Color32 c) {
  clear_ = c;
  clear_pending_ = true;
}

WorkerPool& BandRaster::Pool() {
  if (!pool_ || pool_->Workers() != bands_ - 1) pool_ = std::make_unique<WorkerPool>(bands_ - 1);
  return *pool_;
}

// Band edges at equal shares of the frame's work. The work of a row is estimated from the
// pixels the draws cover there (a plain copy of opaque texels counting a quarter of a pixel
// blended or run through a program) plus its clear, times what a unit of that estimate took in
// the band that drew the row last frame; so a busy panel does not keep one band going while
// the others wait. Only the edges depend on the timing, never the bytes.
void BandRaster::SplitRows(int bands) {
  const int width = frame_->Width(), height = frame_->Height();
  const auto at = [](auto& v, int i) -> auto& { return v[static_cast<std::size_t>(i)]; };
  if (static_cast<int>(edges_.size()) != bands + 1 || edges_.back() != height) {
    edges_.resize(static_cast<std::size_t>(bands) + 1);
    for (int b = 0; b <= bands; ++b) at(edges_, b) = height * b / bands;
    rate_.assign(static_cast<std::size_t>(bands), 1.0);
  }
  rows_.assign(static_cast<std::size_t>(height) + 1, 0.0);
  for (const Quad& q : draws_) {
    if (!(q.x0 != q.x1 && q.y0 != q.y1)) continue;  // nothing, or not a number
    int x0 = FirstPixelIn(std::min(q.x0, q.x1), width), x1 = FirstPixelIn(std::max(q.x0, q.x1), width);
    int y0 = FirstPixelIn(std::min(q.y0, q.y1), height), y1 = FirstPixelIn(std::max(q.y0, q.y1), height);
    if (q.clip) {
      x0 = std::max(x0, q.clip->x);
      x1 = std::min(x1, q.clip->x + q.clip->width);
      y0 = std::max(y0, q.clip->y);
      y1 = std::min(y1, q.clip->y + q.clip->height);
    }
    if (x1 <= x0 || y1 <= y0) continue;
    const bool copy = q.texture && q.texture->UploadedOpaque() && q.material->GetShader().Function() == &DefaultProgram &&
                      ToColor32(DefaultProgramTint(ShaderContext{q.material, q.tint, q.texture})) ==
                          Color32{255, 255, 255, 255};
    const double cost = (x1 - x0) * (copy ? 1.0 : 4.0);
    at(rows_, y0) += cost;
    at(rows_, y1) -= cost;
  }
  // Each row's estimate, then the running sum of the rows' work at last frame's rates.
  sum_.resize(static_cast<std::size_t>(height));
  double covered = 0, total = 0;
  for (int y = 0, band = 0; y < height; ++y) {
    covered += at(rows_, y);
    at(rows_, y) = covered + width / 4.0;
    while (y >= at(edges_, band + 1)) ++band;
    total += at(rows_, y) * at(rate_, band);
    at(sum_, y) = total;
  }
  for (int b = 1, y = 0; b < bands; ++b) {
    const double share = total * b / bands;
    while (y < height && at(sum_, y) <= share) ++y;
    if (std::abs(y - at(edges_, b)) >= kEdgeSlack) at(edges_, b) = y;
    at(edges_, b) = std::max(at(edges_, b), at(edges_, b - 1));  // the slack may leave one behind
  }
  estimate_.assign(static_cast<std::size_t>(bands), 0.0);
  for (int y = 0, band = 0; y < height; ++y) {
    while (y >= at(edges_, band + 1)) ++band;
    at(estimate_, band) += at(rows_, y);
  }
}

// Time per unit of estimate in each band, as shares of their mean, folded into the rates.
void BandRaster::UpdateRates() {
  double sum = 0;
  int counted = 0;
  std::vector<double>& measured = sum_;  // scratch
  measured.assign(rate_.size(), 0.0);
  for (std::size_t b = 0; b < rate_.size(); ++b) {
    if (estimate_[b] <= 0 || spent_[b] <= 0) continue;
    measured[b] = spent_[b] / estimate_[b];
    sum += measured[b];
    ++counted;
  }
  if (counted == 0 || sum <= 0) return;
  for (std::size_t b = 0; b < rate_.size(); ++b)
    if (measured[b] > 0) rate_[b] = 0.7 * rate_[b] + 0.3 * measured[b] * counted / sum;
}

void BandRaster::Flush() {
  if (draws_.empty() && !clear_pending_) return;
  const int bands = bands_;
  while (static_cast<int>(canvases_.size()) < bands) {
    canvases_.push_back(std::make_unique<Canvas>(*frame_));
    canvases_.back()->SetFastPaths(fast_);
  }
  SplitRows(bands);
  spent_.assign(static_cast<std::size_t>(bands), 0.0);
  Pool().Run(bands, [&](int b) {
    const auto start = std::chrono::steady_clock::now();
    Canvas& canvas = *canvases_[static_cast<std::size_t>(b)];
    canvas.SetRows(edges_[static_cast<std::size_t>(b)], edges_[static_cast<std::size_t>(b) + 1]);
    if (clear_pending_) canvas.BeginClear(clear_);
    for (const Quad& q : draws_) canvas.Draw(q);
    canvas.FinishClear();
    spent_[static_cast<std::size_t>(b)] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
  UpdateRates();
  draws_.clear();
  clear_pending_ = false;
}

}  // namespace kx::detail
