#pragma once
// Time: the injectable clock (real time, device UTC and local time) and the per-frame game time.
#include <chrono>
#include <cstdint>

namespace kx {

/// Game time is counted in integer ticks so that waits such as 1.5 s are exact.
inline constexpr std::int64_t kTicksPerSecond = 1'000'000;
/// Seconds -> ticks, rounded to the nearest tick.
std::int64_t SecondsToTicks(double seconds);
inline constexpr double TicksToSeconds(std::int64_t ticks) { return static_cast<double>(ticks) / kTicksPerSecond; }

using UtcTime = std::chrono::system_clock::time_point;
using LocalTime = std::chrono::local_time<std::chrono::system_clock::duration>;

/// Source of real time and of the device's wall clock. Tests inject a ManualClock.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Monotonic seconds since the clock was created.
  virtual double RealSeconds() const = 0;
  /// The device's UTC time.
  virtual UtcTime UtcNow() const = 0;
  /// Local time minus UTC on the device.
  virtual std::chrono::seconds LocalOffset() const = 0;
  /// The device's local wall-clock time.
  LocalTime LocalNow() const { return LocalTime{UtcNow().time_since_epoch() + LocalOffset()}; }
};

/// The real machine clock.
class SystemClock final : public Clock {
 public:
  SystemClock();
  double RealSeconds() const override;
  UtcTime UtcNow() const override;
  std::chrono::seconds LocalOffset() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

/// A clock moved by hand (tests, deterministic simulation).
class ManualClock final : public Clock {
 public:
  /// Starts at real time 0 and at `utc` (default 2026-01-01 00:00:00 UTC), offset 0.
  explicit ManualClock(UtcTime utc = DefaultStart());
  double RealSeconds() const override { return real_; }
  UtcTime UtcNow() const override { return utc_; }
  std::chrono::seconds LocalOffset() const override { return offset_; }

  /// Moves real time and the wall clock forward together (seconds, >= 0).
  void Advance(double seconds);
  /// Moves only the monotonic real time.
  void AdvanceReal(double seconds) { real_ += seconds; }
  void SetUtc(UtcTime utc) { utc_ = utc; }
  void SetLocalOffset(std::chrono::seconds offset) { offset_ = offset; }

  static UtcTime DefaultStart();

 private:
  double real_ = 0;
  UtcTime utc_;
  std::chrono::seconds offset_{0};
};

/// Game time of the current frame, as seen by components and routines.
struct FrameTime {
  /// Frames run so far; the frame being run counts (1 in the first frame).
  std::int64_t frameCount = 0;
  /// Duration of this frame in ticks (the fixed step while inside a fixed step).
  std::int64_t deltaTicks = 0;
  /// Game time since the engine started, in ticks (sum of frame durations).
  std::int64_t ticks = 0;
  /// Duration of this frame in seconds (the fixed step while inside a fixed step).
  float deltaTime = 0;
  /// Fixed step in seconds.
  float fixedDeltaTime = 0.02f;
  /// Game time in seconds.
  double time = 0;
  /// Real seconds since the engine started (from the clock).
  double realtimeSinceStartup = 0;
  /// True while fixed-step callbacks run.
  bool inFixedStep = false;
};

}  // namespace kx
