#pragma once
// The authored audio (mixer, clips, the audio manager's clip table) loaded on its own, and an
// engine whose audio manager is built from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "game/present/audio_manager.h"

namespace kx::testing {

/// Every JSON file under `folder` of the data root, relative to the root.
inline std::vector<std::string> FilesUnder(const std::filesystem::path& root, const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(root / folder))
    if (e.path().extension() == ".json") files.push_back(std::filesystem::relative(e.path(), root).string());
  return files;
}

struct AuthoredAudio {
  AssetDatabase db{KX_DATA_DIR};
  LoadReport report;
  AuthoredAudio() {
    RegisterAudioManagerAssets(db);
    report = db.LoadFiles(FilesUnder(db.root(), "audio"));
  }
};

}  // namespace kx::testing
