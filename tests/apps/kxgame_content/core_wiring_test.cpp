/*
 * Raises a disconnect on a second thread and checks that the notice waits in ThreadDispatcher
 * until the test's own thread drains it, and only then shows the panel.
 */
#include "apps/kxgame/core_wiring.h"

#include <thread>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/core/ui_announcement.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/threading.h"

namespace kx {
namespace {

TEST(CoreWiringTest, ADisconnectOnASocketThreadShowsThePanelOnlyFromTheMainThreadQueue) {
  // Drops work left by earlier tests, which the Drain below would otherwise run.
  realtime::ThreadDispatcher::Clear();
  ConnectDisconnectNotice();
  Engine engine;
  UI_Announcement* toasts = CreateAnnouncementLayer(engine, AnnouncementStyle());
  ASSERT_NE(toasts, nullptr);
  GameObject* panel = toasts->disconnectedPanel.Get();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(panel->activeSelf());

  std::thread socket([] { realtime::RealtimeNetworking::OnDisconnectedFromServer.Raise(); });
  socket.join();
  EXPECT_FALSE(panel->activeSelf());  // nothing touched the interface from the socket thread
  realtime::ThreadDispatcher::Drain();
  EXPECT_TRUE(panel->activeSelf());

  // The subscribers and the current notice are static and would outlast this engine.
  realtime::RealtimeNetworking::ClearAllSubscribers();
  DisconnectNotice::SetCurrent(nullptr);
}

}  // namespace
}  // namespace kx
