/*
 * Registers the realtime settings asset type with its checks, and finds a Settings value either in
 * the current asset database or in a JSON file. LoadSettings uses a private database holding just
 * that one file and returns nullopt, after logging, when loading fails or no settings asset is
 * found.
 */
#include "game/realtime/settings.h"

#include <filesystem>

#include <asio/ip/address.hpp>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"

namespace kx::realtime {

void RegisterRealtimeAssetTypes(AssetDatabase& db) {
  db.Register<Settings>("RealtimeSettings", [](AssetReader& r, Settings& s) {
    r.Field("_ip", s._ip);
    r.Field("_port", s._port);
    asio::error_code ec;
    asio::ip::make_address(s._ip, ec);
    if (ec) r.Fail("_ip", "not a numeric IP address");
    if (s._port < 1 || s._port > 65535) r.Fail("_port", "must be from 1 to 65535");
    r.Field("_maxFrameLength", s._maxFrameLength);
    r.Field("_maxQueuedFrames", s._maxQueuedFrames);
    r.Field("_maxQueuedBytes", s._maxQueuedBytes);
    r.Field("_dispatchBudgetMs", s._dispatchBudgetMs);
    r.Field("_maxSendBytes", s._maxSendBytes);
    r.Field("_writeStallMs", s._writeStallMs);
    // The upper bound 256 << 20 is 268435456, the figure in the message; change both together.
    if (s._maxFrameLength < Settings::kMinFrameCap || s._maxFrameLength > (256 << 20))
      r.Fail("_maxFrameLength", "must be from 65536 to 268435456");
    if (s._maxQueuedFrames < 1) r.Fail("_maxQueuedFrames", "must be at least 1");
    // The queue must have room for at least one frame of the largest permitted size; the send
    // limit below follows the same rule.
    if (s._maxQueuedBytes < s._maxFrameLength) r.Fail("_maxQueuedBytes", "must be at least _maxFrameLength");
    if (s._dispatchBudgetMs < 1) r.Fail("_dispatchBudgetMs", "must be at least 1");
    if (s._maxSendBytes < s._maxFrameLength) r.Fail("_maxSendBytes", "must be at least _maxFrameLength");
    if (s._writeStallMs < 1) r.Fail("_writeStallMs", "must be at least 1");
  });
}

std::optional<Settings> LoadSettings(const std::string& path) {
  const std::filesystem::path file(path);
  AssetDatabase db(file.parent_path());
  RegisterRealtimeAssetTypes(db);
  const LoadReport report = db.LoadFiles({file.filename().string()});
  if (!report.ok()) {
    LogError("KX: realtime settings: " + report.ToString());
    return std::nullopt;
  }
  const auto all = db.All<Settings>();
  if (all.empty()) {
    LogError("KX: realtime settings: " + path + " holds no settings asset");
    return std::nullopt;
  }
  // Returned by value because db, which owns the asset, ends with this function.
  return *all.front();
}

std::optional<Settings> FindSettings() {
  // A current database is decisive: if it has no settings, the file is not tried.
  if (AssetDatabase* db = AssetDatabase::Current()) {
    const auto all = db->All<Settings>();
    if (!all.empty()) return *all.front();
    LogError("KX: no realtime settings asset is loaded");
    return std::nullopt;
  }
  return LoadSettings(std::string(KX_DATA_DIR) + "/realtime/settings.json");
}

}  // namespace kx::realtime
