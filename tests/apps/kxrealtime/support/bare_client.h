#pragma once
// One connection to a kxrealtime process that speaks through the game's own packet code
// (Packet, FrameAssembler, the request builders and answer readers) over a plain socket, so a
// test can hold several players at once.
#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "game/realtime/frame_assembler.h"
#include "game/realtime/packet.h"
#include "game/realtime/records.h"
#include "game/realtime/requests.h"

namespace kx::rtserver::test {

using Ms = std::chrono::milliseconds;

class BareClient {
 public:
  /// Connects to 127.0.0.1:`port`, reads the handshake and, when `reply`, echoes its token.
  explicit BareClient(std::uint16_t port, bool reply = true);
  ~BareClient();
  BareClient(const BareClient&) = delete;
  BareClient& operator=(const BareClient&) = delete;

  bool connected() const { return fd_ >= 0 && clientID_ > 0; }
  std::int32_t clientID() const { return clientID_; }
  const std::string& token() const { return token_; }

  /// Sends a request built by `Requests::` as the game does (type CUSTOM, length in front).
  void Send(realtime::Packet request);
  /// Sends raw bytes as they are.
  void SendRaw(const std::vector<std::uint8_t>& bytes);
  /// The next CUSTOM frame whose request id is `id`, positioned after the id; other frames stay
  /// queued. Nothing when it does not come in time.
  std::optional<realtime::Packet> Await(realtime::RequestsID id, Ms timeout = Ms(5000));
  /// True when the server closes the connection within `timeout`.
  bool ClosedWithin(Ms timeout = Ms(5000));

  /// Logs in: AUTH and its answer.
  realtime::Data::InitializationData Login(const std::string& device, const std::string& password,
                                           const std::string& username = "", Ms timeout = Ms(5000));
  /// SYNC and its answer.
  realtime::Data::UserData Sync(const std::string& device);
  /// A request whose answer is one int32 result.
  std::int32_t Result(realtime::Packet request, realtime::RequestsID id);

 private:
  bool ReadSome(Ms timeout);
  int fd_ = -1;
  std::int32_t clientID_ = 0;
  std::string token_;
  realtime::FrameAssembler assembler_;
  std::deque<std::vector<std::uint8_t>> frames_;
  bool eof_ = false;
};

}  // namespace kx::rtserver::test
