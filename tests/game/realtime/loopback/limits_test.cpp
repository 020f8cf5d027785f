// The client's bounds against a peer that floods, stops reading, or goes away mid-stream.
#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "fixture.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/sender.h"
#include "game/realtime/threading.h"

namespace kx::realtime::test {
namespace {

using RN = RealtimeNetworking;

// Counts lines, not occurrences, so a line holding the fragment twice counts once. Tests use it
// where a report must appear an exact number of times.
std::size_t LinesWith(const LogCapture& log, std::string_view fragment) {
  const auto lines = log.Lines();
  return static_cast<std::size_t>(std::count_if(
      lines.begin(), lines.end(), [&](const auto& l) { return l.text.find(fragment) != std::string::npos; }));
}

TEST_F(LoopbackTest, FloodingPeerIsHeldToTheBoundAndEveryPassToTheBudget) {
  // Starts from the client's current settings, so the peer's port set by the fixture is kept.
  Settings s = *client->settings();
  s.set_maxQueuedFrames(50);
  s.set_maxQueuedBytes(32 << 10);
  s.set_dispatchBudgetMs(5);
  client->SetSettings(s);
  ASSERT_NO_FATAL_FAILURE(ConnectAndHandshake());
  // Each frame costs the main thread at least 1 ms, so a pass within 5 ms runs at most 5.
  int dispatched = 0;
  RN::OnEmptyReceived.Subscribe([&](std::int32_t) {
    ++dispatched;
    std::this_thread::sleep_for(Ms(1));
  });
  // A frame is 4 + 4 + 4 + 1000 = 1012 bytes on the wire. At that size 32 KiB is reached after
  // about 32 frames, so the byte bound takes hold before the bound of 50 frames.
  const auto frame = [](std::int32_t i) { return TcpFrame(2, Cat({Le32(i), Bytes(1000, 0xAB)})); };
  std::atomic<bool> stop{false};
  // Stays 0 until Flood returns, which is why the draining loop below takes 0 to mean the flood is
  // still going.
  std::atomic<std::int32_t> sent{0};
  std::thread flooder([&] { sent = peer->Flood(frame, stop); });

  std::size_t mostFrames = 0, mostBytes = 0;
  int mostPerPass = 0;
  const auto floodUntil = std::chrono::steady_clock::now() + Ms(1500);
  // Both peaks are sampled after the frame has run, on the thread that also runs the handler, so
  // dispatched needs no lock.
  auto onePass = [&] {
    const int before = dispatched;
    engine->RunFrame();
    mostPerPass = std::max(mostPerPass, dispatched - before);
    mostFrames = std::max(mostFrames, client->HeldFrames());
    mostBytes = std::max(mostBytes, client->HeldBytes());
  };
  while (std::chrono::steady_clock::now() < floodUntil) onePass();
  stop = true;
  // The rest is carried from pass to pass until everything sent has arrived.
  const auto deadline = std::chrono::steady_clock::now() + Ms(20000);
  while ((sent == 0 || dispatched < sent) && std::chrono::steady_clock::now() < deadline) onePass();
  // Joined only after the passes above: Flood finishes the frame it has begun, which may need the
  // client to keep reading, and the client reads on only as the main thread drains its queue.
  flooder.join();

  ASSERT_GT(sent, 200) << "the flood reached beyond every buffer";
  EXPECT_EQ(dispatched, sent) << "nothing was lost";
  const auto events = Events();
  ASSERT_GE(events.size(), static_cast<std::size_t>(sent));
  // Flood numbers frames from 0, so 300 whole frames end with "null 299".
  EXPECT_EQ(events.back(), "null " + std::to_string(sent - 1)) << "in order";
  // The most frames one read can complete: those that fit in the buffer, plus one whose beginning
  // came with an earlier read. The bound may be overshot by that much, as a read is taken in
  // whole.
  const std::size_t perRead = Client::dataBufferSize / 1012 + 1;
  EXPECT_LE(mostFrames, 50 + perRead) << "a read past the bound at most";
  EXPECT_LE(mostBytes, (32u << 10) + perRead * 1012);
  EXPECT_GT(mostFrames, 0u);
  EXPECT_LE(mostPerPass, 5) << "no pass ran past its budget";
  EXPECT_EQ(client->HeldFrames(), 0u);
  EXPECT_TRUE(client->isConnected());
}

TEST_F(LoopbackTest, FramesOfAConnectionThatWentAreNeverRaised) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndHandshake());
  const auto before = Events().size();
  // 500 frames of 12 bytes, 6000 in all, sent together so that they are queued before the close is
  // seen.
  Bytes burst;
  for (int i = 0; i < 500; ++i) {
    const Bytes f = TcpFrame(2, Le32(i));
    burst.insert(burst.end(), f.begin(), f.end());
  }
  ASSERT_TRUE(peer->Send(burst));
  peer->CloseClient();
  // The main thread runs nothing until the socket thread has seen the close.
  const auto deadline = std::chrono::steady_clock::now() + Ms(3000);
  while (disconnects == 0 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(Ms(1));
  // Uses the count made on the raising thread; disconnectsOnMain cannot move while no frame runs.
  ASSERT_EQ(disconnects, 1);
  EXPECT_GT(client->HeldFrames(), 0u) << "the frames were queued before the close";
  PumpFor(Ms(100));
  EXPECT_EQ(Events().size(), before) << "nothing after the disconnect notice";
  // Dropped frames must also be taken off the counts, or they would use up the bounds of the next
  // connection.
  EXPECT_EQ(client->HeldFrames(), 0u);
  EXPECT_EQ(client->HeldBytes(), 0u);
}

TEST_F(LoopbackTest, PeerThatStopsReadingIsDisconnectedOnceAfterTheStallTime) {
  Settings s = *client->settings();
  s.set_writeStallMs(300);
  client->SetSettings(s);
  ASSERT_NO_FATAL_FAILURE(ConnectAndHandshake());
  LogCapture log;
  // Taken before the first send, so the measured time includes the whole stall of 300 ms.
  const auto start = std::chrono::steady_clock::now();
  // Far more than the loopback buffers hold; the peer never reads.
  for (int i = 0; i < 256 && client->isConnected(); ++i) {
    Packet p;
    p.Write(std::int32_t{i});
    p.Write(std::vector<std::uint8_t>(32 << 10, 0x55));
    Sender::TCP_Send(p);
  }
  ASSERT_TRUE(Pump([&] { return disconnects == 1; }, Ms(5000)));
  const auto took = std::chrono::steady_clock::now() - start;
  // Longer than the stall time, so a second stall report or disconnect would have time to appear.
  PumpFor(Ms(400));
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(disconnectsOnMain, 1);
  EXPECT_GE(took, Ms(300));
  EXPECT_EQ(LinesWith(log, "made no progress for 300 ms"), 1u);
  // ClientClosed reads and discards what the buffers still hold before it can reach the end of the
  // stream.
  EXPECT_TRUE(peer->ClientClosed()) << "the stream is closed";
}

TEST_F(LoopbackTest, SendsPastTheOutgoingBoundDisconnectOnce) {
  Settings s = *client->settings();
  s.set_maxSendBytes(256 << 10);
  client->SetSettings(s);
  ASSERT_NO_FATAL_FAILURE(ConnectAndHandshake());
  LogCapture log;
  // Goes on sending after the bound is passed, with no check of isConnected, so the later sends
  // must add neither a disconnect nor a log line. The 256 payloads come to 8 MiB against a bound
  // of 256 KiB.
  for (int i = 0; i < 256; ++i) {
    Packet p;
    p.Write(std::int32_t{i});
    p.Write(std::vector<std::uint8_t>(32 << 10, 0x55));
    Sender::TCP_Send(p);
  }
  ASSERT_TRUE(Pump([&] { return disconnects == 1; }, Ms(5000)));
  PumpFor(Ms(100));
  EXPECT_EQ(disconnects, 1);
  EXPECT_EQ(LinesWith(log, "not taking data"), 1u);
}

TEST_F(LoopbackTest, UdpReceiveErrorIsLoggedAndDisconnects) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndHandshake());
  LogCapture log;
  peer->CloseUdp();
  // The refused datagram comes back as an error on the client's connected UDP socket.
  for (int i = 0; i < 20 && disconnects == 0; ++i) {
    // A refusal comes back only after a datagram has left, so the send is repeated, up to 20 times
    // with 20 ms of frames after each.
    Sender::UDP_Send(i);
    PumpFor(Ms(20));
  }
  ASSERT_TRUE(Pump([&] { return disconnects == 1; }));
  EXPECT_EQ(LinesWith(log, "UDP receive failed"), 1u);
}

// Inodes of the loopback sockets bound to `port`, from the kernel's tables (read as files,
// so no descriptor of the client's threads is touched).
std::set<std::string> SocketInodesOnPort(std::uint16_t port) {
  std::set<std::string> inodes;
  char hex[8];
  // The tables print a port as four uppercase hex digits after the address, so 8080 becomes
  // ":1F90".
  std::snprintf(hex, sizeof hex, ":%04X", port);
  for (const char* table : {"/proc/self/net/tcp", "/proc/self/net/udp"}) {
    std::ifstream in(table);
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      // Only the local address is compared. The peer's accepted socket has this port as its remote
      // one and so is left out.
      if (local.size() > 5 && local.substr(local.size() - 5) == hex) inodes.insert(inode);
    }
  }
  return inodes;
}

TEST_F(LoopbackTest, SocketsAreClosedOnExec) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndHandshake());
  // The client's UDP socket is found by the TCP port as well, so the count of 2 below also
  // requires both to share one port number.
  const auto ours = SocketInodesOnPort(client->tcpLocalPort());
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
    if (ec || target.rfind("socket:[", 0) != 0) continue;
    // Cuts the inode out of "socket:[12345]": 8 characters in front and the closing bracket make
    // the 9 taken off the size.
    if (!ours.count(target.substr(8, target.size() - 9))) continue;  // the peer's own sockets
    ++found;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    std::string key, flags;
    while (info >> key && key != "flags:") {
    }
    info >> flags;
    // The kernel prints these flags in octal, hence base 8.
    EXPECT_TRUE(std::stoul(flags, nullptr, 8) & O_CLOEXEC) << target << " flags " << flags;
  }
  EXPECT_EQ(found, 2) << "the TCP stream and the UDP socket";
}

TEST_F(LoopbackTest, RepeatedBadFramesAreLoggedOnceASecondWithACount) {
  ASSERT_NO_FATAL_FAILURE(ConnectAndHandshake());
  LogCapture log;
  Bytes burst;
  for (int i = 0; i < 200; ++i) {
    const Bytes f = TcpFrame(99, Le32(i));
    burst.insert(burst.end(), f.begin(), f.end());
  }
  ASSERT_TRUE(peer->Send(burst));
  // The stream keeps its order, so once "null 7" is raised all 200 bad frames before it have been
  // handled.
  ASSERT_TRUE(peer->Send(TcpFrame(2, Le32(7))));
  ASSERT_TRUE(Pump([&] { return !Events().empty() && Events().back() == "null 7"; }));
  EXPECT_EQ(LinesWith(log, "packet type 99"), 1u);
  // Lets the one-second window pass, so the next bad frame is logged again and carries the count:
  // 200 sent less the 1 logged leaves 199.
  PumpFor(Ms(1100));
  ASSERT_TRUE(peer->Send(TcpFrame(99, {})));
  ASSERT_TRUE(Pump([&] { return LinesWith(log, "packet type 99") == 2; }));
  EXPECT_EQ(LinesWith(log, "199 more like it held back"), 1u);
}

}  // namespace
}  // namespace kx::realtime::test
