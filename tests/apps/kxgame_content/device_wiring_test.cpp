/*
 * Follows one push message from an inbox file to the log, using the shipped push settings.
 * DeviceServices takes its topic from the asset database and works on a temp folder, and the push
 * manager attached to the engine advances as frames run.
 */
#include "apps/kxgame/device_wiring.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "apps/kxgame/asset_types.h"
#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/device/push_manager.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// The game's wiring on the shipped settings: a message appended to the data folder's inbox
// for the authored topic is logged by the push manager.
TEST(DeviceWiringTest, AMessageAppendedToTheInboxReachesThePushManagersLog) {
  AssetDatabase db(KX_DATA_DIR);
  RegisterGameAssetTypes(db);
  ASSERT_TRUE(db.LoadFiles({"device/push_settings.json"}).ok());
  const fs::path folder = fs::temp_directory_path() / ("kx_device_wiring_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  LogCapture log;
  {
    // Declared before the engine, so it is destroyed after it; the provider must be gone once this
    // block closes.
    DeviceServices device(db, folder);
    EXPECT_EQ(device.topic(), "EmberCup");
    Engine engine;
    device.AttachTo(engine);
    CreatePushManager(engine, device);
    Push_Manager* push = engine.FindObjectOfType<Push_Manager>();
    ASSERT_NE(push, nullptr);
    // Runs frames until the condition holds or five seconds pass, then evaluates it once more for
    // the result.
    const auto until = [&](auto done) {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (!done() && std::chrono::steady_clock::now() < end) {
        engine.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      return done();
    };
    ASSERT_TRUE(until([&] { return push->isPushServiceInitialized; }));
    engine.RunFrames(3);
    // The temporary stream closes with this statement, so the complete line is in the file before
    // the wait starts.
    std::ofstream(folder / "push_inbox.jsonl", std::ios::app) << R"({"topic": "EmberCup", "from": "wiring"})"
                                                              << "\n";
    EXPECT_TRUE(until([&] { return log.Contains("from: wiring"); }));
  }
  EXPECT_EQ(PushProvider::Current(), nullptr);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kx
