/*
 * Runs the real scene flow, from the intro to Authentication and on, in an engine with a manual
 * clock, and checks in which frame each scene becomes active. Load writes a temporary data folder,
 * builds the database and engine from it and starts the flow; it must be called first in each
 * SceneFlowTest. Tests then step frames, change the touch count or request scenes, and look at
 * which objects survived. The last two tests cover loading the timeline asset alone.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/shell/intro_manager.h"
#include "game/shell/scene_flow.h"
#include "game/shell/timeline.h"

namespace kx {
namespace {

// A long-lived manager under the persistent root.
class CounterManager : public Singleton<CounterManager, SingletonPolicy::KeepFirst> {
 public:
  // Marks one particular instance: a manager that was created anew would read 0 here.
  int state = 0;
};

class SceneFlowTest : public ::testing::Test {
 protected:
  // A data folder holding only the intro timeline (or nothing when duration < 0).
  void Load(double duration) {
    // The test name is part of the path, so tests do not find each other's intro.json.
    dir_ = std::filesystem::temp_directory_path() /
           ("kx_shell_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    if (duration >= 0) {
      std::ofstream(dir_ / "intro.json") << R"({"type": "Timeline", "name": "Intro Timeline", "duration": )" << duration << "}";
    }
    db_ = std::make_unique<AssetDatabase>(dir_);
    RegisterShellAssetTypes(*db_);
    ASSERT_TRUE(db_->LoadAll().ok());
    EngineConfig c;
    c.clock = std::make_shared<ManualClock>();
    engine_ = std::make_unique<Engine>(c);
    // Reads the field whenever the engine asks, so a test simulates a finger by setting touches_
    // between frames.
    engine_->SetTouchCountSource([this] { return touches_; });
    SceneFlowContent content;
    // Hangs the counter under the persistent root, which is what lets it outlive scene changes.
    content.persistentManagers.push_back(
        [](Engine& e, GameObject& root) { e.CreateObject("Counter", &root)->AddComponent<CounterManager>(); });
    RegisterSceneFlow(*engine_, *db_, std::move(content));
    StartSceneFlow(*engine_);
  }
  void TearDown() override {
    // The engine goes first, while the database and folder it was set up with still exist. The
    // error code overload keeps a failed cleanup from throwing.
    engine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // Runs frames until the scene is `name`; returns the frame it became active in (or -1).
  std::int64_t RunUntil(const std::string& name, int limit = 1000) {
    // Runs a frame before it looks, so the scene that is already active is reported one frame
    // later at the earliest.
    for (int i = 0; i < limit; ++i) {
      engine_->RunFrame();
      if (engine_->scenes().activeSceneName() == name) return engine_->time().frameCount;
    }
    return -1;
  }
  const std::string& Scene() { return engine_->scenes().activeSceneName(); }

  std::filesystem::path dir_;
  std::unique_ptr<AssetDatabase> db_;
  std::unique_ptr<Engine> engine_;
  int touches_ = 0;
};

// With 0.02 s per frame, 1.5 s is 75 frames; counted from the start in frame 2 that gives 2 + 75 =
// 77. The two loads are the intro and Authentication.
TEST_F(SceneFlowTest, IntroIsBuildIndexZeroAndWaitsExactlyItsTimeline) {
  Load(1.5);
  EXPECT_EQ(engine_->scenes().buildList(), (std::vector<std::string>{"intro", "Authentication", "Main Menu", "Game"}));
  ASSERT_EQ(RunUntil("intro"), 1);
  // The intro starts in frame 2 (time 0.04 s); 1.5 s later is frame 77.
  EXPECT_EQ(RunUntil("Authentication"), 77);
  EXPECT_EQ(engine_->scenes().loadCount(), 2);
}

TEST_F(SceneFlowTest, ATouchSkipsTheIntroInThatFrameAndAHeldTouchLoadsOnce) {
  // Thirty seconds would be 1500 frames, so after about six frames only the touch can have ended
  // the intro.
  Load(30);
  ASSERT_EQ(RunUntil("intro"), 1);
  engine_->RunFrames(4);
  touches_ = 1;
  engine_->RunFrame();
  EXPECT_EQ(Scene(), "Authentication");
  engine_->RunFrames(3);  // still touching: nothing reloads
  EXPECT_EQ(engine_->scenes().loadCount(), 2);
}

// Going back to Authentication runs its setup a second time. The root and manager pointers are
// taken before the reload and compared afterwards, so a replacement would be noticed even if the
// count were still one.
TEST_F(SceneFlowTest, ReloadingAuthenticationKeepsOneRootAndTheRunningManagers) {
  Load(0.1);
  ASSERT_GT(RunUntil("Authentication"), 0);
  MyDontDestroyOnLoad* root = MyDontDestroyOnLoad::instance();
  CounterManager* manager = CounterManager::instance();
  ASSERT_NE(root, nullptr);
  ASSERT_NE(manager, nullptr);
  manager->state = 42;
  engine_->scenes().LoadScene(kMainMenuScene);
  engine_->RunFrame();
  ASSERT_EQ(Scene(), "Main Menu");
  EXPECT_EQ(engine_->Find("Authentication (placeholder)"), nullptr);  // scene objects went with it

  RestartAtLogin(*engine_);  // logout / failed profile fetch
  engine_->RunFrame();
  ASSERT_EQ(Scene(), "Authentication");
  // The counts are taken two frames later, so a duplicate that removes itself soon after the load
  // is not held against the flow.
  engine_->RunFrames(2);
  EXPECT_EQ(engine_->FindObjectsOfType<MyDontDestroyOnLoad>(true).size(), 1u);
  EXPECT_EQ(engine_->FindObjectsOfType<CounterManager>(true).size(), 1u);
  EXPECT_EQ(MyDontDestroyOnLoad::instance(), root);
  EXPECT_EQ(CounterManager::instance(), manager);
  EXPECT_EQ(manager->state, 42);
  EXPECT_TRUE(root->gameObject()->persistent());
}

// Here the intro is loaded a second time with the root already alive. It has to play through again
// and reach Authentication without making another root.
TEST_F(SceneFlowTest, AFailedRegistrationRestartsAtTheIntroWhichPlaysAgain) {
  Load(0.2);
  ASSERT_GT(RunUntil("Authentication"), 0);
  MyDontDestroyOnLoad* root = MyDontDestroyOnLoad::instance();
  RestartAtIntro(*engine_);
  engine_->RunFrame();
  EXPECT_EQ(Scene(), "intro");
  EXPECT_NE(engine_->FindObjectOfType<IntroManager>(), nullptr);
  EXPECT_EQ(MyDontDestroyOnLoad::instance(), root);  // the root outlives the intro too
  EXPECT_GT(RunUntil("Authentication"), 0);
  EXPECT_EQ(engine_->FindObjectsOfType<MyDontDestroyOnLoad>(true).size(), 1u);
}

TEST_F(SceneFlowTest, AMissingTimelineIsReportedAndTheIntroMovesOn) {
  // Set up before Load, so messages from loading and from the first frame are both captured.
  LogCapture log;
  Load(-1);
  ASSERT_EQ(RunUntil("intro"), 1);
  EXPECT_TRUE(log.Contains("KX: intro timeline \"Intro Timeline\" missing"));
  // The intro is active in frame 1, starts in frame 2 and has nothing to wait for, so the next
  // scene is there in frame 3.
  EXPECT_EQ(RunUntil("Authentication"), 3);
}

// One file has a number out of range, the other a value of the wrong type. Each counts as one
// error, and the rejected asset cannot be found by name afterwards.
TEST(Timeline, ANegativeOrWrongDurationIsALoadError) {
  auto dir = std::filesystem::temp_directory_path() / "kx_shell_timeline_bad";
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "a.json") << R"({"type": "Timeline", "name": "A", "duration": -1})";
  std::ofstream(dir / "b.json") << R"({"type": "Timeline", "name": "B", "duration": "long"})";
  AssetDatabase db(dir);
  RegisterShellAssetTypes(db);
  LoadReport report = db.LoadAll();
  EXPECT_EQ(report.errors.size(), 2u);
  EXPECT_EQ(db.Get<TimelineAsset>("A"), nullptr);
  std::filesystem::remove_all(dir);
}

TEST(Timeline, TheAuthoredIntroTimelineLoads) {
  AssetDatabase db(KX_DATA_DIR);
  RegisterShellAssetTypes(db);
  ASSERT_TRUE(db.LoadFiles({"shell/intro_timeline.json"}).ok());
  auto* t = db.Get<TimelineAsset>(kIntroTimelineAsset);
  ASSERT_NE(t, nullptr);
  // Only asks for a positive length, so the authored intro can be retimed without touching this
  // test; renaming the asset would fail the lookup above.
  EXPECT_GT(t->duration, 0);
}

}  // namespace
}  // namespace kx
