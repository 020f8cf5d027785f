// The quick-play options: each control writes the rules of the next exhibition match,
// within its authored range and steps.
#include <fmt/format.h>

#include <cmath>

#include "game/shell/quickplay_config.h"
#include "game/shell/shell_settings.h"
#include "shell_world.h"

namespace kx {
namespace {

using testing::Menu;

// Each slider is set through the interface, and both its label and the shared rules object are
// checked. The cases run in order on the same rules, so for the two controls listed twice only the
// second value is left afterwards: the quarter length at its maximum and the play clock at its
// minimum.
TEST(QuickPlayOptions, TheControlsWriteTheQuickPlayRulesWithinTheirLimits) {
  Menu m;
  GameConfiguration& rules = *m.hub->quickplayGameConfig;
  const ShellSettings& s = *m.db.Get<ShellSettings>(kShellSettingsAsset);
  ASSERT_TRUE(m.Click("Main Panel/Play"));
  ASSERT_TRUE(m.Click("Windows/Play Choices/Panel/Quick Play"));
  ASSERT_TRUE(m.driver->Visible("Main Menu Canvas/Windows/Quick Play Options"));
  struct Case {
    const char* control;
    float value;
    float shown;  // snapped into the authored range and step
  } cases[] = {
      {"Quarter Length", 2.3f, 2.5f}, {"Quarter Length", 99, s.quarterLength.max},
      {"Play Clock", 24.4f, 24},      {"Play Clock", 1, s.playClockTime.min},
      {"End Of Quarter Delay", 4, 4}, {"Presnap Delay", 2, 2},
      {"Wind Speed", 7, 7},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(m.driver->SetSlider(std::string("Main Menu Canvas/Windows/Quick Play Options/Panel/") + c.control, c.value))
        << m.driver->error();
    // The g format drops trailing zeros: 24 reads "24" and 2.5 stays "2.5".
    EXPECT_EQ(m.Text(std::string("Windows/Quick Play Options/Panel/") + c.control + " Value"), fmt::format("{:g}", c.shown))
        << c.control;
  }
  EXPECT_FLOAT_EQ(rules.quarterLength, s.quarterLength.max);
  EXPECT_EQ(rules.playClockTime, static_cast<int32_t>(s.playClockTime.min));
  EXPECT_EQ(rules.endOfQuarterDelay, 4);
  EXPECT_FLOAT_EQ(rules.presnapDelay, 2.f);
  EXPECT_FLOAT_EQ(rules.windSpeed, 7.f);
  // The setters' own conversions.
  QuickplayConfigManager qp;
  // Calling the setters directly bypasses the sliders' range, so -3.7 gets through. It shows the
  // plain conversion to a whole number: 24.9 becomes 24, not 25.
  qp.qpConfig = &rules;
  qp.SetPlayClockTime(24.9f);
  EXPECT_EQ(rules.playClockTime, 24);
  qp.SetPlayClockTime(-3.7f);
  EXPECT_EQ(rules.playClockTime, -3) << "toward zero";
  // The next exhibition match plays with these rules.
  m.engine->scenes().Register("Game", [](Engine& e) { e.CreateObject("Match Marker"); });
  ASSERT_TRUE(m.Click("Windows/Quick Play Options/Panel/Start Match"));
  // The match gets the very object the sliders wrote to, not a copy.
  EXPECT_EQ(m.hub->gameConfigToUse, &rules);
  EXPECT_EQ(m.hub->gameType, GameType::Exhibition);
  EXPECT_NE(m.engine->Find("Match Marker"), nullptr);
}

// Values are first held within 1 to 5, then moved to the nearest half: 2.2 is closer to 2, 2.3 to
// 2.5. NaN compares false with every number, so it needs an answer of its own, here the minimum.
TEST(OptionRange, SnapsIntoItsRangeAndSteps) {
  const OptionRange r{1, 5, 0.5f};
  struct Case {
    float in, out;
  } cases[] = {{1, 1}, {0, 1}, {6, 5}, {2.2f, 2}, {2.3f, 2.5f}, {4.9f, 5}, {NAN, 1}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(r.Snap(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace kx
