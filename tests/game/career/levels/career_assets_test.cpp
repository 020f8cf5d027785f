/*
 * Loads level settings from JSON through the asset database and checks both outcomes. The shipped
 * file must give the expected top level and experience, while a top level that is too high must be
 * reported against its file and field and leave no asset behind.
 */
#include "game/career/career_assets.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"

namespace kx {
namespace {

TEST(LevelSystemSettings, AuthoredTopLevelIsOneHundred) {
  AssetDatabase db(KX_DATA_DIR);
  RegisterCareerAssetTypes(db);
  LoadReport report = db.LoadFiles({"career/level_system.json"});
  ASSERT_TRUE(report.ok()) << report.ToString();
  auto* settings = db.Get<LevelSystemSettings>(kLevelSystemSettingsAsset);
  ASSERT_NE(settings, nullptr);
  LevelSystem levels(settings->curve);
  levels.ComputeMaxExp();
  EXPECT_EQ(levels.MAX_LEVEL, 100);
  EXPECT_EQ(levels.MAX_EXP, 11512988);
}

TEST(LevelSystemSettings, TopLevelBeyond32BitsIsALoadError) {
  // The process id in the name keeps test runs at the same time out of each other's directory.
  auto root = std::filesystem::temp_directory_path() / ("kx_level_settings_" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  std::ofstream(root / "levels.json") << R"({"type": "LevelSystemSettings", "name": "Level System", "MAX_LEVEL": 999})";
  AssetDatabase db(root);
  RegisterCareerAssetTypes(db);
  LoadReport report = db.LoadFiles({"levels.json"});
  // Removed before the checks, so a failing ASSERT leaves no directory behind.
  std::filesystem::remove_all(root);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0].file, "levels.json");
  EXPECT_EQ(report.errors[0].field, "MAX_LEVEL");
  EXPECT_EQ(db.Get<LevelSystemSettings>(kLevelSystemSettingsAsset), nullptr);
}

}  // namespace
}  // namespace kx
