#pragma once
// The handler of each received packet type: reads the frame's body and raises the
// matching `RealtimeNetworking` event. Main thread; each is given the packet positioned
// after its type word, and a read past the end throws `PacketError`.
#include "game/realtime/packet.h"

namespace kx::realtime {

class Receiver {
 public:
  /// The handshake: client id and server token (see `Client::Handshake`).
  static void Initialization(Packet& packet);
  static void ReceiveNull(Packet& packet);
  static void ReceiveCustom(Packet& packet);
  static void ReceiveString(Packet& packet);
  static void ReceiveInteger(Packet& packet);
  static void ReceiveBoolean(Packet& packet);
  static void ReceiveFloat(Packet& packet);
  static void ReceiveShort(Packet& packet);
  static void ReceiveLong(Packet& packet);
  static void ReceiveVector3(Packet& packet);
  static void ReceiveQuaternion(Packet& packet);
  static void ReceiveByte(Packet& packet);
  /// int32 id, int32 count, count bytes (the count is checked against what is left).
  static void ReceiveBytes(Packet& packet);
};

}  // namespace kx::realtime
