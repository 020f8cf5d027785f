/*
 * Checks the curve that turns experience into levels and back, the validation of its settings, and
 * the component that carries it in a session. The curve tests use a LevelSystem without an engine,
 * so ComputeMaxExp has to be called by hand before levels are looked up. The component tests add
 * it to an engine, where waking does that work.
 */
#include "game/career/level_system.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"

namespace kx {
namespace {

LevelCurveSettings Top(int32_t maxLevel) {
  LevelCurveSettings s;
  s.MAX_LEVEL = maxLevel;
  return s;
}

// Holds a LevelSystem ready for lookups without an engine, by making the ComputeMaxExp call in the
// constructor.
struct Woken {
  explicit Woken(int32_t maxLevel) : levels(Top(maxLevel)) { levels.ComputeMaxExp(); }
  LevelSystem levels;
};

TEST(LevelCurve, StartExperienceMatchesEveryListedLevel) {
  Woken w(136);
  const std::pair<int32_t, int32_t> table[] = {
      {0, 0},      {1, 60},     {2, 126},     {3, 199},      {4, 281},        {5, 370},        {6, 470},
      {7, 580},    {8, 701},    {9, 835},     {10, 983},     {15, 1989},      {20, 3636},      {30, 10750},
      {40, 29839}, {50, 81126}, {60, 219053}, {80, 1588914}, {100, 11512988}, {120, 83418592}, {136, 406750771}};
  for (auto [level, xp] : table) EXPECT_EQ(w.levels.GetXPforLevel(level), xp) << "level " << level;
  EXPECT_EQ(w.levels.MAX_EXP, 406750771);
}

// A level above the top gives 0 just like one below the first, so 0 does not tell a caller that
// the level exists.
TEST(LevelCurve, OutOfRangeLevelsStartAtZero) {
  Woken w(100);
  EXPECT_EQ(w.levels.GetXPforLevel(-3), 0);
  EXPECT_EQ(w.levels.GetXPforLevel(0), 0);
  EXPECT_EQ(w.levels.GetXPforLevel(101), 0);
  EXPECT_EQ(w.levels.MAX_EXP, 11512988);
}

// The result is the highest level whose start has been reached: 982 is level 9 because level 10
// starts at 983. Negative experience gives 0, and anything past the top start stays at 100.
TEST(LevelCurve, LevelOfExperience) {
  Woken w(100);
  const std::pair<int32_t, int32_t> table[] = {{-50, 0},       {0, 0},          {59, 0},         {60, 1},
                                               {125, 1},       {126, 2},        {982, 9},        {983, 10},
                                               {11512987, 99}, {11512988, 100}, {11512989, 100}, {2147483647, 100}};
  for (auto [xp, level] : table) EXPECT_EQ(w.levels.GetLevelForXP(xp), level) << "xp " << xp;
}

TEST(LevelCurve, LevelAndStartExperienceRoundTrip) {
  Woken w(100);
  for (int32_t level = 0; level <= 100; ++level) {
    int32_t start = w.levels.GetXPforLevel(level);
    EXPECT_EQ(w.levels.GetLevelForXP(start), level) << "level " << level;
    // Level 0 starts at 0 and has no level before it.
    if (level > 0) {
      EXPECT_EQ(w.levels.GetLevelForXP(start - 1), level - 1) << "level " << level;
    }
  }
}

TEST(LevelCurve, SixtyFourBitSumsGoPastTheOld32BitLimit) {
  // Level 137's running sum is 2,245,445,827: past int32, still a valid 64-bit sum.
  LevelSystem raw(Top(999));
  EXPECT_EQ(raw.TermSum(137), 2245445827LL);
  EXPECT_GT(raw.TermSum(5000), 0);  // saturates instead of wrapping
}

TEST(LevelCurveSettings, RejectsTopLevelsOutside32Bits) {
  EXPECT_FALSE(ValidateLevelCurve(Top(100)).has_value());
  EXPECT_FALSE(ValidateLevelCurve(Top(136)).has_value());
  EXPECT_FALSE(ValidateLevelCurve(Top(150)).has_value());  // 64-bit sum, 32-bit start value
  auto tooHigh = ValidateLevelCurve(Top(999));
  ASSERT_TRUE(tooHigh.has_value());
  EXPECT_NE(tooHigh->find("MAX_LEVEL 999"), std::string::npos);
  EXPECT_TRUE(ValidateLevelCurve(Top(0)).has_value());
  LevelCurveSettings zeroDivider = Top(100);
  zeroDivider.secondPassDivider = 0;
  EXPECT_TRUE(ValidateLevelCurve(zeroDivider).has_value());
}

// The second copy has another top level, so taking it by mistake would change MAX_EXP. Destroy is
// followed by a frame before the session link is expected to be empty.
TEST(LevelSystemComponent, FirstToWakeIsTheInstanceAndTheSessionsCurve) {
  Engine engine;
  LevelSystem* first = engine.CreateObject("Levels")->AddComponent<LevelSystem>(Top(100));
  GameObject* copy = engine.CreateObject("Levels (2)");
  copy->AddComponent<LevelSystem>(Top(50));
  EXPECT_EQ(LevelSystem::instance(), first);
  EXPECT_EQ(first->MAX_EXP, 11512988);
  EXPECT_EQ(SessionLinks::Get().levels, first);
  engine.Destroy(first->gameObject());
  engine.RunFrame();
  EXPECT_EQ(SessionLinks::Get().levels, nullptr);
}

TEST(LevelSystemComponent, AddExpReportsLevelUpsAndCaps) {
  Woken w(100);
  int ups = 0, gains = 0;
  w.levels.Init(
      0, 0, [&] { ++ups; }, [&] { ++gains; });
  EXPECT_FALSE(w.levels.AddExp(59));
  EXPECT_TRUE(w.levels.AddExp(1));
  EXPECT_EQ(w.levels.currentLevel, 1);
  // 60 + 1000 is 1060, which lies between the start of level 10 at 983 and that of level 15 at
  // 1989. The level callback runs once per call and not once per level, so ups ends at 2.
  EXPECT_TRUE(w.levels.AddExp(1000));  // jumps several levels at once
  EXPECT_EQ(w.levels.currentLevel, 10);
  EXPECT_EQ(ups, 2);
  EXPECT_EQ(gains, 3);
  EXPECT_FALSE(w.levels.AddExp(-5000));  // would go negative: nothing changes
  EXPECT_EQ(w.levels.experience, 1060);

  // Experience above the cap is pulled back to MAX_EXP, and the gain callback does not run.
  w.levels.experience = w.levels.MAX_EXP + 10;
  EXPECT_FALSE(w.levels.AddExp(5));
  EXPECT_EQ(w.levels.experience, w.levels.MAX_EXP);
  EXPECT_EQ(gains, 3);
}

}  // namespace
}  // namespace kx
