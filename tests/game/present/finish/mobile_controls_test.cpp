// The on-screen controls through real touches (the mouse as a finger): each button holds its
// virtual button of the match's input while pressed, the stick follows a drag and feeds the
// players' stick, and hiding the controls lets go of both.
#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "game/present/mobile_controls.h"
#include "tests/game/present/match_fixture.h"

namespace kx {
namespace {

struct TouchMatch : testing::DrawnMatch {
  bool Ready() {
    if (!Build()) return false;
    scene->input().RemoveSource(pilot.get());  // the touches alone press the buttons
    pilot.reset();
    view->ui->SetVSScreenPanel(false);
    view->ui->SetMobileControls(true);
    engine.RunFrame();  // laid out
    return true;
  }
  Input& touches() { return view->uiSystem().input(); }
  // Screen point (pixels, origin top-left) of the middle of a display node.
  Vec2 ScreenOf(GameObject* node) {
    const ui::Canvas* canvas = view->ui->gameObject()->GetComponent<ui::Canvas>();
    return view->uiSystem().CanvasToScreen(*canvas, node->GetComponent<ui::RectTransform>()->CanvasRect().center());
  }
  GameObject* Control(std::string_view name) {
    for (Transform* c : view->ui->mobileControls->transform().children())
      if (c->gameObject().name() == name) return &c->gameObject();
    return nullptr;
  }
};

TEST(MobileControlsTest, ATouchOnAButtonHoldsItsVirtualButton) {
  TouchMatch m;
  ASSERT_TRUE(m.Ready());
  Input& match = m.scene->input();
  for (const char* name : {"Action", "PassB", "PassX", "PassY", "Fire1"}) {
    GameObject* button = m.Control(name);
    ASSERT_TRUE(button) << name;
    const Vec2 at = m.ScreenOf(button);
    m.touches().BeginTouch(7, at.x, at.y);
    m.engine.RunFrame();
    EXPECT_TRUE(match.GetButtonDown(name)) << name;
    m.engine.RunFrame();
    EXPECT_TRUE(match.GetButton(name)) << name << " held while the finger stays";
    EXPECT_FALSE(match.GetButtonDown(name)) << name;
    m.touches().EndTouch(7, at.x, at.y);
    m.engine.RunFrame();
    EXPECT_FALSE(match.GetButton(name)) << name;
  }
  // Hidden with a finger on it, the button lets go; hidden controls take no touches.
  const Vec2 at = m.ScreenOf(m.Control("Action"));
  m.touches().BeginTouch(8, at.x, at.y);
  m.engine.RunFrame();
  EXPECT_TRUE(match.GetButton("Action"));
  m.view->ui->SetMobileControls(false);
  m.engine.RunFrame();
  EXPECT_FALSE(match.GetButton("Action"));
  m.touches().EndTouch(8, at.x, at.y);
  m.engine.RunFrame();
  m.touches().BeginTouch(9, at.x, at.y);
  m.engine.RunFrame();
  EXPECT_FALSE(match.GetButtonDown("Action"));
}

TEST(MobileControlsTest, ADragOnTheStickMovesTheAxesTheMatchReads) {
  TouchMatch m;
  ASSERT_TRUE(m.Ready());
  GameObject* stickObject = m.Control("Stick");
  ASSERT_TRUE(stickObject);
  auto* stick = stickObject->GetComponent<OnScreenStick>();
  ASSERT_TRUE(stick && m.view->ui->joystick == &stick->joystick);
  const MatchInput& match = *m.scene->context().input;
  const Vec2 centre = m.ScreenOf(stickObject);
  m.touches().BeginTouch(3, centre.x, centre.y);
  m.engine.RunFrame();
  EXPECT_NEAR(match.Stick().x, 0, 0.02f);
  // Half the range to the right (screen y is down: no vertical change).
  m.touches().MoveTouch(3, centre.x + stick->radius / 2, centre.y);
  m.engine.RunFrame();
  EXPECT_NEAR(match.Stick().x, 0.5f, 0.02f);
  EXPECT_NEAR(match.Stick().y, 0, 0.02f);
  EXPECT_NEAR(stick->handle->GetComponent<ui::RectTransform>()->anchoredPosition.x, stick->radius / 2, 1);
  // Far up and a little left: up is +y, and the value stays on the unit circle.
  m.touches().MoveTouch(3, centre.x - stick->radius / 4, centre.y - 3 * stick->radius);
  m.engine.RunFrame();
  EXPECT_GT(match.Stick().y, 0.95f);
  EXPECT_LT(match.Stick().x, 0);
  EXPECT_NEAR(match.Stick().x * match.Stick().x + match.Stick().y * match.Stick().y, 1, 0.01f);
  m.touches().EndTouch(3, centre.x, centre.y - 3 * stick->radius);
  m.engine.RunFrame();
  EXPECT_EQ(match.Stick().x, 0);
  EXPECT_EQ(match.Stick().y, 0);

  // The referee's hide resets a held stick and centres its handle.
  m.view->ui->SetMobileControls(true);
  m.touches().BeginTouch(4, centre.x + stick->radius, centre.y);
  m.engine.RunFrame();
  EXPECT_GT(match.Stick().x, 0.9f);
  m.view->ui->SetMobileControls(false);
  EXPECT_EQ(match.Stick().x, 0);
  EXPECT_EQ(stick->handle->GetComponent<ui::RectTransform>()->anchoredPosition.x, 0);
}

}  // namespace
}  // namespace kx
