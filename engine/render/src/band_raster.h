#pragma once
// The frame drawn in horizontal bands at once: the draws of a frame are recorded in order, then
// every band replays all of them through its own canvas clipped to its rows, each band on its
// own thread. A pixel sees the same draws in the same order as when drawn on one thread, so
// the bytes are the same.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/canvas.h"
#include "engine/render/src/worker_pool.h"

namespace kx::detail {

class BandRaster {
 public:
  explicit BandRaster(FrameBuffer& frame) : frame_(&frame) {}

  /// Number of bands (and threads, the caller's included), at least 1; takes effect at the
  /// next Flush (threads are made then, once, and kept).
  void SetBands(int bands);
  int Bands() const { return bands_; }
  void SetFastPaths(bool on);

  /// The frame is cleared to `c` before the draws recorded after this.
  void BeginClear(Color32 c);
  /// Keeps one draw for the next Flush; its material is already resolved and its shared
  /// caches made (Canvas does both), so the band threads only read.
  void Record(const Quad& q) { draws_.push_back(q); }
  /// Draws (and forgets) what was recorded, every band at once; returns when all are done.
  void Flush();

 private:
  WorkerPool& Pool();
  void SplitRows(int bands);
  void UpdateRates();

  FrameBuffer* frame_;
  int bands_ = 1;
  bool fast_ = true;
  bool clear_pending_ = false;
  Color32 clear_{};
  std::vector<Quad> draws_;
  std::vector<int> edges_;                         // first row of each band, then the frame height
  std::vector<double> rows_;                       // estimated work of each row
  std::vector<double> sum_;                        // running sum of the rows' work at the bands' rates
  std::vector<double> rate_;                       // time per unit of estimate in each band, relative
  std::vector<double> estimate_;                   // estimated work of each band this frame
  std::vector<double> spent_;                      // seconds each band took this frame
  std::vector<std::unique_ptr<Canvas>> canvases_;  // one per band, scratch buffers kept
  std::unique_ptr<WorkerPool> pool_;
};

}  // namespace kx::detail
