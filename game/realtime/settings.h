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

  void set_ip(std::string ip) { _ip = std::move(ip); }
  void set_port(std::int32_t port) { _port = port; }

 private:
  friend void RegisterRealtimeAssetTypes(AssetDatabase& db);
  std::string _ip = "127.0.0.1";
  std::int32_t _port = 5555;
};

/// Registers "RealtimeSettings" (fields "_ip": a numeric address, "_port": 1 to 65535).
void RegisterRealtimeAssetTypes(AssetDatabase& db);

/// The first settings asset of the app's database; without one (tools, tests) the
/// asset file data/realtime/settings.json is read. A load error is logged naming the
/// file and the field, and gives no settings.
std::optional<Settings> FindSettings();

/// Reads one settings asset file (a path of its own, for tools and tests).
std::optional<Settings> LoadSettings(const std::string& path);

}  // namespace kx::realtime
