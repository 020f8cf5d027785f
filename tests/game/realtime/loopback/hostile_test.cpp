// A peer that cannot be trusted: bad lengths, truncated frames, garbage, short datagrams,
// and connects that never complete.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "fixture.h"
#include "game/realtime/realtime_networking.h"

namespace kx::realtime::test {
namespace {

// The socket that carries the bytes: the peer's stream, the peer's UDP socket, or the UDP socket
// of a second Peer, whose port differs.
enum class Via { Tcp, Udp, Stranger };

// One row of the table. The bytes go out exactly as given, and disconnects selects which half of
// the test body judges the outcome.
struct Hostile {
  const char* name;
  Via via;
  Bytes bytes;
  bool closeAfter;
  bool disconnects;
  const char* logged;  // a fragment of the report, or null
};

std::vector<Hostile> Cases() {
  // Read as a little-endian length, the leading "GET " is 0x20544547, about 542 million, so plain
  // text fails the range check.
  const Bytes http = {'G', 'E', 'T', ' ', '/', ' ', 'H', 'T', 'T', 'P', '/', '1', '.', '1', '\r', '\n'};
  // Lengths are little-endian and count the type word plus the body. FE FF FF FF is -2, 2 is less
  // than the 4 bytes of a type word, and 01 00 80 00 is 8388609, one above 8 MiB. The truncated
  // frame promises 20 bytes and delivers 5. Bad framing ends the connection, while a whole frame
  // with a bad body or type costs only that frame.
  return {
      {"zero length (drops what is buffered)", Via::Tcp, {0, 0, 0, 0, 9, 9}, false, false, nullptr},
      {"negative length (drops what is buffered)", Via::Tcp, {0xFE, 0xFF, 0xFF, 0xFF, 1, 2}, false, false, nullptr},
      {"length below the type word", Via::Tcp, {2, 0, 0, 0, 1, 0}, false, true, "out of range"},
      {"length above the 8 MiB cap", Via::Tcp, {0x01, 0x00, 0x80, 0x00}, false, true, "out of range"},
      {"2 GiB length", Via::Tcp, {0xFF, 0xFF, 0xFF, 0x7F}, false, true, "out of range"},
      {"garbage", Via::Tcp, http, false, true, "out of range"},
      {"truncated frame, then the stream closes", Via::Tcp, {20, 0, 0, 0, 4, 0, 0, 0, 1}, true, true, nullptr},
      {"unknown packet type", Via::Tcp, TcpFrame(99, {}), false, false, "packet type 99"},
      {"typed body too short", Via::Tcp, TcpFrame(13, Le32(1)), false, false, "Could not read value of type 'int'!"},
      {"byte count past the end", Via::Tcp, TcpFrame(12, Cat({Le32(1), Le32(0x7FFFFFF0)})), false, false,
       "Could not read value of type 'byte[]'!"},
      {"negative string count", Via::Tcp, TcpFrame(4, Cat({Le32(1), Le32(-5)})), false, false,
       "Could not read value of type 'string'!"},
      {"second handshake", Via::Tcp, TcpFrame(1, Cat({Le32(9), WireText("again")})), false, false, "ignored"},
      {"custom frame without a body", Via::Tcp, TcpFrame(3, {}), false, false, "Could not read value of type 'int'!"},
      {"three-byte datagram", Via::Udp, {1, 2, 3}, false, true, "datagram"},
      {"inner length past the datagram", Via::Udp, Cat({Le32(100), Le32(2), Le32(1)}), false, true, "datagram"},
      {"inner length below the type word", Via::Udp, Cat({Le32(2), Le32(2)}), false, true, "datagram"},
      {"datagram from another address", Via::Stranger, TcpFrame(2, Le32(66)), false, false, nullptr},
  };
}

// One client goes through every case in turn, so each case must end disconnected and with its
// disconnect notice already run on the main thread.
TEST_F(LoopbackTest, HostilePeerIsSurvivedWithOneDisconnect) {
  Peer stranger;
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    // ConnectAndHandshake waits for results to become non-empty and expects exactly one true, so
    // an entry from the previous case would end its wait too early.
    results.clear();
    disconnects = 0;
    disconnectsOnMain = 0;
    ASSERT_NO_FATAL_FAILURE(ConnectAndHandshake());
    // Events accumulate over the cases, so each case compares against the count taken after its
    // own handshake.
    const auto before = Events().size();
    LogCapture log;
    switch (c.via) {
      case Via::Tcp: ASSERT_TRUE(peer->Send(c.bytes)); break;
      case Via::Udp: ASSERT_TRUE(peer->SendDatagram(c.bytes, hello.fromPort)); break;
      case Via::Stranger: ASSERT_TRUE(stranger.SendDatagram(c.bytes, hello.fromPort)); break;
    }
    if (c.closeAfter) peer->CloseClient();
    if (c.disconnects) {
      // The main-thread count trails the raise, so this waits for the later of the two; the extra
      // 30 ms gives a second disconnect time to show up.
      ASSERT_TRUE(Pump([&] { return disconnectsOnMain == 1; }));
      PumpFor(Ms(30));
      EXPECT_EQ(disconnects, 1);
      EXPECT_FALSE(client->isConnected());
      EXPECT_EQ(Events().size(), before) << "nothing of the bad input was raised";
    } else {
      // The stream goes on: a good frame after the bad one still arrives (sent once the
      // client has read the bad bytes, which may drop the rest of their read).
      PumpFor(Ms(50));
      ASSERT_TRUE(peer->Send(TcpFrame(2, Le32(7))));
      ASSERT_TRUE(Pump([&] { return Events().size() > before; }));
      EXPECT_EQ(Events().back(), "null 7");
      EXPECT_EQ(Events().size(), before + 1);
      EXPECT_EQ(disconnects, 0);
      EXPECT_EQ(results, std::vector<bool>{true});
      client->Disconnect();
      // Needs no pumping: the direct count must already have moved when Disconnect returns.
      EXPECT_EQ(disconnects, 1);
      ASSERT_TRUE(Pump([&] { return disconnectsOnMain == 1; }));  // so no notice is left for the next case
    }
    if (c.logged) {
      EXPECT_TRUE(log.Contains(c.logged)) << "expected a report containing: " << c.logged;
    }
  }
}

// Fills the listener's accept queue (backlog 0) so that further connects hang; returns
// the connections that got in, or nothing when the queue never filled.
std::vector<int> FillAcceptQueue(std::uint16_t port) {
  std::vector<int> in;
  for (int i = 0; i < 16; ++i) {
    // Non-blocking, so connect returns at once and the poll below decides within 300 ms whether
    // the connection got in.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, 300) != 1) {
      ::close(fd);
      // The connect that hung is given up; the ones that got in stay open to keep the queue full,
      // and the caller must close them.
      return in;
    }
    in.push_back(fd);
  }
  // All 16 got in, so nothing would hang; the empty result tells the test to skip.
  for (int fd : in) ::close(fd);
  return {};
}

TEST_F(LoopbackTest, ConnectTimeOutIsReportedBeforeConnectReturnsAndALateConnectIsClosed) {
  // Replacing the peer also changes the port, so the settings must be set again before connecting.
  peer = std::make_unique<Peer>(0);
  Settings s;
  s.set_port(peer->port());
  client->SetSettings(s);
  const auto fillers = FillAcceptQueue(peer->port());
  if (fillers.empty()) {
    GTEST_SKIP() << "this kernel never lets a loopback connect hang";
  }

  const auto start = std::chrono::steady_clock::now();
  client->ConnectToServer();
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(results, std::vector<bool>{false});
  // The fixture gives the client 2000 ms; the lower bound leaves 100 ms of slack, and the upper
  // one shows that the wait is bounded.
  EXPECT_GE(waited, Ms(1900));
  EXPECT_LT(waited, Ms(4000));
  EXPECT_FALSE(client->isConnected());
  EXPECT_FALSE(client->isConnecting());

  // Free the queue: a connect still pending would now get through on its next retry.
  for (std::size_t i = 0; i < fillers.size(); ++i) ASSERT_TRUE(peer->Accept(Ms(500)));
  PumpFor(Ms(2500));
  EXPECT_EQ(results, std::vector<bool>{false}) << "nothing further is reported";
  EXPECT_FALSE(client->isConnected());
  // One connection per filler has been accepted above, so a further one could only come from the
  // client.
  EXPECT_FALSE(peer->Accept(Ms(100))) << "the abandoned connect never arrives";
  for (int fd : fillers) ::close(fd);
}

TEST_F(LoopbackTest, ConnectedButNeverAnsweredWaitsWithoutAResult) {
  client->ConnectToServer();
  EXPECT_TRUE(client->isConnected());
  ASSERT_TRUE(peer->Accept());
  PumpFor(Ms(200));
  EXPECT_TRUE(results.empty()) << "the result true comes only with the handshake";
  EXPECT_EQ(client->sendToken(), "xxxxx");
  peer->CloseClient();
  // The close is still raised as a disconnect even though no connection result ever was.
  ASSERT_TRUE(Pump([&] { return disconnects == 1; }));
}

}  // namespace
}  // namespace kx::realtime::test
