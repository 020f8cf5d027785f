#include "game/realtime/settings.h"

#include <fstream>

#include <asio/ip/address.hpp>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace kx::realtime {
namespace {

std::optional<Settings> Fail(const std::string& path, const std::string& field, const std::string& why) {
  LogError("KX: " + path + ": " + (field.empty() ? "" : field + ": ") + why);
  return std::nullopt;
}

}  // namespace

std::string DefaultSettingsPath() { return std::string(KX_DATA_DIR) + "/realtime/settings.json"; }

std::optional<Settings> LoadSettings(const std::string& path) {
  std::ifstream in(path);
  if (!in) return Fail(path, "", "cannot open the realtime settings");
  const nlohmann::json json = nlohmann::json::parse(in, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return Fail(path, "", "not a JSON object");
  Settings settings;
  for (const auto& [key, value] : json.items()) {
    if (key == "type") {
      if (value != "RealtimeSettings") return Fail(path, key, "expected \"RealtimeSettings\"");
    } else if (key == "name") {
      if (!value.is_string()) return Fail(path, key, "must be a string");
    } else if (key == "ip") {
      if (!value.is_string()) return Fail(path, key, "must be a string");
      asio::error_code ec;
      asio::ip::make_address(value.get<std::string>(), ec);
      if (ec) return Fail(path, key, "not a numeric IP address");
      settings.set_ip(value.get<std::string>());
    } else if (key == "port") {
      if (!value.is_number_integer() || value.get<std::int64_t>() < 1 || value.get<std::int64_t>() > 65535)
        return Fail(path, key, "must be a whole number from 1 to 65535");
      settings.set_port(value.get<std::int32_t>());
    } else {
      return Fail(path, key, "unknown field");
    }
  }
  return settings;
}

}  // namespace kx::realtime
