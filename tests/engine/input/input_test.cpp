/*
 * Checks how raw device events turn into input that stays steady for a whole frame. The setters
 * collect key, pad, pointer, touch and text events, and BeginFrame latches them into what the
 * getters report until the next latch. On-screen buttons have an extra step, ApplyVirtualPresses,
 * that adds presses to the frame already begun. The on-screen joystick is tested alone, and a
 * script attached as a source plays its steps by frame number.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>

namespace kx {
namespace {

TEST(InputButtons, PressedThisFrameThenHeldThenReleased) {
  Input in;
  in.SetKey(Key::Space, true);
  in.BeginFrame();
  EXPECT_TRUE(in.GetButtonDown("Action"));
  EXPECT_TRUE(in.GetButton("Action"));
  in.BeginFrame();
  EXPECT_FALSE(in.GetButtonDown("Action")) << "a press counts in one frame only";
  EXPECT_TRUE(in.GetButton("Action"));
  in.SetKey(Key::Space, false);
  in.BeginFrame();
  EXPECT_FALSE(in.GetButton("Action"));
  EXPECT_TRUE(in.GetButtonUp("Action"));
  in.BeginFrame();
  EXPECT_FALSE(in.GetButtonUp("Action"));
}

TEST(InputButtons, PressAndReleaseInsideOneFrameStillReadsAsPressed) {
  Input in;
  in.SetKey(Key::K, true);
  // Both events come before the latch. The press is still reported, so a tap shorter than a frame
  // is not lost, while GetButton follows the final state and reads false.
  in.SetKey(Key::K, false);
  in.BeginFrame();
  EXPECT_TRUE(in.GetButtonDown("PassX"));
  EXPECT_TRUE(in.GetKeyDown(Key::K));
  EXPECT_FALSE(in.GetButton("PassX"));
}

TEST(InputButtons, EventsBetweenFramesDoNotChangeTheCurrentFrame) {
  Input in;
  in.BeginFrame();
  in.SetKey(Key::Enter, true);
  EXPECT_FALSE(in.GetButtonDown("Action")) << "readers of one frame must agree";
  in.BeginFrame();
  EXPECT_TRUE(in.GetButtonDown("Action"));
}

TEST(InputButtons, OnScreenPressesAfterTheLatchCountInTheSameFrame) {
  Input in;
  in.SetVirtualButton("PassX", true);
  in.BeginFrame();
  in.SetVirtualButton("Action", true);  // a touch routed by the interface in this frame
  // Brings the press made since BeginFrame into the current frame. It must add to the latched
  // presses and not replace them, or PassX would be lost.
  in.ApplyVirtualPresses();
  EXPECT_TRUE(in.GetButtonDown("Action"));
  EXPECT_TRUE(in.GetButtonDown("PassX")) << "presses latched earlier in the frame stay";
  // A press already applied must not be reported as new again at the next latch; it only reads as
  // held.
  in.BeginFrame();
  EXPECT_FALSE(in.GetButtonDown("Action"));
  EXPECT_TRUE(in.GetButton("Action"));
}

TEST(InputButtons, DefaultBindingsMapEveryDeviceOntoTheVirtualButtons) {
  // press takes the new state as its bool, so one function serves for both pushing and releasing.
  // The lambdas capture nothing, which lets them convert to plain function pointers.
  struct Case {
    const char* what;
    void (*press)(Input&, bool);
    std::string button;
  };
  const Case cases[] = {
      {"Space", [](Input& i, bool d) { i.SetKey(Key::Space, d); }, "Action"},
      {"Enter", [](Input& i, bool d) { i.SetKey(Key::Enter, d); }, "Action"},
      {"J", [](Input& i, bool d) { i.SetKey(Key::J, d); }, "PassB"},
      {"K", [](Input& i, bool d) { i.SetKey(Key::K, d); }, "PassX"},
      {"L", [](Input& i, bool d) { i.SetKey(Key::L, d); }, "PassY"},
      {"LeftCtrl", [](Input& i, bool d) { i.SetKey(Key::LeftCtrl, d); }, "Fire1"},
      {"mouse", [](Input& i, bool d) { i.SetPointerButton(d); }, "Fire1"},
      {"pad A", [](Input& i, bool d) { i.SetPadButton(PadButton::A, d); }, "Action"},
      {"pad B", [](Input& i, bool d) { i.SetPadButton(PadButton::B, d); }, "PassB"},
      {"pad X", [](Input& i, bool d) { i.SetPadButton(PadButton::X, d); }, "PassX"},
      {"pad Y", [](Input& i, bool d) { i.SetPadButton(PadButton::Y, d); }, "PassY"},
      {"pad RB", [](Input& i, bool d) { i.SetPadButton(PadButton::RightShoulder, d); }, "Fire1"},
      {"on-screen", [](Input& i, bool d) { i.SetVirtualButton("PassY", d); }, "PassY"},
  };
  const std::string all[] = {"Action", "PassB", "PassX", "PassY", "Fire1"};
  for (const Case& c : cases) {
    // A fresh Input for each case keeps a press from carrying over to the next one.
    Input in;
    c.press(in, true);
    in.BeginFrame();
    // Looks at all five buttons, so a source that also triggers a wrong button fails just like one
    // that triggers none.
    for (const std::string& b : all) EXPECT_EQ(in.GetButtonDown(b), b == c.button) << c.what << " -> " << b;
    c.press(in, false);
    in.BeginFrame();
    EXPECT_TRUE(in.GetButtonUp(c.button)) << c.what;
  }
}

TEST(InputButtons, HeldBySecondSourceIsNotReleased) {
  Input in;
  in.SetKey(Key::Space, true);
  in.SetPadButton(PadButton::A, true);
  in.BeginFrame();
  // Space and pad A both drive Action. Letting go of one while the other is down gives neither a
  // release nor a change in GetButton.
  in.SetKey(Key::Space, false);
  in.BeginFrame();
  EXPECT_TRUE(in.GetButton("Action"));
  EXPECT_FALSE(in.GetButtonUp("Action"));
}

TEST(InputAxes, KeysPadAndDeadZone) {
  struct Case {
    const char* what;
    Key key;
    float padX, padY;
    float horizontal, vertical;
  };
  // Outside the dead zone the stick value passes unscaled: 0.5 stays 0.5, while 0.1 and -0.15 read
  // as 0. A key replaces the stick instead of adding to it, so Left with the stick at 0.7 gives -1
  // and not -0.3.
  const Case cases[] = {
      {"nothing", Key::Unknown, 0.f, 0.f, 0.f, 0.f},
      {"right arrow", Key::Right, 0.f, 0.f, 1.f, 0.f},
      {"A", Key::A, 0.f, 0.f, -1.f, 0.f},
      {"W is up", Key::W, 0.f, 0.f, 0.f, 1.f},
      {"down arrow", Key::Down, 0.f, 0.f, 0.f, -1.f},
      {"stick half way", Key::Unknown, 0.5f, -0.5f, 0.5f, -0.5f},
      {"inside dead zone", Key::Unknown, 0.1f, -0.15f, 0.f, 0.f},
      {"key beats stick", Key::Left, 0.7f, 0.f, -1.f, 0.f},
  };
  for (const Case& c : cases) {
    Input in;
    // Rows without a key pass Key::Unknown, which must not move either axis.
    in.SetKey(c.key, true);
    in.SetPadStick(c.padX, c.padY);
    in.BeginFrame();
    EXPECT_FLOAT_EQ(in.GetAxis("Horizontal"), c.horizontal) << c.what;
    EXPECT_FLOAT_EQ(in.GetAxis("Vertical"), c.vertical) << c.what;
  }
  Input in;
  in.SetKey(Key::Left, true);
  in.SetKey(Key::Right, true);
  in.BeginFrame();
  EXPECT_EQ(in.GetAxis("Horizontal"), 0.f) << "opposite keys cancel";
  // An unknown axis name reads as 0 instead of failing.
  EXPECT_EQ(in.GetAxis("NoSuchAxis"), 0.f);
  in.SetKey(Key::Left, false);
  in.SetKey(Key::Right, false);
  in.SetPadButton(PadButton::DpadUp, true);
  in.BeginFrame();
  EXPECT_EQ(in.GetAxis("Vertical"), 1.f);
}

TEST(InputTouches, PhasesAndCount) {
  Input in;
  in.BeginTouch(7, 10.f, 20.f);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  // The finger id is the one given to BeginTouch, while the argument of GetTouch is only a
  // position in the list.
  EXPECT_EQ(in.GetTouch(0).fingerId, 7);
  in.BeginFrame();
  // No event arrived between the two latches, so the touch is still there but has not moved.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Stationary);
  in.MoveTouch(7, 15.f, 20.f);
  in.BeginTouch(8, 100.f, 100.f);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(in.GetTouch(0).x, 15.f);
  EXPECT_EQ(in.GetTouch(1).phase, TouchPhase::Began);
  in.EndTouch(7, 15.f, 20.f);
  in.BeginFrame();
  // An ended touch stays in the list for one frame so that readers can see Ended. The next latch
  // removes it, and finger 8 moves from position 1 to 0.
  ASSERT_EQ(in.TouchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 8);
  in.ReleaseAll();
  in.BeginFrame();
  // ReleaseAll does not drop touches silently: they show Canceled for one frame and are gone after
  // the next latch.
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Canceled);
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputTouches, TapInsideOneFrameShowsBeganThenEnded) {
  Input in;
  in.BeginTouch(1, 5.f, 5.f);
  // Began and Ended cannot both be shown in one frame, so the end is held over to the next latch.
  // A reader thus sees the touch begin before it sees it end.
  in.EndTouch(1, 5.f, 5.f);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Began);
  in.BeginFrame();
  ASSERT_EQ(in.TouchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).phase, TouchPhase::Ended);
  in.BeginFrame();
  EXPECT_EQ(in.TouchCount(), 0);
}

TEST(InputText, TypedTextLastsOneFrame) {
  Input in;
  in.AddText("h\xC3\xA9");
  in.AddText("y");
  in.BeginFrame();
  // Pieces added before one latch are joined in order. A hex escape takes in every hex digit that
  // follows; it stops here only because y is not one.
  EXPECT_EQ(in.TextThisFrame(), "h\xC3\xA9y");
  in.BeginFrame();
  EXPECT_EQ(in.TextThisFrame(), "");
}

TEST(VirtualJoystickTest, ValueStaysInsideTheUnitCircle) {
  VirtualJoystick j;
  j.SetInput(0.5f, 0.f);
  EXPECT_FLOAT_EQ(j.Horizontal(), 0.5f);
  // The length of (3, 4) is 5, so the value is scaled to (0.6, 0.8). The earlier 0.5 lies inside
  // the circle and is kept as it is.
  j.SetInput(3.f, 4.f);
  EXPECT_FLOAT_EQ(j.Horizontal(), 0.6f);
  EXPECT_FLOAT_EQ(j.Vertical(), 0.8f);
  // 50 of a range of 100 gives 0.5, and the sign is turned so that dragging down is negative.
  j.Drag(0.f, 50.f, 100.f);  // screen y grows downward
  EXPECT_FLOAT_EQ(j.Vertical(), -0.5f);
  EXPECT_FLOAT_EQ(j.Horizontal(), 0.f);
  // A range of 0 cannot be divided by, so the previous value stays.
  j.Drag(10.f, 10.f, 0.f);  // no range: ignored
  EXPECT_FLOAT_EQ(j.Vertical(), -0.5f);
  j.ResetInput();
  EXPECT_EQ(j.Horizontal(), 0.f);
  EXPECT_EQ(j.Vertical(), 0.f);
}

TEST(ScriptedInputTest, StepsRunAtTheirFrames) {
  Input in;
  ScriptedInput script;
  // Frame numbers count from 1 at the first BeginFrame, and both ends of HoldKey are included:
  // Right is down in frames 3 and 4 and up again in 5.
  script.TapKey(2, Key::Space).HoldKey(3, 4, Key::Right).TapButton(5, "PassB").Tap(6, 30.f, 40.f);
  in.AddSource(&script);
  std::string seen;
  for (int f = 1; f <= 8; ++f) {
    in.BeginFrame();
    seen += std::to_string(f) + ":";
    if (in.GetButtonDown("Action")) seen += "A";
    // Reads the level of the axis and not an edge, which is why R appears in both held frames
    // while the taps appear once.
    if (in.GetAxis("Horizontal") > 0.f) seen += "R";
    if (in.GetButtonDown("PassB")) seen += "B";
    if (in.TouchCount() > 0 && in.GetTouch(0).phase == TouchPhase::Began) seen += "T";
    seen += " ";
  }
  EXPECT_EQ(seen, "1: 2:A 3:R 4:R 5:B 6:T 7: 8: ");
  EXPECT_TRUE(script.Done(in.Frame()));
  // The source was attached by address and is destroyed before the Input, being declared after it,
  // so it is detached while both still exist.
  in.RemoveSource(&script);
}

}  // namespace
}  // namespace kx
