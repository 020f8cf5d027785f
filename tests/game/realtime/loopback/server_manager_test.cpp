// The login scene's server manager against the loopback stand-in: the connection it makes when
// it starts, what it tells the player about the result, the recovery-code answers it hears
// while it waits for that result, and that nothing reaches it once it is gone.
#include "game/realtime/server_manager.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "fixture.h"
#include "game/core/ui_announcement.h"
#include "game/realtime/realtime_networking.h"

namespace kx::realtime::test {
namespace {

constexpr const char* kFailureToast = "Failed to connect to KX Servers... Conferences and Chat Disabled";
constexpr const char* kFailureLine = "Failed to connect to server. Please check you internet connection and try again.";
constexpr const char* kSuccessLine = "Successfully connected to the Server";

class ServerManagerTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    // The fixture's own packet recorder would read the recovery answers too; these tests
    // watch only the manager.
    RealtimeNetworking::OnPacketReceived.Clear();
    toasts = CreateAnnouncementLayer(*engine, style);
  }
  void TearDown() override {
    ServerManager::SetAddress(std::nullopt);
    ServerManager::SetEnabled(true);
    LoopbackTest::TearDown();
  }
  /// Adds the manager with handlers recording what reaches them; it starts on the next frame.
  ServerManager* AddManager() {
    manager = engine->CreateObject("Server Manager")->AddComponent<ServerManager>();
    manager->onConnectResponse = [this] { ++connectResponses; };
    manager->recoverySendResponse = [this](std::int32_t r, std::int32_t e) {
      sent.push_back(std::to_string(r) + " " + std::to_string(e));
    };
    manager->recoveryConfirmResponse = [this](std::int32_t r, const std::string& p) {
      confirmed.push_back(std::to_string(r) + " " + p);
    };
    return manager;
  }
  std::vector<std::string> Toasts() const {
    std::vector<std::string> shown;
    for (ui::Text* t : toasts->announcementParent->GetComponentsInChildren<ui::Text>()) {
      EXPECT_EQ(t->color, (Color{1, 0, 0, 1})) << t->text;
      shown.push_back(t->text);
    }
    return shown;
  }
  /// A free-form answer from the stand-in: the request id, then `body`.
  void Answer(std::int32_t id, const Bytes& body) { ASSERT_TRUE(peer->Send(TcpFrame(3, Cat({Le32(id), body})))); }

  AnnouncementStyle style;
  UI_Announcement* toasts = nullptr;
  ServerManager* manager = nullptr;
  int connectResponses = 0;
  std::vector<std::string> sent, confirmed;
};

TEST_F(ServerManagerTest, AnUnreachableServerShowsTheRedToastOnceDuringTheStart) {
  Settings nowhere;
  nowhere.set_port(UnusedPort());
  client->SetSettings(nowhere);
  LogCapture log;
  AddManager();
  engine->RunFrame();  // the manager's start: the refused connect is known before it ends
  EXPECT_EQ(Toasts(), std::vector<std::string>{kFailureToast});
  EXPECT_TRUE(log.Contains(kFailureLine));
  EXPECT_FALSE(manager->isConnectedToServer);
  EXPECT_EQ(connectResponses, 1);
  // It stopped listening at the first result: a later failure is not its to report.
  RealtimeNetworking::Connect();
  engine->RunFrame();
  EXPECT_EQ(results, (std::vector<bool>{false, false}));
  EXPECT_EQ(Toasts().size(), 1u);
  EXPECT_EQ(connectResponses, 1);
}

TEST_F(ServerManagerTest, AReachableServerIsRecordedWhenTheHandshakeArrivesAndThenTheManagerStopsListening) {
  LogCapture log;
  AddManager();
  engine->RunFrame();
  ASSERT_TRUE(client->isConnecting() || client->isConnected()) << "the start made the connection";
  ASSERT_TRUE(peer->Accept());
  EXPECT_FALSE(manager->isConnectedToServer) << "not before the handshake";
  ASSERT_TRUE(peer->Send(TcpFrame(1, Cat({Le32(5), WireText("tok")}))));
  ASSERT_TRUE(Pump([&] { return manager->isConnectedToServer; }));
  EXPECT_TRUE(log.Contains(kSuccessLine));
  EXPECT_FALSE(log.Contains(kFailureLine));
  EXPECT_TRUE(Toasts().empty());
  EXPECT_EQ(connectResponses, 1);
  // Recovery answers after the result no longer reach it.
  Answer(13, Cat({Le32(1), Le32(300)}));
  Answer(14, Cat({Le32(1), WireText("pw")}));
  PumpFor(Ms(100));
  EXPECT_TRUE(sent.empty());
  EXPECT_TRUE(confirmed.empty());
}

TEST_F(ServerManagerTest, StartingWhileConnectedSaysNothingAndHearsTheRecoveryAnswersUntilItIsGone) {
  ConnectAndHandshake();
  LogCapture log;
  AddManager();
  engine->RunFrame();
  EXPECT_FALSE(peer->Accept(Ms(100))) << "no second connection";
  EXPECT_TRUE(Toasts().empty());
  EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
  EXPECT_EQ(connectResponses, 0);
  EXPECT_FALSE(manager->isConnectedToServer);

  LogCapture reads;
  Answer(13, Cat({Le32(1), Le32(300)}));
  Answer(14, Cat({Le32(3), WireText("issued")}));
  Answer(12, Le32(1));                   // another answer: nothing more is read
  Answer(13, Le32(1));                   // short
  Answer(14, Cat({Le32(1), Le32(50)}));  // the text's count runs past the body
  ASSERT_TRUE(Pump([&] { return reads.Lines().size() >= 2; }));
  EXPECT_EQ(sent, std::vector<std::string>{"1 300"});
  EXPECT_EQ(confirmed, std::vector<std::string>{"3 issued"});
  for (const LogLine& line : reads.Lines()) {
    EXPECT_EQ(line.level, LogLevel::Warning);
    EXPECT_EQ(line.text, "Error With Authentication Code");
  }

  // Gone with its scene: neither an answer nor a later connection result reaches it.
  Destroy(manager->gameObject());
  engine->RunFrame();
  Answer(13, Cat({Le32(1), Le32(300)}));
  PumpFor(Ms(100));
  EXPECT_EQ(sent.size(), 1u);
  client->Disconnect();
  Settings nowhere;
  nowhere.set_port(UnusedPort());
  client->SetSettings(nowhere);
  RealtimeNetworking::Connect();
  engine->RunFrame();
  EXPECT_EQ(results.back(), false);
  EXPECT_EQ(connectResponses, 0);
  EXPECT_TRUE(Toasts().empty());
}

TEST_F(ServerManagerTest, TheAppsAddressReplacesTheSettingsAndTurnedOffMakesNoConnection) {
  Settings elsewhere;
  elsewhere.set_port(UnusedPort());
  client->SetSettings(elsewhere);
  ServerManager::SetAddress(std::make_pair(std::string("127.0.0.1"), static_cast<std::int32_t>(peer->port())));
  AddManager();
  engine->RunFrame();
  ASSERT_TRUE(peer->Accept()) << "connected to the app's address";
  EXPECT_EQ(client->settings()->port(), peer->port());
  EXPECT_TRUE(Toasts().empty());
  Destroy(manager->gameObject());
  client->Disconnect();
  engine->RunFrame();

  ServerManager::SetEnabled(false);
  results.clear();
  LogCapture log;
  AddManager();
  engine->RunFrame();
  EXPECT_FALSE(peer->Accept(Ms(100)));
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(Toasts().empty());
  EXPECT_TRUE(log.Contains("turned off"));
}

}  // namespace
}  // namespace kx::realtime::test
