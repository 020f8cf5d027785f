// The login scene's server manager against the kxrealtime process: the scene's start makes the
// realtime client on first use and connects it to the app's address, the handshake is recorded,
// the manager ends with its scene while the connection lives on, and the login scene loaded
// again (a logout's restart) brings a manager that finds the connection made and says nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/ui_announcement.h"
#include "game/realtime/client.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/server_manager.h"
#include "game/realtime/threading.h"
#include "tests/apps/kxrealtime/support/realtime_server_process.h"

namespace kx::realtime::test {
namespace {

namespace fs = std::filesystem;
using Ms = std::chrono::milliseconds;

TEST(ServerManagerAgainstKxrealtime, ConnectsAtTheLoginScenesStartAndEndsWithTheScene) {
  const fs::path folder = fs::temp_directory_path() / ("kx_rt_manager_" + std::to_string(::getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  rtserver::test::RealtimeServerProcess server(folder / "realtime.db");
  ASSERT_NE(server.port(), 0);
  Threading::Clear();
  ThreadDispatcher::Clear();
  RealtimeNetworking::ClearAllSubscribers();
  {
    Engine engine;
    AnnouncementStyle style;
    UI_Announcement* toasts = CreateAnnouncementLayer(engine, style);
    ThreadDispatcher::Initialize(engine);
    ServerManager::SetAddress(std::make_pair(std::string("127.0.0.1"), static_cast<std::int32_t>(server.port())));
    engine.scenes().SetBuildList({"intro", "Authentication", "Main Menu"});
    engine.scenes().Register("Authentication",
                             [](Engine& e) { e.CreateObject("Server Manager")->AddComponent<ServerManager>(); });
    engine.scenes().Register("Main Menu", [](Engine& e) { e.CreateObject("Menu"); });
    auto pump = [&](const std::function<bool()>& done) {
      const auto until = std::chrono::steady_clock::now() + Ms(8000);
      while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        engine.RunFrame();
        std::this_thread::sleep_for(Ms(1));
      }
      return true;
    };

    LogCapture log;
    ASSERT_EQ(Client::current(), nullptr);
    ASSERT_TRUE(engine.scenes().LoadScene("Authentication"));
    ASSERT_TRUE(pump([] { return ServerManager::instance() && ServerManager::instance()->isConnectedToServer; }));
    EXPECT_TRUE(log.Contains("Successfully connected to the Server"));
    Client* client = Client::current();
    ASSERT_NE(client, nullptr) << "made on first use by the manager";
    EXPECT_EQ(client->gameObject()->name(), "Client");
    EXPECT_EQ(client->settings()->port(), server.port());
    EXPECT_TRUE(client->isHandshaken());

    ASSERT_TRUE(engine.scenes().LoadScene("Main Menu"));
    engine.RunFrames(2);
    EXPECT_EQ(ServerManager::instance(), nullptr) << "ends with the login scene";
    EXPECT_EQ(Client::current(), client) << "the connection outlives the scene";
    EXPECT_TRUE(client->isHandshaken());

    log.Clear();
    ASSERT_TRUE(engine.scenes().LoadScene(1));
    engine.RunFrames(5);
    ServerManager* again = ServerManager::instance();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isConnectedToServer) << "no result for a connection already made";
    for (const LogLine& line : log.Lines())  // the scene's own load line only
      EXPECT_EQ(line.text.find("onnect"), std::string::npos) << line.text;
    EXPECT_TRUE(toasts->announcementParent->GetComponentsInChildren<ui::Text>().empty());
    EXPECT_TRUE(client->isHandshaken());
    ServerManager::SetAddress(std::nullopt);
  }
  RealtimeNetworking::ClearAllSubscribers();
  Threading::Clear();
  ThreadDispatcher::Clear();
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kx::realtime::test
