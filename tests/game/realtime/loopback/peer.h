#pragma once
// A loopback stand-in for the realtime server on 127.0.0.1, with its own framing code
// (nothing of the client's Packet). Every wait is bounded; the destructor closes all.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kx::realtime::test {

using Bytes = std::vector<std::uint8_t>;
using Ms = std::chrono::milliseconds;

// Wire helpers written independently of the client.
Bytes Le32(std::int32_t v);
Bytes Le16(std::int16_t v);
Bytes Le64(std::int64_t v);
Bytes LeFloat(float v);
Bytes WireText(const std::string& ascii);
Bytes Cat(std::initializer_list<Bytes> parts);
/// int32 length, int32 type, body.
Bytes TcpFrame(std::int32_t type, const Bytes& body);

struct Datagram {
  Bytes bytes;
  std::uint16_t fromPort = 0;
};

class Peer {
 public:
  /// Listens on 127.0.0.1 (an ephemeral port, UDP bound on the same number).
  explicit Peer(int backlog = 16);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  std::uint16_t port() const { return port_; }

  /// Accepts one connection (replacing the previous one); false on time-out.
  bool Accept(Ms timeout = Ms(3000));
  /// The client's TCP port as the peer sees it.
  std::uint16_t clientPort() const { return clientPort_; }
  /// Exactly `n` bytes, or nothing when the wait ends or the stream closes first.
  std::optional<Bytes> ReadExact(std::size_t n, Ms timeout = Ms(3000));
  /// One whole frame (length word included).
  std::optional<Bytes> ReadFrame(Ms timeout = Ms(3000));
  /// True when the client closed its end within the wait.
  bool ClientClosed(Ms timeout = Ms(3000));
  bool Send(const Bytes& bytes);
  /// Sends `frame(0)`, `frame(1)`, ... as fast as the client takes them until `stop` is
  /// set (a frame begun is finished); returns how many went out whole.
  std::int32_t Flood(const std::function<Bytes(std::int32_t)>& frame, const std::atomic<bool>& stop);
  void CloseClient();
  /// Closes the UDP socket: datagrams to it are refused from then on.
  void CloseUdp();
  /// Stops listening (connections already accepted stay).
  void CloseListener();

  std::optional<Datagram> ReceiveDatagram(Ms timeout = Ms(3000));
  bool SendDatagram(const Bytes& bytes, std::uint16_t toPort);

 private:
  int listen_ = -1;
  int conn_ = -1;
  int udp_ = -1;
  std::uint16_t port_ = 0;
  std::uint16_t clientPort_ = 0;
};

/// A port on 127.0.0.1 that nothing listens on (bound, then released).
std::uint16_t UnusedPort();

}  // namespace kx::realtime::test
