#pragma once
// The realtime client's event hub: `Connect` and one event per kind of incoming message.
// Subscribing is lock-free and allowed on any thread. Every event but the disconnect
// notice is raised on the main thread; the connection result false is raised on the
// thread that called Connect.
#include <cstdint>
#include <string>
#include <vector>

#include "game/realtime/event.h"
#include "game/realtime/packet.h"

namespace kx::realtime {

class RealtimeNetworking {
 public:
  /// Raised on the thread that noticed the disconnect (often the socket thread): pass
  /// work that touches game state to the main thread through `ThreadDispatcher`.
  static inline Event<> OnDisconnectedFromServer;
  /// false when a connect attempt fails or times out; true when the handshake arrives.
  static inline Event<bool> OnConnectingToServerResult;
  /// A `CUSTOM` frame; every subscriber reads it from the start of its body.
  static inline Event<Packet&> OnPacketReceived;
  static inline Event<std::int32_t> OnEmptyReceived;
  static inline Event<std::int32_t, const std::string&> OnStringReceived;
  static inline Event<std::int32_t, std::int32_t> OnIntegerReceived;
  static inline Event<std::int32_t, bool> OnBooleanReceived;
  static inline Event<std::int32_t, float> OnFloatReceived;
  static inline Event<std::int32_t, std::int16_t> OnShortReceived;
  static inline Event<std::int32_t, std::int64_t> OnLongReceived;
  static inline Event<std::int32_t, const Vec3&> OnVector3Received;
  static inline Event<std::int32_t, const Quaternion&> OnQuaternionReceived;
  static inline Event<std::int32_t, std::uint8_t> OnByteReceived;
  static inline Event<std::int32_t, const std::vector<std::uint8_t>&> OnByteArrayReceived;

  /// Starts a connection through the client instance (see `Client::ConnectToServer`).
  static void Connect();

  /// Hands `packet` to every `OnPacketReceived` subscriber, each starting at the read
  /// position it has now (the start of the body).
  static void ReceivePacket(Packet& packet);

  /// Removes every subscriber of every event (tests).
  static void ClearAllSubscribers();
};

}  // namespace kx::realtime
