// The demonstration component against the loopback stand-in: it connects when it starts and,
// once connected, sends its typed string and its free-form packet exactly (and, being a subscriber
// of the connection result, before the handshake reply).
#include "game/realtime/demo.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "fixture.h"

namespace kx::realtime::test {
namespace {

TEST_F(LoopbackTest, TheDemoConnectsWhenItStartsAndSendsItsTwoPackets) {
  LogCapture log;
  auto* demo = engine->CreateObject("Demo")->AddComponent<Demo>();
  engine->RunFrame();
  ASSERT_TRUE(peer->Accept()) << "connected at its start";
  ASSERT_TRUE(peer->Send(TcpFrame(1, Cat({Le32(4), WireText("tok")}))));
  ASSERT_TRUE(Pump([&] { return log.Contains("Connected to server successfully."); }));
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  EXPECT_EQ(peer->ReadFrame(), TcpFrame(4, Cat({Le32(123), WireText(std::string("Hello world from ") + host)})));
  EXPECT_EQ(peer->ReadFrame(), TcpFrame(3, Cat({Le32(666), WireText("Foo Bar"), LeFloat(3.14f), LeFloat(0), LeFloat(0),
                                                LeFloat(0), LeFloat(1), Bytes{0}})));
  // The result's subscribers run before the handshake reply goes out.
  EXPECT_EQ(peer->ReadFrame(), TcpFrame(1, WireText("tok")));
  peer->CloseClient();
  ASSERT_TRUE(Pump([&] { return log.Contains("Disconnected from server."); }));
  (void)demo;
}

TEST_F(LoopbackTest, TheDemoLogsARefusedConnection) {
  Settings nowhere;
  nowhere.set_port(UnusedPort());
  client->SetSettings(nowhere);
  LogCapture log;
  engine->CreateObject("Demo")->AddComponent<Demo>();
  engine->RunFrame();
  EXPECT_TRUE(log.Contains("Failed to connect the server."));
  EXPECT_FALSE(log.Contains("Connected to server successfully."));
}

}  // namespace
}  // namespace kx::realtime::test
