// Any bytes as an asset file among the game's own asset types: loaded or refused with a
// bounded error naming the file, never a crash.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/core/content_check.h"
#include "game/realtime/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path root = [] {
    auto r = std::filesystem::temp_directory_path() / ("kx_fuzz_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(r);
    return r;
  }();
  std::ofstream(root / "asset.json", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  kx::LogCapture quiet;
  kx::AssetDatabase db(root);
  kx::RegisterCoreAssetTypes(db);
  kx::realtime::RegisterRealtimeAssetTypes(db);
  const kx::LoadReport report = db.LoadFiles({"asset.json"});
  if (report.ToString().size() > 64 * 1024) std::abort();  // error texts stay bounded
  return 0;
}
