#pragma once
// A second player on the realtime server, speaking the wire with its own framing (nothing of the
// game's Packet): connect and handshake, requests as CUSTOM frames, answers and pushes read back.
#include <cstdint>
#include <optional>
#include <string>

#include "../loopback/peer.h"

namespace kx::realtime::test {

struct Answer {
  std::int32_t id = 0;
  Bytes body;  ///< after the id
};

class WireClient {
 public:
  WireClient() = default;
  ~WireClient();
  WireClient(const WireClient&) = delete;
  WireClient& operator=(const WireClient&) = delete;

  /// Connects to 127.0.0.1:`port` and answers the handshake.
  bool Connect(std::uint16_t port);
  /// A CUSTOM frame: the request id, then `body`.
  bool Request(std::int32_t id, const Bytes& body);
  /// The next CUSTOM frame whose id is `id` (others are skipped), or nothing within the wait.
  std::optional<Answer> Await(std::int32_t id, Ms timeout = Ms(5000));

 private:
  std::optional<Bytes> Frame(Ms timeout);
  int fd_ = -1;
  Bytes inbox_;
};

/// Reads the wire values of an answer body in order.
struct Reader {
  const Bytes& b;
  std::size_t at = 0;
  std::int32_t I32();
  std::int64_t I64();
  bool Bool();
  std::string Str();
};

}  // namespace kx::realtime::test
