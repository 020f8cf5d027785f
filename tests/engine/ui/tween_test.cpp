/*
 * Checks the easing curve by itself, then scale tweens advanced by driver steps of 0.02 s. A tween
 * starts from the object's current scale, runs its callback once on arrival, and gives way when a
 * new one starts on the same object.
 */
#include <gtest/gtest.h>

#include "engine/ui/easing.h"
#include "engine/ui/tween.h"
#include "fixture.h"

namespace kx::ui {
namespace {

TEST(Easing, InOutQuartCurve) {
  // The first half follows 8t^4, for example 8 x 0.4^4 = 0.2048, and the second mirrors it, giving
  // 0.7952 at 0.6. Times outside 0..1 are held at the ends.
  const std::pair<float, float> table[] = {
      {-1.f, 0.f},     {0.f, 0.f},        {0.1f, 0.0008f}, {0.25f, 0.03125f}, {0.4f, 0.2048f}, {0.5f, 0.5f},
      {0.6f, 0.7952f}, {0.75f, 0.96875f}, {0.9f, 0.9992f}, {1.f, 1.f},        {2.f, 1.f},
  };
  for (auto [t, v] : table) EXPECT_NEAR(Evaluate(Ease::InOutQuart, t), v, 1e-6) << "t " << t;
  for (float t = 0; t < 0.5f; t += 0.05f)
    EXPECT_NEAR(Evaluate(Ease::InOutQuart, t) + Evaluate(Ease::InOutQuart, 1 - t), 1.f, 1e-6) << "symmetric";
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
}

TEST(ScaleTweenTest, PanelPopsInOverATenthOfASecond) {
  testing::UiFixture f;
  GameObject* panel = CreateNode(f.root(), "Window")->gameObject();
  panel->transform().localScale = {0, 0, 1};
  int done = 0;
  TweenScale(panel, {1, 1, 1}, kPanelTweenSeconds, Ease::InOutQuart, [&] { ++done; });
  f.driver.Step(2);  // 0.04 s of 0.1
  EXPECT_NEAR(panel->transform().localScale.x, Evaluate(Ease::InOutQuart, 0.4f), 1e-4);
  EXPECT_EQ(panel->transform().localScale.z, 1);
  // Four steps make 0.08 s, still short of the end; the fifth reaches 0.1 s and completes.
  f.driver.Step(2);
  EXPECT_EQ(done, 0);
  f.driver.Step(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(panel->transform().localScale.x, 1);
  f.driver.Step(3);
  EXPECT_EQ(done, 1) << "completion runs once";
}

TEST(ScaleTweenTest, CloseHidesOnCompletionAndANewTweenReplacesTheOld) {
  testing::UiFixture f;
  GameObject* panel = CreateNode(f.root(), "Window")->gameObject();
  int opened = 0;
  TweenScale(panel, {0, 0, 1}, kPanelTweenSeconds, Ease::InOutQuart, [&] { ++opened; });
  f.driver.Step(2);
  TweenScale(panel, {0, 0, 1}, kPanelTweenSeconds, Ease::InOutQuart, [&] { panel->SetActive(false); });
  // Five steps finish the second tween and would also have carried the first past its end, so its
  // callback staying silent shows it was replaced.
  f.driver.Step(5);
  EXPECT_EQ(opened, 0) << "the replaced tween never completes";
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(panel->transform().localScale.x, 0);

  int now = 0;
  TweenScale(panel, {2, 2, 1}, 0, Ease::InOutQuart, [&] { ++now; });
  EXPECT_EQ(now, 1) << "no duration arrives at once";
  EXPECT_EQ(TweenScale(nullptr, {1, 1, 1}), nullptr);
}

}  // namespace
}  // namespace kx::ui
