#include "engine/render/src/band_raster.h"

#include <algorithm>

namespace kx::detail {

void BandRaster::SetBands(int bands) { bands_ = std::max(1, bands); }

void BandRaster::SetFastPaths(bool on) {
  fast_ = on;
  for (auto& c : canvases_) c->SetFastPaths(on);
}

void BandRaster::BeginClear(Color32 c) {
  clear_ = c;
  clear_pending_ = true;
}

void BandRaster::Flush() {
  if (draws_.empty() && !clear_pending_) return;
  const int bands = bands_;
  if (!pool_ || pool_->Workers() != bands - 1) pool_ = std::make_unique<WorkerPool>(bands - 1);
  while (static_cast<int>(canvases_.size()) < bands) {
    canvases_.push_back(std::make_unique<Canvas>(*frame_));
    canvases_.back()->SetFastPaths(fast_);
  }
  const int height = frame_->Height();
  pool_->Run(bands, [&](int band) {
    Canvas& canvas = *canvases_[static_cast<std::size_t>(band)];
    // Equal shares of the rows, bottom band first.
    canvas.SetRows(height * band / bands, height * (band + 1) / bands);
    if (clear_pending_) canvas.BeginClear(clear_);
    for (const Quad& q : draws_) canvas.Draw(q);
    canvas.FinishClear();
  });
  draws_.clear();
  clear_pending_ = false;
}

}  // namespace kx::detail
