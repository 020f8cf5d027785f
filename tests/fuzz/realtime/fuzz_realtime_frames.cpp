// Any bytes as the realtime TCP stream, cut into reads by its first byte: every frame the
// assembler hands over is dispatched to the receive handlers as the client would (a read
// failure drops the frame), and a subscriber reads a free-form body as the game's do.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <span>

#include "game/realtime/frame_assembler.h"
#include "game/realtime/packet.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/receiver.h"

namespace {

using namespace kx::realtime;
using ID = Packet::ID;

const std::map<std::int32_t, void (*)(Packet&)>& Handlers() {
  static const std::map<std::int32_t, void (*)(Packet&)> handlers = {
      {static_cast<std::int32_t>(ID::NULL_), Receiver::ReceiveNull},
      {static_cast<std::int32_t>(ID::CUSTOM), Receiver::ReceiveCustom},
      {static_cast<std::int32_t>(ID::STRING), Receiver::ReceiveString},
      {static_cast<std::int32_t>(ID::BOOLEAN), Receiver::ReceiveBoolean},
      {static_cast<std::int32_t>(ID::FLOAT), Receiver::ReceiveFloat},
      {static_cast<std::int32_t>(ID::LONG), Receiver::ReceiveLong},
      {static_cast<std::int32_t>(ID::SHORT), Receiver::ReceiveShort},
      {static_cast<std::int32_t>(ID::VECTOR3), Receiver::ReceiveVector3},
      {static_cast<std::int32_t>(ID::QUATERNION), Receiver::ReceiveQuaternion},
      {static_cast<std::int32_t>(ID::BYTE), Receiver::ReceiveByte},
      {static_cast<std::int32_t>(ID::BYTES), Receiver::ReceiveBytes},
      {static_cast<std::int32_t>(ID::INTEGER), Receiver::ReceiveInteger},
  };
  return handlers;
}

void Dispatch(std::vector<std::uint8_t>&& frame) {
  Packet packet(std::move(frame));
  try {
    const auto handler = Handlers().find(packet.ReadInt());
    if (handler != Handlers().end()) handler->second(packet);
  } catch (const PacketError&) {
  }
  packet.Dispose();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool subscribed = [] {
    RealtimeNetworking::OnPacketReceived.Subscribe([](Packet& p) {
      p.ReadInt();
      p.ReadString();
      p.ReadBytes(p.ReadInt(), true);
    });
    return true;
  }();
  (void)subscribed;
  if (size == 0) return 0;
  const std::size_t piece = 1 + data[0] % 64;
  std::span<const std::uint8_t> stream(data + 1, size - 1);
  FrameAssembler assembler(64 << 10);
  while (!stream.empty()) {
    const std::size_t n = std::min(piece, stream.size());
    if (assembler.Feed(stream.first(n), Dispatch) == FrameAssembler::Result::BadLength) break;
    if (assembler.Buffered() > (64u << 10) + 64) std::abort();  // never more than a frame and a read
    stream = stream.subspan(n);
  }
  return 0;
}
