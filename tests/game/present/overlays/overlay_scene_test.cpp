// Overlay scene assets: a scene's objects, keys and frames as played, and the load errors of
// malformed scenes (each naming the file and the field) and of the content check.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/core/engine.h"
#include "game/present/animation_pm_handler.h"
#include "game/present/overlay_scene.h"

namespace kx {
namespace {

// Each test works on a small content tree of its own, holding two images named A and B that the
// scenes refer to. Tests add scene files with Write and then load the whole tree through a new
// database.
class OverlaySceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // The random suffix keeps test processes that run at the same time out of each other's
    // directory.
    root = std::filesystem::temp_directory_path() / ("kx_overlays_" + std::to_string(rd()));
    std::filesystem::create_directories(root / "art");
    // Real image files are copied so that the two Image assets load without errors of their own.
    // The malformed-scene test expects exactly one error per load.
    std::filesystem::copy_file(std::filesystem::path(KX_DATA_DIR) / "overlays/art/ball.png", root / "art/a.png");
    std::filesystem::copy_file(std::filesystem::path(KX_DATA_DIR) / "overlays/art/flag.png", root / "art/b.png");
    Write("art/a.json", R"({"type": "Image", "name": "A", "file": "art/a.png"})");
    Write("art/b.json", R"({"type": "Image", "name": "B", "file": "art/b.png"})");
  }
  void TearDown() override { std::filesystem::remove_all(root); }
  // Writing to an existing path replaces the file. The stream is a temporary that closes at the
  // end of its statement, so the text is on disk before a load begins.
  void Write(const std::string& file, const std::string& text) {
    std::filesystem::create_directories((root / file).parent_path());
    std::ofstream(root / file) << text;
  }
  // A database over `root` with the scene type; its load report.
  LoadReport Load(AssetDatabase& db) {
    // The scene type has to be registered before LoadAll, which reads the files by their type
    // names.
    RegisterOverlayAssetTypes(db);
    return db.LoadAll();
  }

  std::filesystem::path root;
};

// Each body holds one mistake, and the report must contain that error alone. Paths index into
// arrays, so a key at 3 s in a scene of 2.5 s is reported as objects[0].keys[1].time. Keys out of
// order are reported on the list as a whole, as objects[0].keys.
TEST_F(OverlaySceneTest, MalformedScenesAreRefusedNamingTheFileAndTheField) {
  struct Case {
    const char* body;  // the scene's fields after type and name
    const char* field;
  } cases[] = {
      {R"("slot": "touchdown", "length": 4)", "slot"},
      {R"("length": 4)", "slot"},
      {R"("slot": "penaltyParent", "length": 0)", "length"},
      {R"("slot": "penaltyParent", "length": 2.5, "sound": "boo")", "sound"},
      {R"("slot": "penaltyParent", "length": 2.5, "objects": [{"image": "A", "colour": [1, 1, 1, 1]}])", "objects[0].colour"},
      {R"("slot": "penaltyParent", "length": 2.5, "objects": [{"image": "A", "team": "visitors"}])", "objects[0].team"},
      {R"("slot": "penaltyParent", "length": 2.5, "objects": [{"image": "A", "team": "home", "fieldTeam": "away"}])",
       "objects[0].fieldTeam"},
      {R"("slot": "penaltyParent", "length": 2.5, "objects": [{"name": "x"}])", "objects[0].frames"},
      {R"("slot": "penaltyParent", "length": 2.5, "objects": [{"image": "A", "frames": ["A", "B"]}])", "objects[0].frames"},
      {R"("slot": "penaltyParent", "length": 2.5, "objects": [{"frames": ["A"], "fps": 0}])", "objects[0].fps"},
      {R"("slot": "penaltyParent", "length": 2.5, "objects": [{"image": "Nowhere"}])", "objects[0].image"},
      {R"("slot": "penaltyParent", "length": 2.5, "objects": [{"image": "A", "keys": [{"time": 0}, {"time": 3}]}])",
       "objects[0].keys[1].time"},
      {R"("slot": "penaltyParent", "length": 2.5, "objects": [{"image": "A", "keys": [{"time": 2}, {"time": 1}]}])",
       "objects[0].keys"},
      {R"("slot": "penaltyParent", "length": 2.5, "objects": [{"image": "A", "keys": [{"position": [1, 2]}]}])",
       "objects[0].keys[0].time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // The same file is overwritten for each case, so mistakes from earlier cases don't add up.
    Write("scenes/bad.json", std::string(R"({"type": "OverlayScene", "name": "Bad", )") + c.body + "}");
    AssetDatabase db(root);
    const LoadReport report = Load(db);
    // This has to be a fatal check, because the next lines read errors[0].
    ASSERT_EQ(report.errors.size(), 1u) << report.ToString();
    EXPECT_EQ(report.errors[0].file, "scenes/bad.json");
    EXPECT_EQ(report.errors[0].field, c.field) << report.ToString();
  }
}

// These scenes load without errors. A wrong length, a second scene for a slot and an unfilled slot
// are found by CheckOverlayContent, which looks at the scenes together.
TEST_F(OverlaySceneTest, TheContentCheckWantsEveryPlayedSceneAsLongAsTheRefereeWaits) {
  Write("scenes/penalty.json", R"({"type": "OverlayScene", "name": "P", "slot": "penaltyParent", "length": 3})");
  Write("scenes/penalty2.json", R"({"type": "OverlayScene", "name": "P2", "slot": "penaltyParent", "length": 2.5})");
  Write("scenes/no_good.json", R"({"type": "OverlayScene", "name": "N", "slot": "fieldGoalNotGoodParent", "length": 2.5})");
  AssetDatabase db(root);
  ASSERT_TRUE(Load(db).ok());
  const std::vector<std::string> problems = CheckOverlayContent(db);
  auto has = [&](std::string_view text) {
    for (const std::string& p : problems)
      if (p.find(text) != std::string::npos) return true;
    return false;
  };
  // The penalty slot has to match its wait of 2.5 s, so 3 s is reported. The second penalty scene
  // has the right length but is still reported as a duplicate.
  EXPECT_TRUE(has("scenes/penalty.json: field 'length': 3 s, but the match waits 2.5 s"));
  EXPECT_TRUE(has("a second overlay scene for \"penaltyParent\""));
  EXPECT_TRUE(has("no overlay scene for \"touchDownSeqParent\""));
  EXPECT_TRUE(has("no overlay scene for \"safetyParent\""));
  // The search is for the bare slot name, so this rules out a complaint about length, duplication
  // or absence alike.
  EXPECT_FALSE(has("fieldGoalNotGoodParent"));  // anything from 2 to 3 s fits
  EXPECT_FALSE(has("interceptionParent"));      // never played
}

// The four objects take different routes: team figures go to the marker's home and away lists, the
// egg to its egg list, and the field figure to the separate list passed in.
TEST_F(OverlaySceneTest, ObjectsMoveAlongTheirKeysStepThroughFramesAndSortTheFiguresAndEggs) {
  Write("scenes/s.json", R"({"type": "OverlayScene", "name": "S", "slot": "safetyParent", "length": 1.5, "objects": [
    {"name": "Runner", "frames": ["A", "B"], "fps": 4, "team": "away", "position": [5, 5],
     "keys": [{"time": 0.5, "position": [0, 0]}, {"time": 1.5, "position": [10, -4], "scale": [2, 2]}]},
    {"name": "Still", "image": "B", "team": "home", "order": 3},
    {"name": "Field", "image": "A", "fieldTeam": "home"},
    {"name": "Egg", "image": "A", "easterEgg": true}]})");
  AssetDatabase db(root);
  ASSERT_TRUE(Load(db).ok());
  Engine engine;
  std::vector<OverlayFieldFigure> field;
  std::string error;
  GameObject* scene = InstantiateOverlayScene(engine, *db.Get<OverlayScene>("S"), db, nullptr, 100, field, &error);
  ASSERT_TRUE(scene) << error;
  EXPECT_FALSE(scene->activeSelf());
  auto* marker = scene->GetComponent<AnimationPMHandler>();
  ASSERT_TRUE(marker);
  ASSERT_EQ(marker->homeSR.size(), 1u);
  ASSERT_EQ(marker->awaySR.size(), 1u);
  ASSERT_EQ(marker->easterEggs.size(), 1u);
  // The object's own order of 3 is added to the base order of 100 passed to
  // InstantiateOverlayScene.
  EXPECT_EQ(marker->homeSR[0]->sortingOrder, 103);
  EXPECT_FALSE(marker->easterEggs[0]->activeSelf());
  // The field figure is for the home side too, yet homeSR holds one entry: the two kinds are kept
  // apart.
  ASSERT_EQ(field.size(), 1u);
  EXPECT_EQ(field[0].side, OverlayTeam::Home);

  // Runner is the scene's one away figure, so it is found through awaySR.
  SpriteRenderer* runner = marker->awaySR[0].Get();
  auto* track = runner->gameObject()->GetComponent<OverlayTrack>();
  // At 0.3 s the first key at 0.5 s already holds, giving (0, 0) and not the object's own (5, 5).
  // At 1 s the runner is halfway between the keys, at (5, -2), and at 1.4 s nine tenths along, at
  // (9, -3.6). After the last key it stays at (10, -4). With 4 frames a second, 0.3 s is step 1,
  // frame B, and 1 s is step 4, which wraps round to A.
  const struct {
    float t, x, y, scale;
    const char* frame;
  } poses[] = {{0, 0, 0, 2, "A"}, {0.3f, 0, 0, 2, "B"}, {1, 5, -2, 2, "A"}, {1.4f, 9, -3.6f, 2, "B"}, {3, 10, -4, 2, "A"}};
  for (const auto& p : poses) {
    SCOPED_TRACE(p.t);
    track->Pose(p.t);
    EXPECT_NEAR(runner->transform().localPosition.x, p.x, 1e-4);
    EXPECT_NEAR(runner->transform().localPosition.y, p.y, 1e-4);
    EXPECT_NEAR(runner->transform().localScale.x, p.scale, 1e-4);  // a single scale key holds throughout
    EXPECT_EQ(runner->sprite->Name(), p.frame);
  }
  // Shown, the scene plays from its start.
  scene->SetActive(true);
  // The time is read before a frame runs, since RunFrame moves it on.
  EXPECT_EQ(track->time, 0);
  engine.RunFrame();
  EXPECT_GT(track->time, 0);
}

}  // namespace
}  // namespace kx
