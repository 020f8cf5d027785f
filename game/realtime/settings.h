#pragma once
// The realtime server's address, an authored asset (data/realtime/settings.json).
#include <cstdint>
#include <optional>
#include <string>

namespace kx::realtime {

class Settings {
 public:
  /// Numeric IP address of the realtime server (TCP and UDP).
  const std::string& ip() const { return ip_; }
  /// Port of the realtime server, 1 to 65535 (TCP and UDP).
  std::int32_t port() const { return port_; }

  void set_ip(std::string ip) { ip_ = std::move(ip); }
  void set_port(std::int32_t port) { port_ = port; }

 private:
  std::string ip_ = "127.0.0.1";
  std::int32_t port_ = 5555;
};

/// Reads the settings asset at `path`. A missing file, malformed JSON, a wrong type, an
/// unknown field, an address that is not numeric or a port out of range is logged
/// naming the file and the field, and gives no settings.
std::optional<Settings> LoadSettings(const std::string& path);

/// The asset the client uses: data/realtime/settings.json under the data root.
std::string DefaultSettingsPath();

}  // namespace kx::realtime
