// Local notifications on this machine: the store in the data folder, identifiers assigned and
// explicit, replacement and cancellation, due notifications shown on the device clock (through
// a recording desktop, or logged without one), the provider's own thread, and the manager's
// channel, texts and arrival log.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/device/local_notification_provider.h"
#include "game/device/main_thread_queue.h"
#include "game/device/notification_manager.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

/// The desktop as a list of what it showed, and on which thread.
struct RecordingDesktop : DesktopNotifier {
  // Show can run on the provider's thread while the test polls Count(), so both take this lock.
  std::mutex lock;
  std::vector<std::string> shown;
  // Filled together with `shown`: entry i is the thread that showed text i.
  std::vector<std::thread::id> threads;
  bool Show(const std::string& title, const std::string& text, std::string*) override {
    std::lock_guard<std::mutex> hold(lock);
    shown.push_back(title + "|" + text);
    threads.push_back(std::this_thread::get_id());
    return true;
  }
  size_t Count() {
    std::lock_guard<std::mutex> hold(lock);
    return shown.size();
  }
};

struct Folder {
  // Process id and test name together keep tests that run at the same time out of each other's
  // store.
  fs::path path = fs::temp_directory_path() / ("kx_notes_" + std::to_string(getpid()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
  Folder() {
    // Clears what an earlier process with the same id may have left, which would otherwise be
    // loaded as a saved store.
    fs::remove_all(path);
    fs::create_directories(path);
  }
  ~Folder() { fs::remove_all(path); }
  fs::path store() const { return path / kNotificationStoreFile; }
};

// The parts must form a real date and time, because the optional is dereferenced unchecked.
DateTime At(int h, int m, int s = 0) { return *DateTime::FromParts(2026, 7, 14, h, m, s); }

LocalNotification Note(const std::string& title, DateTime when) {
  return NotificationManager::Build(title, title + " text", when);
}

TEST(LocalNotifications, ScheduleReplaceCancelAndShowWhenDueOnTheDeviceClock) {
  Folder f;
  RecordingDesktop desktop;
  DateTime now = At(9, 0);
  // The clock captures `now` by reference, so assigning to `now` moves the provider's time. With
  // startThread off nothing is delivered until the test calls DeliverDue, which makes the returned
  // counts exact.
  LocalNotificationProvider p({.store = f.store(), .localNow = [&] { return now; }, .startThread = false}, &desktop);
  p.RegisterChannel(kNotificationChannel);
  std::vector<int32_t> arrived;
  p.SetArrivalHandler([&](int32_t id, const LocalNotification&) { arrived.push_back(id); });

  const int32_t gift1 = p.SendNotification(Note("Free Gift!", At(10, 0)), "channel_id");
  const int32_t gift2 = p.SendNotification(Note("Free Gift!", At(10, 0)), "channel_id");
  EXPECT_NE(gift1, gift2) << "two claims, two notifications";
  p.SendNotification(Note("Training A", At(9, 30)), "channel_id", 21);
  p.SendNotification(Note("Training B", At(9, 45)), "channel_id", 21);  // replaces A
  // Four sends leave three entries: the two gifts under their assigned identifiers, and one under
  // 21, where B took the place of A.
  ASSERT_EQ(p.ScheduledNotifications().size(), 3u);
  EXPECT_EQ(p.ScheduledNotifications()[0].notification.title, "Training B");

  EXPECT_EQ(p.DeliverDue(), 0u);  // nothing due at 9:00
  now = At(9, 45);
  // The clock stands exactly at B's fire time, so a notification is due at that moment and not
  // only after it. The gifts wait for 10:00.
  EXPECT_EQ(p.DeliverDue(), 1u);
  EXPECT_EQ(desktop.shown, std::vector<std::string>{"Training B|Training B text"});
  EXPECT_EQ(arrived, std::vector<int32_t>{21});

  p.CancelScheduledNotification(gift1);
  p.CancelScheduledNotification(12345);  // nothing scheduled there: nothing happens
  now = At(12, 0);
  // Both gifts would be due by 12:00; the count is 1 because gift1 was cancelled, and the next
  // line confirms that gift2 is the one that arrived.
  EXPECT_EQ(p.DeliverDue(), 1u);
  EXPECT_EQ(arrived.back(), gift2);
  EXPECT_TRUE(p.ScheduledNotifications().empty());

  // A notification on a channel never registered is not scheduled.
  p.SendNotification(Note("Lost", At(12, 0)), "other_channel", 5);
  EXPECT_TRUE(p.ScheduledNotifications().empty());
}

TEST(LocalNotifications, TheStoreOutlivesTheRunAndAnUnreadableOneIsSetAside) {
  Folder f;
  DateTime now = At(9, 0);
  {
    // The inner scope ends this provider before the next one opens the same file, as closing the
    // game would.
    LocalNotificationProvider p({.store = f.store(), .localNow = [&] { return now; }, .startThread = false}, nullptr);
    p.RegisterChannel(kNotificationChannel);
    p.SendNotification(Note("Training Complete!", At(9, 30)), "channel_id", 21);
    p.SendNotification(Note("Free Gift!", At(11, 0)), "channel_id");
  }
  ASSERT_TRUE(fs::exists(f.store()));
  {
    // The next start: what came due while the game was closed is shown (logged, no desktop).
    now = At(10, 0);
    LocalNotificationProvider p({.store = f.store(), .localNow = [&] { return now; }, .startThread = false}, nullptr);
    // This provider never registers a channel, so the one found here must have come from the
    // store.
    EXPECT_EQ(p.Channels(), std::vector<NotificationChannel>{kNotificationChannel});
    ASSERT_EQ(p.ScheduledNotifications().size(), 2u);
    const LocalNotification n = p.ScheduledNotifications()[0].notification;  // a copy: the list is a temporary
    EXPECT_EQ(n.color, Color::Black());
    EXPECT_TRUE(n.autoCancel);
    LogCapture log;
    // At 10:00 only the 9:30 training is due. The 11:00 gift stays scheduled, and so its
    // identifier is still taken when the next one is assigned below.
    EXPECT_EQ(p.DeliverDue(), 1u);
    EXPECT_TRUE(log.Contains("notification 21 (no desktop notification service): Training Complete! - Training Complete! text"));
    // A newly assigned identifier does not reuse the stored one.
    const int32_t next = p.SendNotification(Note("Free Gift!", At(12, 0)), "channel_id");
    EXPECT_NE(next, p.ScheduledNotifications()[0].id);
  }
  // Replaces the whole store with text that cannot be parsed. The provider must start empty, log
  // it, and keep the old file under a ".bad" name.
  std::ofstream(f.store()) << "{ not json";
  LogCapture log;
  LocalNotificationProvider p({.store = f.store(), .startThread = false}, nullptr);
  EXPECT_TRUE(p.ScheduledNotifications().empty());
  EXPECT_TRUE(log.Contains("unreadable"));
  EXPECT_TRUE(fs::exists(f.path / (std::string(kNotificationStoreFile) + ".bad")));
}

TEST(LocalNotifications, AtMostTheBoundIsScheduled) {
  LocalNotificationProvider p({.startThread = false}, nullptr);
  p.RegisterChannel(kNotificationChannel);
  // No identifier is passed, so each send gets a new one and equal titles and times don't replace
  // each other. The last 10 sends find the list full and add nothing.
  for (size_t i = 0; i < LocalNotificationProvider::kMaxScheduled + 10; ++i)
    p.SendNotification(Note("n", At(23, 0)), "channel_id");
  EXPECT_EQ(p.ScheduledNotifications().size(), LocalNotificationProvider::kMaxScheduled);
  // Replacing under a taken identifier still works at the bound.
  const int32_t id = p.ScheduledNotifications()[0].id;
  // This send names an identifier already in the list, so it replaces that entry and the size does
  // not grow.
  p.SendNotification(Note("again", At(22, 0)), "channel_id", id);
  EXPECT_EQ(p.ScheduledNotifications()[0].notification.title, "again");
}

TEST(LocalNotifications, TheProvidersThreadShowsThemAndTheManagerLogsArrivalsOnTheMainThread) {
  RecordingDesktop desktop;
  // Here the provider's own thread is left on and polls every 10 ms of real time, so this test
  // uses the real clock and waits instead of calling DeliverDue.
  LocalNotificationProvider provider({.localNow = [] { return DateTime::NowLocal(); }, .pollSeconds = 0.01}, &desktop);
  NotificationProvider::SetCurrent(&provider);
  SessionLinks::Get().localNow = [] { return DateTime::NowLocal(); };
  Engine engine;
  MainThreadQueue queue;
  queue.AttachTo(engine);
  NotificationManager* manager = nullptr;
  {
    Engine::AwakeBatch batch(engine);
    manager = engine.CreateObject("Notifications")->AddComponent<NotificationManager>();
    // Set before the first frame, because arrivals are reported on the provider's thread and need
    // this queue to reach the main one.
    manager->mainThread = &queue;
  }
  engine.RunFrame();  // Start: the channel
  EXPECT_EQ(SessionLinks::Get().notifications, manager);
  ASSERT_EQ(provider.Channels().size(), 1u);
  EXPECT_EQ(provider.Channels()[0].name, "Default Channel");
  EXPECT_EQ(provider.Channels()[0].description, "Generic notifications");

  LogCapture log;
  manager->SendNotificationNow("Test Now Title", "Test Now Text");
  ASSERT_EQ(provider.ScheduledNotifications().size(), 1u);
  // "Now" is still a scheduled notification: its fire time lies above zero and at most one second
  // ahead, so the list can be inspected before it fires.
  const double lead = provider.ScheduledNotifications()[0].notification.fireTime.SecondsSince(DateTime::NowLocal());
  EXPECT_GT(lead, 0.0);
  EXPECT_LE(lead, 1.0);
  // Scheduled a day ahead and cancelled at once under the same identifier, 21. It cannot fire
  // during the test, and the empty list at the end shows that the cancellation took it out.
  manager->SendExplicitDelayedNotification("Training Complete!", "later", DateTime::NowLocal().AddDays(1), 21);
  manager->CancelScheduledNotification(21);
  // Bounds the wait, so a provider that never delivers fails the assertion below instead of
  // hanging the test.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (desktop.Count() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(desktop.Count(), 1u);
  EXPECT_EQ(desktop.shown[0], "Test Now Title|Test Now Text");
  EXPECT_NE(desktop.threads[0], std::this_thread::get_id()) << "shown on the provider's thread";
  // The arrival line is logged during a frame, when the queue's work is run. The desktop may have
  // shown the text before the arrival is queued, so a few frames are allowed.
  for (int i = 0; i < 20 && !log.Contains("Notification received: "); ++i) engine.RunFrame();
  EXPECT_TRUE(log.Contains("Notification received: " + std::to_string(LocalNotificationProvider::kFirstAssignedId) +
                           "\nTest Now Title"));
  EXPECT_TRUE(provider.ScheduledNotifications().empty()) << "the cancelled training never fires";

  Destroy(manager->gameObject());
  // The manager's link in SessionLinks is checked after one more frame, which gives the
  // destruction time to take effect.
  engine.RunFrame();
  EXPECT_EQ(SessionLinks::Get().notifications, nullptr);
  // The provider is a local of this test, so the global pointer must be cleared before it goes out
  // of scope. The session links are reset for the same reason: later tests share them.
  NotificationProvider::SetCurrent(nullptr);
  SessionLinks::Get() = SessionLinks();
}

TEST(LocalNotifications, WithoutAServiceTheManagerSendsNothing) {
  NotificationProvider::SetCurrent(nullptr);
  Engine engine;
  NotificationManager* manager = nullptr;
  {
    Engine::AwakeBatch batch(engine);
    manager = engine.CreateObject("Notifications")->AddComponent<NotificationManager>();
  }
  // Capturing starts before the first frame, because that is where the manager's start logs the
  // missing service.
  LogCapture log;
  engine.RunFrame();
  EXPECT_TRUE(log.Contains("no notification service"));
  manager->SendDelayedNotification("Free Gift!", "Your daily free gift is available now!", DateTime::NowLocal());  // no crash
  engine.Destroy(manager->gameObject());
  engine.RunFrame();
  SessionLinks::Get() = SessionLinks();
}

}  // namespace
}  // namespace kx
