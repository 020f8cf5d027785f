/*
 * Converts between calendar dates and a count of ticks since midnight of 1/1/0001, and reads,
 * prints and shifts such times. The tick count is the whole state: date getters split its day part
 * with CivilFromDays, clock getters take remainders of it, and FromParts joins both parts again
 * through DaysFromCivil. Parse ends in FromParts, so text and numbers meet the same range checks.
 * The Add methods clamp at the ends of the range, while FromTicks and FromParts return nullopt.
 */
#include "game/core/date_time.h"

#include <ctime>

#include <cmath>
#include <fmt/format.h>

namespace kx {
namespace {

// Days since 1/1/0001 of a proleptic Gregorian date (H. Hinnant's days_from_civil, shifted).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day at
  // the very end of the counted year.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const auto yoe = static_cast<unsigned>(y - era * 400);
  // Day of the year counted from 1 March. The fraction reproduces the uneven month lengths: April
  // gives (153 + 2) / 5 = 31 and May (306 + 2) / 5 = 61.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 306;  // 306: 3/1/0000 -> 1/1/0001
}

struct Civil {
  int year;
  unsigned month, day;
};

Civil CivilFromDays(std::int64_t days) {
  const std::int64_t z = days + 306;
  // Subtracting 146096 first makes the division round down for negative z as well, so doe stays
  // within 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const auto doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. Without this the last day of the era, 146096,
  // would give year 400; here it is 145999 / 365 = 399.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  // The year began in March, so January and February go back to the next calendar year.
  return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12 because it indexes the table; FromParts tests the month before it calls
  // this.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// 1/1/1970 is day 719162, times 86400 seconds of 10,000,000 ticks.
constexpr DateTime::Ticks kUnixEpochTicks = 621'355'968'000'000'000;

// Reads between `min_digits` and `max_digits` decimal digits at `pos`.
bool ReadNumber(std::string_view text, std::size_t& pos, int min_digits, int max_digits, int& value) {
  int digits = 0;
  value = 0;
  // Stops at max_digits even if more digits follow, so "123/" read with a limit of 2 leaves the 3
  // for the next Expect to refuse.
  while (pos < text.size() && digits < max_digits && text[pos] >= '0' && text[pos] <= '9') {
    value = value * 10 + (text[pos] - '0');
    ++pos;
    ++digits;
  }
  return digits >= min_digits;
}

bool Expect(std::string_view text, std::size_t& pos, char c) {
  if (pos >= text.size() || text[pos] != c) return false;
  ++pos;
  return true;
}

}  // namespace

std::optional<DateTime> DateTime::FromTicks(Ticks ticks) {
  if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
  return DateTime(ticks);
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
    return std::nullopt;
  const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  // The date gives whole days and the time is added within the day, so the result falls exactly on
  // a second.
  return DateTime(days * kTicksPerDay + (hour * 3600LL + minute * 60LL + second) * kTicksPerSecond);
}

// Writes `error` only on failure, and quotes at most the first 64 bytes of the text.
std::optional<DateTime> DateTime::Parse(std::string_view text, std::string* error) {
  std::size_t pos = 0;
  int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
  auto fail = [&](const char* why) -> std::optional<DateTime> {
    if (error) *error = fmt::format("date-time \"{}\": {}", text.substr(0, 64), why);
    return std::nullopt;
  };
  if (!ReadNumber(text, pos, 1, 2, month) || !Expect(text, pos, '/') || !ReadNumber(text, pos, 1, 2, day) ||
      !Expect(text, pos, '/') || !ReadNumber(text, pos, 4, 4, year) || !Expect(text, pos, ' '))
    return fail("expected month/day/year as M/D/YYYY");
  if (!ReadNumber(text, pos, 1, 2, hour) || !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, minute) ||
      !Expect(text, pos, ':') || !ReadNumber(text, pos, 2, 2, second) || !Expect(text, pos, ' '))
    return fail("expected the time as h:mm:ss");
  // Comparing the whole remainder refuses lower case and anything after the half-day mark.
  const std::string_view half = text.substr(pos);
  if (half != "AM" && half != "PM") return fail("expected AM or PM at the end");
  if (hour < 1 || hour > 12) return fail("hour outside 1 to 12");
  // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
  hour = hour % 12 + (half == "PM" ? 12 : 0);
  auto value = FromParts(year, month, day, hour, minute, second);
  if (!value) return fail("no such date or time");
  return value;
}

std::string DateTime::ToString() const {
  const int h = Hour();
  // The year is padded to four digits because Parse demands exactly four. Fractions of a second
  // are dropped, so a round trip through text loses them.
  return fmt::format("{}/{}/{:04} {}:{:02}:{:02} {}", Month(), Day(), Year(), h % 12 == 0 ? 12 : h % 12, Minute(),
                     Second(), h < 12 ? "AM" : "PM");
}

DateTime DateTime::FromSystemClock(std::chrono::system_clock::time_point t) {
  const auto since_epoch = std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count();
  // A microsecond is ten ticks. Times before 1970 have a negative count, so the epoch goes in
  // first.
  return DateTime().AddTicks(kUnixEpochTicks).AddTicks(since_epoch * 10);
}

DateTime DateTime::NowUtc() { return FromSystemClock(std::chrono::system_clock::now()); }

DateTime DateTime::NowLocal() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  ::localtime_r(&secs, &local);
  // One clock reading serves both the time and the offset, so the offset, daylight saving
  // included, belongs to that same instant.
  return FromSystemClock(now).AddSeconds(static_cast<double>(local.tm_gmtoff));
}

DateTime DateTime::AddTicks(Ticks ticks) const {
  // Compares with the room left instead of adding first, so the sum cannot overflow.
  if (ticks > 0 && ticks > kMaxTicks - ticks_) return MaxValue();
  if (ticks < 0 && ticks < -ticks_) return MinValue();
  return DateTime(ticks_ + ticks);
}

DateTime DateTime::AddSeconds(double seconds) const {
  const double ticks = std::round(seconds * static_cast<double>(kTicksPerSecond));
  // NaN and values beyond the integer range must be caught before the cast below, which is
  // undefined for them.
  if (std::isnan(ticks)) return *this;
  if (ticks >= static_cast<double>(kMaxTicks)) return AddTicks(kMaxTicks);
  if (ticks <= -static_cast<double>(kMaxTicks)) return AddTicks(-kMaxTicks);
  return AddTicks(static_cast<Ticks>(ticks));
}

DateTime DateTime::AddDays(double days) const { return AddSeconds(days * 86400.0); }

double DateTime::SecondsSince(DateTime earlier) const {
  // Subtracts as integers first, so the difference is exact before it is rounded to a double; it
  // is negative when `earlier` is the later time.
  return static_cast<double>(ticks_ - earlier.ticks_) / static_cast<double>(kTicksPerSecond);
}

int DateTime::Year() const { return CivilFromDays(ticks_ / kTicksPerDay).year; }
int DateTime::Month() const { return static_cast<int>(CivilFromDays(ticks_ / kTicksPerDay).month); }
int DateTime::Day() const { return static_cast<int>(CivilFromDays(ticks_ / kTicksPerDay).day); }
int DateTime::Hour() const { return static_cast<int>(ticks_ % kTicksPerDay / (3600 * kTicksPerSecond)); }
// Days are whole numbers of hours, so the remainder can be taken from the full count.
int DateTime::Minute() const { return static_cast<int>(ticks_ % (3600 * kTicksPerSecond) / (60 * kTicksPerSecond)); }
int DateTime::Second() const { return static_cast<int>(ticks_ % (60 * kTicksPerSecond) / kTicksPerSecond); }
// 1/1/0001 was a Monday.
int DateTime::DayOfWeek() const { return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7); }

}  // namespace kx
