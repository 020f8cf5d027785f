/*
 * Checks the on-screen toasts and the disconnect panel by building the real announcement layer in
 * a small engine and reading the result through the UI driver. A toast is requested on the
 * component, appears as a text under its parent object and disappears after the lifetime given by
 * the style. A disconnect travels from a fake notice to the panel, whose button asks the app
 * services to quit. The services and the notice are reached through global pointers, so the
 * fixture installs them before it creates the layer and clears them afterwards.
 */
#include "game/core/ui_announcement.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/app_services.h"
#include "engine/ui/driver.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"

namespace kx {
namespace {

// Stands in for the realtime client: the test raises the notice on the main thread.
class FakeNotice : public DisconnectNotice {
 public:
  // Handlers are never removed, so they are still called after the component that subscribed is
  // gone. The test of a removed copy relies on this.
  void Subscribe(std::function<void()> onMainThread) override { handlers.push_back(std::move(onMainThread)); }
  void Raise() {
    for (auto& h : handlers) h();
  }
  std::vector<std::function<void()>> handlers;
};

// The notice and the services are destroyed before the engine, because members go in reverse order
// of declaration. The destructor body runs ahead of both, so the global pointers are cleared while
// their targets still exist.
class AnnouncementTest : public ::testing::Test {
 protected:
  AnnouncementTest() {
    AppServices::SetCurrent(&services_);
    DisconnectNotice::SetCurrent(&notice_);
    // Short enough for a test to wait through a whole toast in under sixty frames.
    style_.lifetimeSeconds = 1;
    toasts_ = CreateAnnouncementLayer(engine_, style_);
  }
  ~AnnouncementTest() override {
    DisconnectNotice::SetCurrent(nullptr);
    AppServices::SetCurrent(nullptr);
  }
  std::vector<ui::Text*> ToastTexts() const { return toasts_->announcementParent->GetComponentsInChildren<ui::Text>(); }

  Engine engine_;
  Input input_;
  ui::UiSystem ui_{engine_, input_};
  ui::UiDriver driver_{ui_};
  NullAppServices services_;
  FakeNotice notice_;
  AnnouncementStyle style_;
  UI_Announcement* toasts_ = nullptr;
};

TEST_F(AnnouncementTest, EachCallShowsItsOwnToastWithTheExactTextAndColour) {
  ASSERT_EQ(UI_Announcement::instance(), toasts_);
  const std::pair<std::string, AnnouncementColor> calls[] = {
      {"Credit Bank is Full!  Spend your credits to continue earning more!", AnnouncementColor::Red()},
      {"Loading Player Data Files...", AnnouncementColor::Yellow()},
      {"Account Registered Successfully!", AnnouncementColor::White()},
      {"Friend added successfully!", AnnouncementColor::Magenta()},
      {"Training finished", AnnouncementColor::Green()},
  };
  // All five are raised without a frame in between, so a channel that reused one toast would show
  // only the last text.
  for (const auto& [text, colour] : calls) toasts_->DisplayAnnouncement(text, colour);  // one frame
  std::vector<ui::Text*> shown = ToastTexts();
  ASSERT_EQ(shown.size(), std::size(calls));
  for (size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i]->text, calls[i].first);
    const AnnouncementColor c = calls[i].second;
    EXPECT_EQ(shown[i]->color, (Color{c.r, c.g, c.b, c.a}));
    EXPECT_TRUE(shown[i]->gameObject()->activeInHierarchy());
  }
  engine_.RunFrames(1);
  EXPECT_EQ(driver_.VisibleTexts("Announcements/AnnouncementParent").size(), std::size(calls));
  // The template removes its toast after the authored lifetime (1 s here); the channel never does.
  engine_.RunFrames(45);
  // After 46 frames in all the toasts are still within their one second; ten more frames take them
  // past it. The gap leaves room for the exact frame of removal.
  EXPECT_EQ(ToastTexts().size(), std::size(calls));
  engine_.RunFrames(10);
  EXPECT_TRUE(ToastTexts().empty());
}

// Yellow's odd fractions are byte values divided by 255: 235 / 255 = 0.92156863 and 4 / 255 =
// 0.015686275.
TEST_F(AnnouncementTest, ColourConventionValues) {
  struct Row {
    AnnouncementColor c;
    float r, g, b, a;
  };
  for (const Row& row : {Row{AnnouncementColor::Red(), 1, 0, 0, 1}, Row{AnnouncementColor::Green(), 0, 1, 0, 1},
                         Row{AnnouncementColor::Yellow(), 1, 0.92156863f, 0.015686275f, 1},
                         Row{AnnouncementColor::White(), 1, 1, 1, 1}, Row{AnnouncementColor::Magenta(), 1, 0, 1, 1}}) {
    EXPECT_FLOAT_EQ(row.c.r, row.r);
    EXPECT_FLOAT_EQ(row.c.g, row.g);
    EXPECT_FLOAT_EQ(row.c.b, row.b);
    EXPECT_FLOAT_EQ(row.c.a, row.a);
  }
  // Yellow is 255, 235, 4 of 255.
  EXPECT_EQ(static_cast<int>(AnnouncementColor::Yellow().g * 255 + 0.5f), 235);
  // The cast cuts off the fraction, so half is added first; a product of 3.9999 would otherwise
  // become 3.
  EXPECT_EQ(static_cast<int>(AnnouncementColor::Yellow().b * 255 + 0.5f), 4);
}

TEST_F(AnnouncementTest, SessionLinksReachTheChannel) {
  ASSERT_EQ(SessionLinks::Get().toasts, toasts_);
  SessionLinks::Get().toasts->DisplayAnnouncement("Logged Out Successfully", 1, 1, 1, 1);
  ASSERT_EQ(ToastTexts().size(), 1u);
  EXPECT_EQ(ToastTexts()[0]->text, "Logged Out Successfully");
}

TEST_F(AnnouncementTest, DisconnectShowsThePanelAndItsButtonQuits) {
  engine_.RunFrames(1);
  EXPECT_FALSE(driver_.Visible("Announcements/DisconnectedPanel"));
  notice_.Raise();
  engine_.RunFrames(1);
  EXPECT_TRUE(driver_.Visible("Announcements/DisconnectedPanel"));
  EXPECT_EQ(driver_.ReadText("Announcements/DisconnectedPanel/TryAgainButton"), "Try Again");
  // Showing the panel must not quit by itself; the request comes only from the button.
  EXPECT_FALSE(services_.QuitRequested());
  ASSERT_TRUE(driver_.Click("Announcements/DisconnectedPanel/TryAgainButton")) << driver_.error();
  EXPECT_FALSE(driver_.Visible("Announcements/DisconnectedPanel"));
  EXPECT_TRUE(services_.QuitRequested());
}

TEST_F(AnnouncementTest, TheFirstCopyStaysAndALaterOneRemovesItself) {
  // Asking for the layer a second time returns the existing one, so callers need not check whether
  // it was already made.
  EXPECT_EQ(CreateAnnouncementLayer(engine_, style_), toasts_);
  GameObject* copy = engine_.CreateObject("Second");
  copy->AddComponent<UI_Announcement>();
  EXPECT_TRUE(copy->destroyed());
  EXPECT_EQ(UI_Announcement::instance(), toasts_);
  EXPECT_EQ(SessionLinks::Get().toasts, toasts_);

  // A disconnect reaching a removed copy's subscription is harmless.
  notice_.Raise();
  // Once the object is destroyed and a frame has run, the session link must be null, or later
  // callers would follow a dangling pointer. The notice raised afterwards reaches handlers whose
  // component no longer exists.
  Destroy(toasts_->gameObject());
  engine_.RunFrames(1);
  EXPECT_EQ(SessionLinks::Get().toasts, nullptr);
  notice_.Raise();
}

TEST(AnnouncementUnwiredTest, WithoutATemplateAToastIsLoggedNotShown) {
  Engine engine;
  UI_Announcement* bare = engine.CreateObject("Bare")->AddComponent<UI_Announcement>();
  // Capturing starts after the component is created, so the log holds only what the two calls
  // below write.
  LogCapture log;
  bare->DisplayAnnouncement("Hello", AnnouncementColor::White());
  bare->OnDisconnected();  // no panel: nothing happens
  EXPECT_TRUE(log.Contains("No toast template or parent for: Hello"));
}

}  // namespace
}  // namespace kx
