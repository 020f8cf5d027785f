/*
 * Tests sprite clips, animator controllers, the runtime that steps through their states and the
 * component that shows the frames. The fixture writes a small sheet and JSON assets to a temporary
 * folder, and its tests load that folder into a database before they hand a controller to a
 * runtime or component. From there parameters are set and Update, or an engine frame, carries out
 * the transitions, whereas Play changes the state directly. The last test reads authored files
 * from the data folder instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/animator_runtime.h"
#include "engine/anim/sprite_clip.h"
#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/image_io.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Gives each test a folder with a random name, so that tests running side by side are unlikely to
// meet, and removes it afterwards.
class AnimData : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("kx_anim_" + std::to_string(rd()));
    fs::create_directories(root_ / "sprites");
    // A 2x2 sheet of 4x4 cells: top-left red, top-right green, bottom-left blue, bottom-right white.
    Texture sheet(8, 8);
    const Color32 cells[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    // Pixel rows count from the bottom, so y < 4 is the lower half and picks cells 2 and 3: pixel
    // (0, 0) gets cell 2, blue, and (7, 7) gets cell 1, green.
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) sheet.SetPixel32(x, y, cells[(y < 4 ? 2 : 0) + (x < 4 ? 0 : 1)]);
    auto png = EncodeToPNG(sheet);
    std::ofstream(root_ / "sprites/sheet.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  void TearDown() override { fs::remove_all(root_); }
  // The stream is a temporary, so the file is flushed and closed before this returns and can be
  // loaded at once. An existing file is overwritten; a missing folder is not created.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  // The types have to be registered before LoadAll, which needs their readers to make sense of the
  // files.
  LoadReport Load(AssetDatabase& db) {
    RegisterAnimAssets(db);
    return db.LoadAll();
  }
  // Writes one controller that covers the cases of several tests: Idle uses the run clip at speed
  // 0, Dive can only leave at its exit time, and Tackled has neither a clip nor a transition of
  // its own. No transition leads to Dive, so it is reached through Play.
  void WriteGoodController() {
    Write("run.json", R"({"type": "SpriteClip", "name": "run", "sheet": "sprites/sheet.png", "cell": [4, 4],
      "frames": [0, 1, 3], "fps": 10, "loop": true, "pivot": [0.5, 0], "pixelsPerUnit": 4})");
    Write("dive.json", R"({"type": "SpriteClip", "name": "dive", "sheet": "sprites/sheet.png", "cell": [4, 4],
      "frames": [2, 3], "fps": 10, "loop": false})");
    Write("ctl.json", R"({"type": "AnimatorController", "name": "runner",
      "parameters": [{"name": "horizontal", "kind": "float"}, {"name": "Diving", "kind": "bool"},
                     {"name": "Hit", "kind": "trigger"}],
      "defaultState": "Idle",
      "states": [{"name": "Idle", "clip": "run", "speed": 0}, {"name": "Run", "clip": "run"},
                 {"name": "Dive", "clip": "dive"}, {"name": "Tackled"}],
      "transitions": [
        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "horizontal", "mode": "notEqual", "threshold": 0}]},
        {"from": "Run", "to": "Idle", "conditions": [{"parameter": "horizontal", "mode": "equals", "threshold": 0}]},
        {"from": "Any", "to": "Tackled", "conditions": [{"parameter": "Hit", "mode": "if"}]},
        {"from": "Dive", "to": "Idle", "exitTime": 1, "conditions": [{"parameter": "Diving", "mode": "ifNot"}]}]})");
  }
  fs::path root_;
};

TEST_F(AnimData, ClipCutsFramesInReadingOrderAndTimesThem) {
  WriteGoodController();
  AssetDatabase db(root_);
  auto report = Load(db);
  ASSERT_TRUE(report.ok()) << report.ToString();
  const SpriteClip* run = db.Get<SpriteClip>("run");
  ASSERT_TRUE(run);
  ASSERT_EQ(run->sprites.size(), 3u);
  EXPECT_EQ(run->sprites[0]->Rect(), (TexelRect{0, 4, 4, 4}));  // cell 0 = top-left
  EXPECT_EQ(run->sprites[2]->Rect(), (TexelRect{4, 0, 4, 4}));  // cell 3 = bottom-right
  const auto& tex = *run->sprites[1]->GetTexture();
  // Frame 1 shows cell 1, so the corner pixel of its rect must be the green of the top-right cell.
  EXPECT_EQ(tex.GetPixel32(run->sprites[1]->Rect().x, run->sprites[1]->Rect().y), (Color32{0, 255, 0, 255}));
  // Three frames at 10 fps last 0.3 s. Time 0.25 falls in the third frame, index 2, while 0.35
  // wraps round to 0.05 and index 0.
  EXPECT_FLOAT_EQ(run->Length(), 0.3f);
  EXPECT_EQ(run->FrameIndexAt(0.f), 0);
  EXPECT_EQ(run->FrameIndexAt(0.25f), 2);
  EXPECT_EQ(run->FrameIndexAt(0.35f), 0);  // wraps
  const SpriteClip* dive = db.Get<SpriteClip>("dive");
  EXPECT_EQ(dive->FrameIndexAt(5.f), 1);  // holds the last frame
  // Both clips share one decoded sheet.
  EXPECT_EQ(run->sprites[0]->GetTexture(), dive->sprites[0]->GetTexture());
}

TEST_F(AnimData, ControllerRunsTransitionsTriggersAndPlay) {
  WriteGoodController();
  AssetDatabase db(root_);
  ASSERT_TRUE(Load(db).ok());
  AnimatorRuntime a;
  a.SetController(db.Get<AnimatorController>("runner"));
  // SetController enters the default state without an Update, and that does not count as a play.
  EXPECT_EQ(a.CurrentState(), "Idle");
  EXPECT_EQ(a.LastPlayed(), "");
  a.SetFloat("horizontal", -1.f);
  a.Update(0.02f);
  EXPECT_EQ(a.CurrentState(), "Run");
  a.SetFloat("horizontal", 0.f);
  a.Update(0.02f);
  EXPECT_EQ(a.CurrentState(), "Idle");

  ASSERT_TRUE(a.Play("Dive"));
  EXPECT_EQ(a.LastPlayed(), "Dive");
  // The Diving condition already holds here, so the exit time alone keeps the state: dive has two
  // frames at 10 fps, 0.2 s in all, and the first step covers half of it.
  a.SetBool("Diving", false);
  a.Update(0.1f);  // normalized 0.5: stays
  EXPECT_EQ(a.CurrentState(), "Dive");
  a.Update(0.1f);  // normalized 1: exit time reached
  EXPECT_EQ(a.CurrentState(), "Idle");

  a.SetTrigger("Hit");
  a.Update(0.02f);
  EXPECT_EQ(a.CurrentState(), "Tackled");
  a.Update(0.02f);  // trigger was used: no re-entry loop, and no own transitions
  EXPECT_EQ(a.CurrentState(), "Tackled");
  EXPECT_EQ(a.CurrentSprite(), nullptr);  // a state without a clip
  EXPECT_EQ(a.LastPlayed(), "Dive");      // transitions are not plays

  // Has to exist before the calls whose warnings are counted below.
  LogCapture capture;
  EXPECT_FALSE(a.Play("Nope"));
  a.SetBool("vertical", true);
  // Repeats the call above, so that the count can tell one warning per name from one per call.
  a.SetBool("vertical", true);
  EXPECT_FALSE(a.GetBool("vertical"));
  EXPECT_FALSE(a.GetBool("horizontal"));  // wrong kind: a float
  int warnings = 0;
  // The comparison adds 1 for a line that quotes the name and 0 for others, so messages about
  // other names do not disturb the count.
  for (const auto& line : capture.Lines()) warnings += line.text.find("'vertical'") != std::string::npos;
  EXPECT_EQ(warnings, 1);  // warned once per name
  EXPECT_EQ(a.CurrentState(), "Tackled");
}

TEST_F(AnimData, MalformedClipsAndControllersAreLoadErrors) {
  // Each json holds a single fault, and field need only be part of the reported path, since the
  // fault may sit deep inside a list. The sheet has cells 0 to 3, so frame 4 in the first case is
  // just past the end.
  struct Case {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"type": "SpriteClip", "name": "a", "sheet": "sprites/sheet.png", "cell": [4, 4], "frames": [4]})", "frames"},
      {R"({"type": "SpriteClip", "name": "a", "sheet": "sprites/sheet.png", "cell": [0, 4], "frames": [0]})", "cell"},
      {R"({"type": "SpriteClip", "name": "a", "sheet": "sprites/missing.png", "cell": [4, 4], "frames": [0]})", "sheet"},
      {R"({"type": "SpriteClip", "name": "a", "sheet": "sprites/bad.png", "cell": [4, 4], "frames": [0]})", "sheet"},
      {R"({"type": "SpriteClip", "name": "a", "sheet": "sprites/sheet.png", "cell": [4, 4], "frames": [0], "fps": 0})", "fps"},
      {R"({"type": "AnimatorController", "name": "c", "states": [{"name": "A"}],
          "parameters": [{"name": "p", "kind": "colour"}]})",
       "kind"},
      {R"({"type": "AnimatorController", "name": "c", "states": [{"name": "A"}],
          "transitions": [{"from": "A", "to": "B"}]})",
       "to"},
      {R"({"type": "AnimatorController", "name": "c", "states": [{"name": "A"}],
          "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "x"}]}]})",
       "parameter"},
  };
  // This sheet exists but cannot be decoded, which is a different fault from the missing one.
  Write("sprites/bad.png", "not a png");
  for (const auto& c : cases) {
    // Each case overwrites the same file and gets a new database, so the one error expected can
    // only come from the current case.
    Write("case.json", c.json);
    AssetDatabase db(root_);
    auto report = Load(db);
    ASSERT_EQ(report.errors.size(), 1u) << c.json;
    EXPECT_NE(report.errors[0].field.find(c.field), std::string::npos) << report.ToString();
    EXPECT_EQ(report.errors[0].file, "case.json");
  }
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST_F(AnimData, AnimatorComponentShowsTheStateFramesOnItsSpriteRenderer) {
  WriteGoodController();
  AssetDatabase db(root_);
  ASSERT_TRUE(Load(db).ok());
  Engine engine;  // 0.02 s frames
  GameObject* o = engine.CreateObject("runner");
  auto* r = o->AddComponent<SpriteRenderer>();
  auto* a = o->AddComponent<Animator>();
  a->SetController(db.Get<AnimatorController>("runner"));
  const SpriteClip* run = db.Get<SpriteClip>("run");
  // No engine frame has run yet: SetController itself must put the sprite on the renderer.
  EXPECT_EQ(r->sprite, run->sprites[0]);  // Idle holds the first frame (speed 0)
  a->SetFloat("horizontal", 1.f);
  engine.RunFrame();
  EXPECT_EQ(a->CurrentState(), "Run");
  // A frame of run lasts 0.1 s. Even if the engine frame that made the transition counted too,
  // 0.14 s would still be within the second one.
  for (int i = 0; i < 6; ++i) engine.RunFrame();  // 0.12 s into Run: second frame
  EXPECT_EQ(r->sprite, run->sprites[1]);
  ASSERT_TRUE(a->Play("Dive"));
  // Again without an engine frame in between, so Play must update the renderer itself.
  EXPECT_EQ(r->sprite, db.Get<SpriteClip>("dive")->sprites[0]);
  EXPECT_EQ(a->LastPlayed(), "Dive");
}

}  // namespace
}  // namespace kx

namespace kx {
namespace {

TEST(AuthoredSprites, TheSampleRunnerLoadsAndAnimates) {
  AssetDatabase db(KX_DATA_DIR);
  RegisterAnimAssets(db);
  // Names the files one by one, so whatever the controller refers to has to be in this list for
  // its references to resolve.
  auto report = db.LoadFiles({"sprites/sample_runner.json", "sprites/sample_runner_idle.json", "sprites/sample_runner_run.json"});
  ASSERT_TRUE(report.ok()) << report.ToString();
  const auto* ctl = db.Get<AnimatorController>("sample_runner");
  ASSERT_TRUE(ctl);
  AnimatorRuntime a;
  a.SetController(ctl);
  EXPECT_EQ(a.CurrentState(), "Idle");
  a.SetFloat("vertical", -1.f);
  a.Update(0.02f);
  EXPECT_EQ(a.CurrentState(), "Run");
  ASSERT_TRUE(a.CurrentSprite());
  // Rects count y from the bottom, so the run starts with the 32 by 48 cell in the sheet's
  // lower-left corner.
  EXPECT_EQ(a.CurrentSprite()->Rect(), (TexelRect{0, 0, 32, 48}));
}

}  // namespace
}  // namespace kx
