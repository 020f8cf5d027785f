#pragma once
// Every send form of the realtime client (main thread). Typed forms build a packet of
// their type holding the caller's id and one value; the free form sends the caller's
// packet as type CUSTOM. TCP frames are length, type, body; datagrams carry the client
// id in front of that.
#include <cstdint>
#include <span>
#include <string_view>

#include "game/realtime/packet.h"

namespace kx::realtime {

class Sender {
 public:
  /// Puts the length in front and sends the packet over TCP.
  static void SendTCPData(Packet& packet);
  /// Puts the length, then the client id, in front and sends the packet as a datagram.
  static void SendUDPData(Packet& packet);

  /// Sends the caller's packet as type CUSTOM; the packet stays the caller's (now headed).
  static void TCP_Send(Packet& packet);
  /// Type NULL holding only `packetID`.
  static void TCP_Send(std::int32_t packetID);
  static void TCP_Send(std::int32_t packetID, std::string_view value);
  /// A null text sends nothing.
  static void TCP_Send(std::int32_t packetID, const char* value);
  /// Type BYTES: the int32 count, then the bytes.
  static void TCP_Send(std::int32_t packetID, std::span<const std::uint8_t> value);
  static void TCP_Send(std::int32_t packetID, std::uint8_t value);
  static void TCP_Send(std::int32_t packetID, std::int32_t value);
  static void TCP_Send(std::int32_t packetID, bool value);
  static void TCP_Send(std::int32_t packetID, float value);
  static void TCP_Send(std::int32_t packetID, std::int16_t value);
  static void TCP_Send(std::int32_t packetID, std::int64_t value);
  static void TCP_Send(std::int32_t packetID, const Vector3& value);
  static void TCP_Send(std::int32_t packetID, const Vec3& value);
  static void TCP_Send(std::int32_t packetID, const Quaternion& value);

  static void UDP_Send(Packet& packet);
  static void UDP_Send(std::int32_t packetID);
  static void UDP_Send(std::int32_t packetID, std::string_view value);
  static void UDP_Send(std::int32_t packetID, const char* value);
  static void UDP_Send(std::int32_t packetID, std::span<const std::uint8_t> value);
  static void UDP_Send(std::int32_t packetID, std::uint8_t value);
  static void UDP_Send(std::int32_t packetID, std::int32_t value);
  static void UDP_Send(std::int32_t packetID, bool value);
  static void UDP_Send(std::int32_t packetID, float value);
  static void UDP_Send(std::int32_t packetID, std::int16_t value);
  static void UDP_Send(std::int32_t packetID, std::int64_t value);
  static void UDP_Send(std::int32_t packetID, const Vector3& value);
  static void UDP_Send(std::int32_t packetID, const Vec3& value);
  static void UDP_Send(std::int32_t packetID, const Quaternion& value);
};

}  // namespace kx::realtime
