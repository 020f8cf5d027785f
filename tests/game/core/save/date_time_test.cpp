/*
 * Pins the behaviour of a date type through its one text form, its arithmetic and its conversion
 * from the system clock. Values are built from calendar parts, text, a tick count or a clock time,
 * then compared through their text, their parts or each other. Factories that can refuse input
 * return a result that tests false, whereas the arithmetic hands back a plain date and clamps at
 * the range ends.
 */
#include <gtest/gtest.h>

#include "game/core/date_time.h"

namespace kx {
namespace {

TEST(DateTime, TextFormRoundTripsOverATableOfDates) {
  struct Case {
    int y, mo, d, h, mi, s;
    const char* text;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 0, 0, "1/1/0001 12:00:00 AM"},  // the minimum, "never"
      {9999, 12, 31, 23, 59, 59, "12/31/9999 11:59:59 PM"},
      {2024, 2, 29, 12, 0, 0, "2/29/2024 12:00:00 PM"},  // leap day, noon
      {2023, 7, 4, 0, 30, 5, "7/4/2023 12:30:05 AM"},    // just after midnight
      {2000, 10, 15, 13, 5, 9, "10/15/2000 1:05:09 PM"},
      {1999, 12, 31, 11, 59, 59, "12/31/1999 11:59:59 AM"},
      {99, 3, 1, 9, 0, 0, "3/1/0099 9:00:00 AM"},
  };
  for (const auto& c : cases) {
    auto t = DateTime::FromParts(c.y, c.mo, c.d, c.h, c.mi, c.s);
    // ASSERT rather than EXPECT, because the lines below dereference the result and an empty one
    // must end the test first.
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(t->ToString(), c.text);
    std::string error;
    auto parsed = DateTime::Parse(c.text, &error);
    ASSERT_TRUE(parsed) << c.text << ": " << error;
    EXPECT_EQ(*parsed, *t) << c.text;
    EXPECT_EQ(parsed->Year(), c.y);
    EXPECT_EQ(parsed->Month(), c.mo);
    EXPECT_EQ(parsed->Day(), c.d);
    EXPECT_EQ(parsed->Hour(), c.h);
    EXPECT_EQ(parsed->Minute(), c.mi);
    EXPECT_EQ(parsed->Second(), c.s);
  }
  EXPECT_EQ(DateTime().ToString(), "1/1/0001 12:00:00 AM");
  EXPECT_TRUE(DateTime::Parse("1/1/0001 12:00:00 AM")->IsMin());
  EXPECT_EQ(DateTime::MaxValue().ToString(), "12/31/9999 11:59:59 PM");
}

TEST(DateTime, TextThatIsNotTheOneFormIsReportedNotGuessed) {
  const char* bad[] = {
      "",                      // empty (no training time)
      "0",                     // an old "never"
      "2/30/2024 1:00:00 AM",  // no such day
      "2/29/2023 1:00:00 AM",  // not a leap year
      "13/1/2024 1:00:00 AM",  // no such month
      "1/1/0000 1:00:00 AM",   // year 0
      "1/1/24 1:00:00 AM",     // two-digit year
      "1/1/2024 0:00:00 AM",   // hour 0 on a 12-hour clock
      "1/1/2024 13:00:00 PM",  // hour 13
      "1/1/2024 1:60:00 AM",   // minute 60
      "1/1/2024 1:00:60 AM",   // second 60
      "1/1/2024 1:0:00 AM",    // one-digit minutes
      "1/1/2024 1:00:00",      // no AM/PM
      "1/1/2024 1:00:00 am",   // lower case
      "1/1/2024 1:00:00 AM ",  // trailing space
      " 1/1/2024 1:00:00 AM",  // leading space
      "2024-01-01T01:00:00Z",  // another form
      "1/1/2024  1:00:00 AM",  // two spaces
  };
  for (const char* text : bad) {
    std::string error;
    // A refusal has two halves: no value comes back, and the caller's error string is filled in.
    EXPECT_FALSE(DateTime::Parse(text, &error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST(DateTime, ArithmeticAndOrderingSaturateAtTheRangeEnds) {
  const DateTime a = *DateTime::FromParts(2024, 12, 31, 23, 59, 50);
  const DateTime b = a.AddSeconds(15);
  EXPECT_EQ(b.ToString(), "1/1/2025 12:00:05 AM");
  EXPECT_DOUBLE_EQ(b.SecondsSince(a), 15.0);
  EXPECT_DOUBLE_EQ(a.SecondsSince(b), -15.0);
  EXPECT_LT(a, b);
  EXPECT_EQ(a.AddDays(1).AddDays(-1), a);
  // From December 31, 31 days reach January 31, 59 reach February 28, and the 60th is March 1,
  // since 2025 has no leap day.
  EXPECT_EQ(a.AddDays(60).ToString(), "3/1/2025 11:59:50 PM");
  // Fractions must survive inside the value: if each half second were cut to whole seconds, the
  // sum would stay at a.
  EXPECT_EQ(a.AddSeconds(0.5).AddSeconds(0.5), a.AddSeconds(1));
  EXPECT_EQ(DateTime::MinValue().AddSeconds(-1), DateTime::MinValue());
  EXPECT_EQ(DateTime::MaxValue().AddDays(1), DateTime::MaxValue());
  // Far more days than years 1 to 9999 hold, so the clamp has to act before the tick count can
  // overflow.
  EXPECT_EQ(a.AddDays(1e12), DateTime::MaxValue());
  EXPECT_EQ(a.AddDays(-1e12), DateTime::MinValue());
  EXPECT_EQ(DateTime::MinValue().DayOfWeek(), 1);  // 1/1/0001 was a Monday
  EXPECT_EQ(DateTime::FromParts(2026, 12, 26)->DayOfWeek(), 6);
  EXPECT_EQ(a.Date().ToString(), "12/31/2024 12:00:00 AM");
  // Raw ticks outside the range are refused, not clamped as the Add methods do.
  EXPECT_FALSE(DateTime::FromTicks(-1));
  EXPECT_FALSE(DateTime::FromTicks(DateTime::kMaxTicks + 1));
}

TEST(DateTime, DeviceClockMapsTheUnixEpoch) {
  const auto epoch = std::chrono::system_clock::time_point{};
  EXPECT_EQ(DateTime::FromSystemClock(epoch).ToString(), "1/1/1970 12:00:00 AM");
  // 1,700,000,000 seconds are 19,675 whole days plus 80,000 seconds, which is 22:13:20.
  EXPECT_EQ(DateTime::FromSystemClock(epoch + std::chrono::seconds(1'700'000'000)).ToString(), "11/14/2023 10:13:20 PM");
  const DateTime now = DateTime::NowUtc();
  EXPECT_GE(now.Year(), 2024);
  // Local time can differ from UTC by up to 14 hours; the extra minute covers the gap between the
  // two clock reads.
  EXPECT_LE(std::abs(DateTime::NowLocal().SecondsSince(now)), 14 * 3600 + 60);
}

}  // namespace
}  // namespace kx
