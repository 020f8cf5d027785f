#pragma once
// The realtime server's address, an authored asset (type "RealtimeSettings",
// data/realtime/settings.json).
#include <cstdint>
#include <optional>
#include <string>

#include "engine/assets/asset.h"

namespace kx {
class AssetDatabase;
}

namespace kx::realtime {

class Settings : public Asset {
 public:
  Settings() = default;

  /// Numeric IP address of the realtime server (TCP and UDP).
  const std::string& ip() const { return _ip; }
  /// Port of the realtime server, 1 to 65535 (TCP and UDP).
  std::int32_t port() const { return _port; }

  /// Largest received frame (bytes after the length word); a longer one disconnects. Above
  /// the largest message the server sends (a save copy of up to 4 MiB of text).
  std::int32_t maxFrameLength() const { return _maxFrameLength; }
  /// Received frames of one connection waiting for the main thread, at most; past it (or
  /// past `maxQueuedBytes`) the connection stops reading until half has drained.
  std::int32_t maxQueuedFrames() const { return _maxQueuedFrames; }
  /// Bytes of received frames of one connection waiting for the main thread, at most.
  std::int32_t maxQueuedBytes() const { return _maxQueuedBytes; }
  /// Milliseconds of frame dispatch the main thread runs per engine frame; the rest waits.
  std::int32_t dispatchBudgetMs() const { return _dispatchBudgetMs; }
  /// Bytes waiting to go out on the TCP stream, at most; a send past it disconnects.
  std::int32_t maxSendBytes() const { return _maxSendBytes; }
  /// Milliseconds a TCP write may make no progress before the connection is dropped.
  std::int32_t writeStallMs() const { return _writeStallMs; }

  void set_ip(std::string ip) { _ip = std::move(ip); }
  void set_port(std::int32_t port) { _port = port; }
  void set_maxFrameLength(std::int32_t v) { _maxFrameLength = v; }
  void set_maxQueuedFrames(std::int32_t v) { _maxQueuedFrames = v; }
  void set_maxQueuedBytes(std::int32_t v) { _maxQueuedBytes = v; }
  void set_dispatchBudgetMs(std::int32_t v) { _dispatchBudgetMs = v; }
  void set_maxSendBytes(std::int32_t v) { _maxSendBytes = v; }
  void set_writeStallMs(std::int32_t v) { _writeStallMs = v; }

  /// The smallest frame cap accepted (the realtime messages all fit well below it).
  static constexpr std::int32_t kMinFrameCap = 64 << 10;

 private:
  friend void RegisterRealtimeAssetTypes(AssetDatabase& db);
  std::string _ip = "127.0.0.1";
  std::int32_t _port = 5555;
  std::int32_t _maxFrameLength = 8 << 20;
  std::int32_t _maxQueuedFrames = 8192;
  std::int32_t _maxQueuedBytes = 16 << 20;
  std::int32_t _dispatchBudgetMs = 4;
  std::int32_t _maxSendBytes = 16 << 20;
  std::int32_t _writeStallMs = 15000;
};

/// Registers "RealtimeSettings" (fields "_ip": a numeric address, "_port": 1 to 65535, and
/// the optional bounds above, each checked: the frame cap from 64 KiB to 256 MiB, the queue
/// bytes and send bytes at least the frame cap, the others positive).
void RegisterRealtimeAssetTypes(AssetDatabase& db);

/// The first settings asset of the app's database; without one (tools, tests) the
/// asset file data/realtime/settings.json is read. A load error is logged naming the
/// file and the field, and gives no settings.
std::optional<Settings> FindSettings();

/// Reads one settings asset file (a path of its own, for tools and tests).
std::optional<Settings> LoadSettings(const std::string& path);

}  // namespace kx::realtime
