/*
 * Checks nested log captures: a line goes to the innermost live LogCapture alone, and the outer
 * one collects again once the inner is gone.
 */
#include "engine/core/log.h"

#include <gtest/gtest.h>

namespace kx {

TEST(Log, CaptureCollectsLinesAndNestsInnermostFirst) {
  LogCapture outer;
  LogWarning("KX: outer");
  {
    LogCapture inner;
    LogError("KX: inner");
    EXPECT_TRUE(inner.Contains("inner"));
    EXPECT_FALSE(inner.Contains("outer"));
  }
  LogInfo("after");
  auto lines = outer.Lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].level, LogLevel::Warning);
  EXPECT_EQ(lines[1].text, "after");
}

}  // namespace kx
