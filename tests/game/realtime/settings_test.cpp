/*
 * Checks that the realtime settings load from the authored file with the same values as the code
 * defaults, that a database set as current wins over that file, and that a bad field is refused
 * with a log line naming it. It also checks the form of generated tokens.
 */
#include "game/realtime/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/core/save_record.h"
#include "game/realtime/tools.h"

namespace kx::realtime {
namespace {

TEST(RealtimeSettings, AuthoredAssetHoldsTheDefaults) {
  auto s = LoadSettings(std::string(KX_DATA_DIR) + "/realtime/settings.json");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->ip(), "127.0.0.1");
  EXPECT_EQ(s->port(), 5555);
  EXPECT_EQ(s->name(), "Realtime Settings");
  Settings code;  // code defaults, for an asset that leaves the fields out
  EXPECT_EQ(code.ip(), "127.0.0.1");
  EXPECT_EQ(code.port(), 5555);
  // Authored and default settings must meet the same limits. Both byte limits have to hold at
  // least one frame of the largest size, or such a frame could never be queued or sent.
  for (const Settings* x : {&*s, &code}) {
    // The largest message a server sends is a save copy: its whole text and a little framing.
    EXPECT_GT(static_cast<std::size_t>(x->maxFrameLength()), SaveLimits::kMaxTextBytes + 1024);
    EXPECT_GE(x->maxQueuedBytes(), x->maxFrameLength());
    EXPECT_GE(x->maxSendBytes(), x->maxFrameLength());
    EXPECT_EQ(x->maxQueuedFrames(), 8192);
    EXPECT_EQ(x->dispatchBudgetMs(), 4);
    EXPECT_EQ(x->writeStallMs(), 15000);
  }
}

TEST(RealtimeSettings, TheAppDatabaseIsAskedFirst) {
  AssetDatabase db(KX_DATA_DIR);
  RegisterRealtimeAssetTypes(db);
  ASSERT_TRUE(db.LoadFiles({"realtime/settings.json"}).ok());
  // Differs from the authored 5555, so finding 6000 proves the value came from this database.
  db.Get<Settings>("Realtime Settings")->set_port(6000);
  AssetDatabase::SetCurrent(&db);
  auto s = FindSettings();
  // Reset before the ASSERT, which returns from the test when it fails and would leave the current
  // pointer aimed at a destroyed local.
  AssetDatabase::SetCurrent(nullptr);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->port(), 6000);
}

// Each case adds one bad field to an otherwise valid asset. An unknown key such as "host" is an
// error too, and a queue of 999999 bytes fails only because the frame is 1000000.
TEST(RealtimeSettings, BadAssetsAreLoadErrorsNamingFileAndField) {
  // The process id keeps test runs on one machine out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("kx_realtime_settings_" + std::to_string(getpid()));
  std::filesystem::create_directories(root);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"("_ip": "localhost")", "_ip"},
      {R"("_ip": 127)", "_ip"},
      {R"("_port": 0)", "_port"},
      {R"("_port": 70000)", "_port"},
      {R"("_port": "5555")", "_port"},
      {R"("host": "127.0.0.1")", "host"},
      {R"("_maxFrameLength": 1000)", "_maxFrameLength"},
      {R"("_maxFrameLength": 1000000, "_maxQueuedBytes": 999999)", "_maxQueuedBytes"},
      {R"("_maxQueuedFrames": 0)", "_maxQueuedFrames"},
      {R"("_dispatchBudgetMs": 0)", "_dispatchBudgetMs"},
      {R"("_maxSendBytes": 65536)", "_maxSendBytes"},
      {R"("_writeStallMs": -1)", "_writeStallMs"},
  };
  for (const auto& [field, named] : cases) {
    std::ofstream(root / "settings.json") << R"({"type": "RealtimeSettings", "name": "S", )" << field << "}";
    // A new capture per case, so a name logged by an earlier case cannot satisfy this one.
    LogCapture log;
    EXPECT_FALSE(LoadSettings((root / "settings.json").string())) << field;
    EXPECT_TRUE(log.Contains("settings.json")) << field;
    EXPECT_TRUE(log.Contains(named)) << field;
  }
  LogCapture log;
  EXPECT_FALSE(LoadSettings((root / "missing.json").string()));
  EXPECT_TRUE(log.Contains("missing.json"));
  std::filesystem::remove_all(root);
}

TEST(RealtimeTools, TokensAreElevenLowerCaseLettersAndDigitsAndDiffer) {
  const std::string a = Tools::GenerateToken(), b = Tools::GenerateToken();
  EXPECT_NE(a, b);
  for (const auto& t : {a, b}) {
    ASSERT_EQ(t.size(), 11u);
    for (char c : t) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << t;
  }
}

}  // namespace
}  // namespace kx::realtime
