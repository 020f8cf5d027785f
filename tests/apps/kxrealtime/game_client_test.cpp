// The game's own transport (Client, Threading, the events and Sender) against the kxrealtime
// process: the handshake, the UDP hello on the shared port, and a login with its sync.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "engine/core/engine.h"
#include "game/realtime/client.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/requests.h"
#include "game/realtime/sender.h"
#include "game/realtime/threading.h"
#include "tests/apps/kxrealtime/support/realtime_server_process.h"

namespace kx::rtserver::test {
namespace {

using namespace kx::realtime;
using Ms = std::chrono::milliseconds;

// Each test gets its own server process and engine. The subscribers set up here copy what the
// transport reports into the result fields below, and the tests read those after Pump has run some
// frames.
class GameClientAgainstKxrealtime : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("kxrealtime_game_client_" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    server = std::make_unique<RealtimeServerProcess>(folder / "realtime.db");
    ASSERT_NE(server->port(), 0);
    // Threading, ThreadDispatcher and RealtimeNetworking are used through static calls, so what an
    // earlier test left in them would reach this one. They are emptied before the new handlers
    // subscribe.
    Threading::Clear();
    ThreadDispatcher::Clear();
    RealtimeNetworking::ClearAllSubscribers();
    RealtimeNetworking::OnConnectingToServerResult.Subscribe([this](bool ok) { results.push_back(ok); });
    RealtimeNetworking::OnDisconnectedFromServer.Subscribe([this] { ++disconnects; });
    RealtimeNetworking::OnPacketReceived.Subscribe([this](Packet& p) {
      // Reading the request id moves the packet on to its body, which is where the answer readers
      // start.
      const auto id = static_cast<RequestsID>(p.ReadInt());
      if (id == RequestsID::AUTH) login = Requests::ReadAuthAnswer(p);
      if (id == RequestsID::SYNC) syncs.push_back(Requests::ReadSyncAnswer(p));
    });
    ThreadDispatcher::Initialize(*engine);
    client = engine->CreateObject("Client")->AddComponent<Client>(Ms(2000));
    Settings settings;
    settings.set_port(server->port());
    client->SetSettings(settings);
  }
  void TearDown() override {
    // The engine goes first, while the server still runs and the fields the handlers write to
    // still exist. Clearing the subscribers then drops the lambdas that hold this fixture's
    // pointer.
    engine.reset();
    RealtimeNetworking::ClearAllSubscribers();
    Threading::Clear();
    ThreadDispatcher::Clear();
    server.reset();
    std::filesystem::remove_all(folder);
  }
  // Runs engine frames on the test's own thread until the condition holds. The condition is
  // checked before the clock, so one that already holds returns true without running a frame;
  // passing the timeout gives false.
  bool Pump(const std::function<bool()>& done, Ms timeout = Ms(5000)) {
    const auto until = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      engine->RunFrame();
      std::this_thread::sleep_for(Ms(1));
    }
    return true;
  }

  std::filesystem::path folder;
  std::unique_ptr<RealtimeServerProcess> server;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  Client* client = nullptr;
  std::vector<bool> results;
  std::atomic<int> disconnects{0};
  std::optional<Data::InitializationData> login;
  std::vector<Data::UserData> syncs;
};

TEST_F(GameClientAgainstKxrealtime, HandshakeLoginAndSyncThroughTheGamesTransport) {
  client->ConnectToServer();
  ASSERT_TRUE(Pump([&] { return !results.empty(); }));
  ASSERT_EQ(results, std::vector<bool>{true});
  EXPECT_GT(client->id(), 0);
  EXPECT_EQ(client->receiveToken().size(), 11u);

  Packet auth = Requests::Auth("game-device", "", "Player One");
  Sender::TCP_Send(auth);
  ASSERT_TRUE(Pump([&] { return login.has_value(); }));
  EXPECT_GT(login->accountID, 0);
  Packet sync = Requests::Sync("game-device");
  Sender::TCP_Send(sync);
  ASSERT_TRUE(Pump([&] { return !syncs.empty(); }));
  EXPECT_EQ(syncs[0].id, login->accountID);
  EXPECT_EQ(syncs[0].name, "Player One");

  // The hello went to the server's UDP socket on the same port: an unreachable port would
  // have ended the connection by now.
  Pump([] { return false; }, Ms(300));
  // The pump above has a condition that never holds, so it runs frames for the whole 300 ms and
  // its false result means nothing.
  EXPECT_TRUE(client->isConnected());
  EXPECT_EQ(disconnects, 0);
}

TEST_F(GameClientAgainstKxrealtime, AKilledServerIsNoticedAsADisconnect) {
  client->ConnectToServer();
  ASSERT_TRUE(Pump([&] { return !results.empty(); }));
  // Waiting for the connect result first keeps the kill from landing in the middle of the
  // handshake.
  server->Kill();
  EXPECT_TRUE(Pump([&] { return disconnects > 0; }));
  EXPECT_FALSE(client->isConnected());
}

}  // namespace
}  // namespace kx::rtserver::test
