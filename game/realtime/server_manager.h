#pragma once
// Makes the realtime connection when the login scene starts and tells the player when the
// realtime server cannot be reached; the game then goes on without clans and chat.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/core/singleton.h"
#include "game/realtime/packet.h"

namespace kx::realtime {

class ServerManager : public Singleton<ServerManager, SingletonPolicy::TakeNewest> {
 public:
  /// Set when the connection result is success.
  bool isConnectedToServer = false;
  /// Called on the connection result it receives.
  std::function<void()> onConnectResponse;
  /// The SENDCODE answer while it listens.
  std::function<void(std::int32_t result, std::int32_t expirySeconds)> recoverySendResponse;
  /// The CONFIRMCODE answer while it listens.
  std::function<void(std::int32_t result, const std::string& password)> recoveryConfirmResponse;

  /// The first connection result after the start: stops listening, then logs success or
  /// shows the red failure toast.
  void ConnectionResponse(bool successful);
  /// The recovery-code answers while it listens; a bad one logs "Error With Authentication Code".
  void ReceivedPacket(Packet& packet);

  /// The server's address, replacing the settings asset's for every later connect (the
  /// app's option); nothing keeps the asset's.
  static void SetAddress(std::optional<std::pair<std::string, std::int32_t>> address);
  /// False: the manager makes no connection at all (the app's option to play without it).
  static void SetEnabled(bool enabled);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  bool listeningForResult_ = false;
  bool listeningForPackets_ = false;
};

}  // namespace kx::realtime
