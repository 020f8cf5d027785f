/*
 * Drives the realtime client against a peer on the loopback interface that plays the server,
 * comparing raw bytes on the wire and the events raised in return. A test normally starts with
 * ConnectAndHandshake, sends through Sender or the peer, then pumps until the expected event has
 * arrived, since received data is handed to the main thread through a queue. Forms lists the typed
 * messages once, and the TCP and UDP tests share that list. The remaining tests cover connecting,
 * dropping the connection from either side and what may be written to the log.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/log.h"
#include "fixture.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/sender.h"
#include "game/realtime/threading.h"

namespace kx::realtime::test {
namespace {

TEST_F(LoopbackTest, HandshakeByteForByteAndHelloFromTheTcpPort) {
  // Both tokens hold this placeholder until the handshake. Afterwards the receive token is the
  // server's and the send token is one of 11 characters.
  EXPECT_EQ(client->sendToken(), "xxxxx");
  EXPECT_EQ(client->receiveToken(), "xxxxx");
  ConnectAndHandshake(42, "srvTok");
  EXPECT_EQ(client->id(), 42);
  EXPECT_EQ(client->receiveToken(), "srvTok");
  ASSERT_EQ(client->sendToken().size(), 11u);
  for (char c : client->sendToken()) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << c;
  // type 1 echoing the server token: length 14, type 1, count 6, "srvTok"
  EXPECT_EQ(reply, (Bytes{14, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0, 's', 'r', 'v', 'T', 'o', 'k'}));
  // The UDP hello is only the client id as four little-endian bytes, with no length or type.
  EXPECT_EQ(hello.bytes, (Bytes{42, 0, 0, 0}));
  EXPECT_EQ(hello.fromPort, peer->clientPort()) << "UDP bound to the TCP socket's local port";
  EXPECT_EQ(client->tcpLocalPort(), peer->clientPort());
  EXPECT_FALSE(raisedOffMain);
}

TEST_F(LoopbackTest, ConnectWhileConnectedChangesNothing) {
  ConnectAndHandshake();
  client->ConnectToServer();
  PumpFor(Ms(50));
  // Still the single result of the first connect: the second call reports neither success nor
  // failure.
  EXPECT_EQ(results, std::vector<bool>{true});
  EXPECT_TRUE(client->isConnected());
  EXPECT_FALSE(peer->Accept(Ms(100))) << "no second connection";
}

// One typed message: how to send it over each transport, the frame expected on the wire and the
// text logged when the peer echoes it. Both transports must produce the same frame.
struct Form {
  const char* name;
  std::function<void()> tcp;
  std::function<void()> udp;
  Bytes frame;  // length, type, body as the server must see it
  const char* raised;
};

// The lambdas use blob without capturing it, and the spans point into it, so it is static and
// outlives this call. In the string row the length 0x0E is 14: type 4, id 4, character count 4 and
// two characters. The free form has no separate id: its 13 bytes are the type, the int, the count
// and one letter.
std::vector<Form> Forms() {
  static const Bytes blob{1, 2, 3};
  return {
      {"null", [] { Sender::TCP_Send(5); }, [] { Sender::UDP_Send(5); }, {8, 0, 0, 0, 2, 0, 0, 0, 5, 0, 0, 0}, "null 5"},
      {"string",
       [] { Sender::TCP_Send(123, "hi"); },
       [] { Sender::UDP_Send(123, "hi"); },
       {0x0E, 0, 0, 0, 4, 0, 0, 0, 0x7B, 0, 0, 0, 2, 0, 0, 0, 0x68, 0x69},
       "string 123 hi"},
      {"int", [] { Sender::TCP_Send(7, std::int32_t{-2}); }, [] { Sender::UDP_Send(7, std::int32_t{-2}); },
       TcpFrame(13, Cat({Le32(7), Le32(-2)})), "int 7 -2"},
      {"bool", [] { Sender::TCP_Send(8, true); }, [] { Sender::UDP_Send(8, true); }, TcpFrame(5, Cat({Le32(8), {1}})), "bool 8 1"},
      {"float", [] { Sender::TCP_Send(9, 3.14f); }, [] { Sender::UDP_Send(9, 3.14f); },
       TcpFrame(6, Cat({Le32(9), LeFloat(3.14f)})), "float 9 3.14"},
      {"short", [] { Sender::TCP_Send(10, std::int16_t{-300}); }, [] { Sender::UDP_Send(10, std::int16_t{-300}); },
       TcpFrame(8, Cat({Le32(10), Le16(-300)})), "short 10 -300"},
      {"long", [] { Sender::TCP_Send(11, std::int64_t{1} << 40); }, [] { Sender::UDP_Send(11, std::int64_t{1} << 40); },
       TcpFrame(7, Cat({Le32(11), Le64(std::int64_t{1} << 40)})), "long 11 1099511627776"},
      {"byte", [] { Sender::TCP_Send(12, std::uint8_t{250}); }, [] { Sender::UDP_Send(12, std::uint8_t{250}); },
       TcpFrame(11, Cat({Le32(12), {250}})), "byte 12 250"},
      {"bytes", [] { Sender::TCP_Send(13, std::span<const std::uint8_t>(blob)); },
       [] { Sender::UDP_Send(13, std::span<const std::uint8_t>(blob)); }, TcpFrame(12, Cat({Le32(13), Le32(3), blob})),
       "bytes 13 1 2 3"},
      {"empty bytes", [] { Sender::TCP_Send(14, std::span<const std::uint8_t>()); },
       [] { Sender::UDP_Send(14, std::span<const std::uint8_t>()); }, TcpFrame(12, Cat({Le32(14), Le32(0)})), "bytes 14"},
      {"vector",
       [] {
         Sender::TCP_Send(15, Vector3{1, -2, 0.5f});
       },
       [] {
         Sender::UDP_Send(15, Vector3{1, -2, 0.5f});
       },
       TcpFrame(9, Cat({Le32(15), LeFloat(1), LeFloat(-2), LeFloat(0.5f)})), "vector 15 1 -2 0.5"},
      {"quaternion",
       [] {
         Sender::TCP_Send(16, Quaternion{0, 0, 0.5f, 1});
       },
       [] {
         Sender::UDP_Send(16, Quaternion{0, 0, 0.5f, 1});
       },
       TcpFrame(10, Cat({Le32(16), LeFloat(0), LeFloat(0), LeFloat(0.5f), LeFloat(1)})), "quaternion 16 0 0 0.5 1"},
      {"free form",
       [] {
         Packet p;
         p.Write(std::int32_t{2});
         p.Write("a");
         Sender::TCP_Send(p);
       },
       [] {
         Packet p;
         p.Write(std::int32_t{2});
         p.Write("a");
         Sender::UDP_Send(p);
       },
       {13, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 'a'},
       "custom 2 a"},
  };
}

TEST_F(LoopbackTest, EveryTypedFormOverTcpIsExactAndEchoesOnTheMainThread) {
  ConnectAndHandshake();
  for (const auto& form : Forms()) {
    // Events accumulate over the loop, so each round waits for the count to grow past this before
    // it looks at the last entry.
    const auto before = Events().size();
    form.tcp();
    auto frame = peer->ReadFrame();
    ASSERT_TRUE(frame) << form.name;
    EXPECT_EQ(*frame, form.frame) << form.name;
    // The layout is the same in both directions, so the client's own frame can be sent back
    // unchanged as a server message.
    ASSERT_TRUE(peer->Send(*frame));
    ASSERT_TRUE(Pump([&] { return Events().size() > before; })) << form.name;
    EXPECT_EQ(Events().back(), form.raised) << form.name;
  }
  EXPECT_FALSE(raisedOffMain);
  EXPECT_EQ(disconnects, 0);
}

TEST_F(LoopbackTest, EveryTypedFormOverUdpCarriesTheClientIdAndEchoes) {
  ConnectAndHandshake(77);
  for (const auto& form : Forms()) {
    const auto before = Events().size();
    form.udp();
    auto d = peer->ReceiveDatagram();
    ASSERT_TRUE(d) << form.name;
    // Upwards, a datagram is the client id followed by the whole frame, length word included. The
    // echo below goes back without the id.
    EXPECT_EQ(d->bytes, Cat({Le32(77), form.frame})) << form.name;
    ASSERT_TRUE(peer->SendDatagram(form.frame, d->fromPort));
    ASSERT_TRUE(Pump([&] { return Events().size() > before; })) << form.name;
    EXPECT_EQ(Events().back(), form.raised) << form.name;
  }
  EXPECT_FALSE(raisedOffMain);
  EXPECT_EQ(disconnects, 0);
}

TEST_F(LoopbackTest, SeveralFramesInOneWriteAndOneLargerThanTheReadBuffer) {
  ConnectAndHandshake();
  Bytes big(100000);
  // 251 is prime, so the pattern does not line up with power-of-two buffer sizes and a misplaced
  // block would show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i % 251);
  std::vector<std::uint8_t> received;
  RealtimeNetworking::OnByteArrayReceived.Subscribe(
      [&](std::int32_t, const std::vector<std::uint8_t>& v) { received = v; });
  ASSERT_TRUE(peer->Send(Cat({TcpFrame(2, Le32(1)), TcpFrame(2, Le32(2)),
                              TcpFrame(12, Cat({Le32(3), Le32(100000), big})), TcpFrame(2, Le32(4))})));
  ASSERT_TRUE(Pump([&] { return Events().size() >= 4; }));
  // The third entry is compared with itself on purpose: it is the 100000-byte message, whose
  // content is checked through received instead.
  EXPECT_EQ(Events(), (std::vector<std::string>{"null 1", "null 2", Events()[2], "null 4"}));
  EXPECT_EQ(received, big);
}

TEST_F(LoopbackTest, SendsArriveWholeAndInCallOrder) {
  ConnectAndHandshake();
  // Lengths climb in steps of 97 and wrap at 20000: message 206 has 19982 characters and message
  // 207 has 79. Long and short sends therefore follow each other, and all are queued before the
  // peer reads any.
  for (int i = 0; i < 300; ++i) Sender::TCP_Send(i, std::string(static_cast<std::size_t>(i * 97 % 20000), 'x'));
  for (int i = 0; i < 300; ++i) {
    auto frame = peer->ReadFrame();
    ASSERT_TRUE(frame) << i;
    const std::size_t n = static_cast<std::size_t>(i * 97 % 20000);
    ASSERT_EQ(*frame, TcpFrame(4, Cat({Le32(i), WireText(std::string(n, 'x'))}))) << i;
  }
}

TEST_F(LoopbackTest, EverySubscriberReadsACustomPacketFromTheStartOfItsBody) {
  ConnectAndHandshake();
  std::vector<std::int32_t> firsts;
  for (int i = 0; i < 3; ++i)
    RealtimeNetworking::OnPacketReceived.Subscribe([&](Packet& p) {
      firsts.push_back(p.ReadInt());
      p.Reset(true);  // even a subscriber that empties its packet leaves the next one whole
    });
  ASSERT_TRUE(peer->Send(TcpFrame(3, Cat({Le32(9), WireText("ok")}))));
  ASSERT_TRUE(Pump([&] { return firsts.size() == 3; }));
  EXPECT_EQ(firsts, (std::vector<std::int32_t>{9, 9, 9}));
  EXPECT_EQ(Events(), std::vector<std::string>{"custom 9 ok"});
}

TEST_F(LoopbackTest, RefusedConnectIsReportedBeforeConnectReturns) {
  Settings nowhere;
  nowhere.set_port(UnusedPort());
  client->SetSettings(nowhere);
  client->ConnectToServer();
  // Checked without pumping, so the failure must have been reported inside ConnectToServer itself.
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_FALSE(client->isConnected());
  EXPECT_FALSE(client->isConnecting());
  // A later attempt starts over.
  results.clear();
  // Points the client back at the listening peer. The handshake that follows shows that a failed
  // attempt leaves nothing behind that blocks the next.
  client->SetSettings([&] {
    Settings s;
    s.set_port(peer->port());
    return s;
  }());
  ConnectAndHandshake();
}

TEST_F(LoopbackTest, MissingSettingsFailTheConnect) {
  LogCapture log;
  client->SetSettings(std::nullopt);
  client->ConnectToServer();
  EXPECT_EQ(results, std::vector<bool>{false});
  EXPECT_TRUE(log.Contains("address is not set"));
}

TEST_F(LoopbackTest, DisconnectNoticeReachesTheMainThreadOnce) {
  ConnectAndHandshake();
  peer->CloseClient();
  ASSERT_TRUE(Pump([&] { return disconnectsOnMain == 1; }));
  // Keeps pumping after the first notice so that a duplicate would have time to arrive.
  PumpFor(Ms(50));
  EXPECT_EQ(disconnects, 1);
  EXPECT_FALSE(client->isConnected());
  client->Disconnect();  // already disconnected: nothing more
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(client->id(), 42) << "id and tokens stay";
}

TEST_F(LoopbackTest, DisconnectRacingThePeerCloseHappensOnce) {
  for (int round = 0; round < 20; ++round) {
    // The same client goes through all 20 rounds, so the counters start afresh in each one.
    disconnects = 0;
    results.clear();
    ConnectAndHandshake(round, "t");
    peer->CloseClient();
    // The socket thread may notice the peer's close before, during or after this call. Whichever
    // side comes first, only one disconnect may be counted.
    client->Disconnect();
    PumpFor(Ms(5));
    EXPECT_EQ(disconnects, 1) << round;
    EXPECT_FALSE(client->isConnected());
  }
}

TEST_F(LoopbackTest, ConnectFromTheSocketThreadIsRefusedInsteadOfWaitingOnItself) {
  ConnectAndHandshake();
  LogCapture log;
  // This event is raised on the socket thread, so the handler calls ConnectToServer from there.
  // Waiting for the connection would block the very thread that has to complete it.
  RealtimeNetworking::OnDisconnectedFromServer.Subscribe([this] { client->ConnectToServer(); });
  peer->CloseClient();  // noticed on the socket thread, which then asks to connect
  // The refusal is logged on the socket thread, which may come after the main thread saw the drop.
  ASSERT_TRUE(Pump([&] { return disconnectsOnMain == 1 && log.Contains("cannot wait on the socket thread"); }));
  EXPECT_FALSE(client->isConnecting());
  // Only the first connect has a result: the refused call adds none.
  EXPECT_EQ(results, std::vector<bool>{true});
}

TEST_F(LoopbackTest, MainThreadDisconnectClosesTheStream) {
  ConnectAndHandshake();
  client->Disconnect();
  EXPECT_EQ(disconnects, 1);
  EXPECT_TRUE(peer->ClientClosed());
  Sender::TCP_Send(1);  // no connection: nothing is sent, nothing breaks
  PumpFor(Ms(20));
}

TEST_F(LoopbackTest, NoFrameContentReachesALogLine) {
  // Capture starts before the handshake, so lines logged while the token is exchanged are covered
  // too.
  LogCapture log;
  ConnectAndHandshake(5, "tokenSECRET");
  Packet p;
  p.Write(std::int32_t{1});
  p.Write("passwordSECRET");
  Sender::TCP_Send(p);
  ASSERT_TRUE(peer->ReadFrame());
  ASSERT_TRUE(peer->Send(TcpFrame(3, Cat({Le32(1), WireText("answerSECRET")}))));
  // No message has type 99, so this takes the path for unknown types.
  ASSERT_TRUE(peer->Send(TcpFrame(99, WireText("unknownSECRET"))));
  // The text claims 50 characters but only six follow, so reading it fails after the frame has
  // been accepted.
  ASSERT_TRUE(peer->Send(TcpFrame(4, Cat({Le32(1), Le32(50), {'S', 'E', 'C', 'R', 'E', 'T'}}))));
  ASSERT_TRUE(peer->Send(Bytes{0xFF, 0xFF, 0xFF, 0x7F}));  // a length past the cap: the stream is dropped
  ASSERT_TRUE(Pump([&] { return disconnects == 1; }));
  // Without this, an empty log would let the loop below pass without checking anything.
  EXPECT_FALSE(log.Lines().empty()) << "the bad frames were reported";
  for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find("SECRET"), std::string::npos) << line.text;
}

}  // namespace
}  // namespace kx::realtime::test
