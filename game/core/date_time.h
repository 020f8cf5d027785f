#pragma once
// Calendar date and time of day, years 1 to 9999, with the one text form of saved data:
// "1/1/0001 12:00:00 AM" (month/day/year without leading zeros, four-digit year,
// 12-hour clock with seconds, AM or PM). The minimum value stands for "never".
#include <chrono>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kx {

class DateTime {
 public:
  /// 100-nanosecond ticks since 1/1/0001 12:00:00 AM.
  using Ticks = std::int64_t;
  static constexpr Ticks kTicksPerSecond = 10'000'000;
  static constexpr Ticks kTicksPerDay = 86'400 * kTicksPerSecond;
  /// Ticks of 12/31/9999 11:59:59.9999999 PM.
  static constexpr Ticks kMaxTicks = 3'652'059 * kTicksPerDay - 1;

  /// The minimum value, 1/1/0001 12:00:00 AM ("never").
  constexpr DateTime() = default;
  static constexpr DateTime MinValue() { return DateTime(); }
  static constexpr DateTime MaxValue() { return DateTime(kMaxTicks); }
  /// Null when `ticks` is outside [0, kMaxTicks].
  static std::optional<DateTime> FromTicks(Ticks ticks);
  /// Null for a date or time that does not exist (month 13, February 30, hour 24 ...).
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

  /// Reads the one text form; anything else is null, with the reason in `error`.
  static std::optional<DateTime> Parse(std::string_view text, std::string* error = nullptr);
  /// Writes the one text form (fractions of a second are dropped).
  std::string ToString() const;

  /// From a system clock reading, as UTC (clamped to the range).
  static DateTime FromSystemClock(std::chrono::system_clock::time_point t);
  /// The device clock now, as UTC.
  static DateTime NowUtc();
  /// The device clock now, in the device's local time zone.
  static DateTime NowLocal();

  /// Moved by a (possibly negative, fractional) number of seconds or days; saturates at the
  /// range ends instead of wrapping.
  DateTime AddSeconds(double seconds) const;
  DateTime AddDays(double days) const;
  DateTime AddTicks(Ticks ticks) const;
  /// `*this - earlier` in seconds (negative when `earlier` is later).
  double SecondsSince(DateTime earlier) const;

  int Year() const;
  int Month() const;  ///< 1 to 12
  int Day() const;    ///< 1 to 31
  int Hour() const;   ///< 0 to 23
  int Minute() const;
  int Second() const;
  /// 0 = Sunday ... 6 = Saturday.
  int DayOfWeek() const;
  /// Midnight of the same day.
  DateTime Date() const { return DateTime(ticks_ - ticks_ % kTicksPerDay); }

  Ticks ticks() const { return ticks_; }
  bool IsMin() const { return ticks_ == 0; }
  bool IsMax() const { return ticks_ == kMaxTicks; }

  friend constexpr auto operator<=>(DateTime, DateTime) = default;
  friend constexpr bool operator==(DateTime, DateTime) = default;

 private:
  constexpr explicit DateTime(Ticks ticks) : ticks_(ticks) {}
  Ticks ticks_ = 0;
};

}  // namespace kx
