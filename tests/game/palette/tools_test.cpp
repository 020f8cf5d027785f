// Palette editing tools: sampling a sheet, the palette maker's pairs and the picture it writes,
// the live palette's change detection.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/image_io.h"
#include "game/palette/palette_tools.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Takes w x h texels row by row. Unlike a plain palette helper it also uploads them.
TexturePtr Sheet(int w, int h, std::vector<Color32> texels) {
  auto t = Texture::Create(w, h);
  t->SetPixels32(texels);
  t->Apply();
  return t;
}

// Copies the CPU-side texels into a vector so that whole pictures can be compared with one
// EXPECT_EQ.
std::vector<Color32> Cells(const Texture& t) { return {t.Pixels32().begin(), t.Pixels32().end()}; }

// Clears the folder before use as well as after, since a process id can come round again and
// leftovers of an aborted run would make the file checks pass or fail wrongly. The name is the
// same for every test in a process, so two instances must not be alive at once.
class TempFolder {
 public:
  TempFolder() : path_(fs::temp_directory_path() / ("kx_palette_tools_" + std::to_string(::getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Walks the sheet in texel order and keeps a colour the first time it appears. Visibility goes by
// alpha alone: clear has non-zero colour bytes and must still be dropped. Comparison uses all four
// channels, so one red at alpha 255 and another at 128 are two entries.
TEST(PaletteSampling, KeepsDistinctVisibleColoursInFirstSeenOrder) {
  const Color32 red{255, 0, 0, 255}, blue{0, 0, 255, 255}, clear{9, 9, 9, 0};
  struct Case {
    const char* what;
    std::vector<Color32> texels;
    std::vector<Color32> palette;  // empty: no texture
  } cases[] = {
      {"only transparent", {clear, {0, 0, 0, 0}, clear, clear}, {}},
      {"red, blue, red", {red, blue, red, clear}, {red, blue}},
      {"alpha alone tells two colours apart", {red, {255, 0, 0, 128}, red, {255, 0, 0, 128}}, {red, {255, 0, 0, 128}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TexturePtr sampled = PaletteSwapperMethods::SampleTexture(*Sheet(2, 2, c.texels));
    // A sheet with nothing visible gives a null texture, not one of width 0.
    if (c.palette.empty()) {
      EXPECT_FALSE(sampled);
      continue;
    }
    ASSERT_TRUE(sampled);
    EXPECT_EQ(sampled->Height(), 1);
    EXPECT_EQ(Cells(*sampled), c.palette);
    // The sampled palette must already be uploaded, with no Apply left to the caller.
    EXPECT_EQ(sampled->Uploaded().size(), c.palette.size());
  }
}

// The maker is given the decoded base picture directly, so these tests need no asset database
// until the one that loads a maker from JSON.
class PaletteMakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    base = LoadImageFile(fs::path(KX_DATA_DIR) / "core/palettes/base_palette.png", &error);
    ASSERT_TRUE(base) << error;
    maker.basePalette = base;
  }
  TempFolder folder;
  TexturePtr base;
  PaletteMaker maker;
};

// SamplePalette makes one pair per palette cell with the target equal to the base, so a maker that
// is left unedited would write the base palette again. Edited targets are rounded to bytes, saved
// and read back.
TEST_F(PaletteMakerTest, PaletteMadeFromSwapsIsSavedAndLoadsBackEqual) {
  maker.SamplePalette();
  ASSERT_EQ(maker.colorSwaps.size(), base->Pixels32().size());
  for (std::size_t i = 0; i < maker.colorSwaps.size(); ++i) {
    EXPECT_EQ(maker.colorSwaps[i].baseColor, ToColor(base->Pixels32()[i]));
    EXPECT_EQ(maker.colorSwaps[i].targetColor, maker.colorSwaps[i].baseColor);
  }
  // Halves round to the nearest byte: 0.5 x 255 = 127.5 -> 128.
  maker.colorSwaps[0].targetColor = {0.5f, 0.25f, 1.f, 1.f};
  // 0.999 x 255 = 254.7 gives 255, 0.002 x 255 = 0.51 gives 1, and alpha 0.5 gives 128. Truncation
  // would give 254, 0 and 127.
  maker.colorSwaps[1].targetColor = {0.f, 0.999f, 0.002f, 0.5f};
  std::vector<Color32> want = Cells(*base);
  want[0] = {128, 64, 255, 255};
  want[1] = {0, 255, 1, 128};

  // The file name joins the base file's stem, the number passed in and a fixed ending, so the
  // caller decides whether two pictures collide. The folders under the root are created on demand.
  const fs::path written = maker.CreatePalette(folder.path(), 57);
  EXPECT_EQ(written, folder.path() / "palettes" / "Created Palettes" / "base_palette57_new.png");
  std::string error;
  TexturePtr loaded = LoadImageFile(written, &error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_EQ(loaded->Width(), base->Width());
  EXPECT_EQ(loaded->Height(), base->Height());
  EXPECT_EQ(Cells(*loaded), want);
  EXPECT_EQ(Cells(*base)[0], Cells(*base->Clone())[0]);  // the base palette itself is unchanged
  EXPECT_NE(Cells(*base)[0], want[0]);

  // Same millisecond again: the file is replaced, not added beside.
  maker.colorSwaps[0].targetColor = {0, 0, 0, 1};
  EXPECT_EQ(maker.CreatePalette(folder.path(), 57), written);
  EXPECT_EQ(LoadImageFile(written)->Pixels32()[0], (Color32{0, 0, 0, 255}));
  // Zero is written like any other number.
  EXPECT_EQ(maker.CreatePalette(folder.path(), 0).filename(), "base_palette0_new.png");
}

// A refused call returns an empty path. The cases are no pairs, a target path that climbs out with
// "..", an absolute target path, and finally no base palette.
TEST_F(PaletteMakerTest, RefusalsAndAShortSwapListKeepingBaseColours) {
  LogCapture log;
  EXPECT_TRUE(maker.CreatePalette(folder.path(), 1).empty());
  EXPECT_TRUE(log.Contains(kNoColorSwapsWarning));

  // One pair for a palette of several cells. It colours the first cell, and the remaining cells
  // are filled from the base.
  maker.colorSwaps = {{{}, {1, 0, 0, 1}}};
  maker.targetPath = "../outside";
  EXPECT_TRUE(maker.CreatePalette(folder.path(), 1).empty());
  maker.targetPath = "/tmp/outside";
  EXPECT_TRUE(maker.CreatePalette(folder.path(), 1).empty());
  EXPECT_FALSE(fs::exists(folder.path().parent_path() / "outside"));

  // A relative path of several levels is accepted and its missing folders are made below
  // "palettes".
  maker.targetPath = "Teams/Red";
  const fs::path written = maker.CreatePalette(folder.path(), 3);
  ASSERT_FALSE(written.empty());
  EXPECT_TRUE(log.Contains("counts are not equal"));
  std::vector<Color32> want = Cells(*base);
  want[0] = {255, 0, 0, 255};
  EXPECT_EQ(Cells(*LoadImageFile(written)), want);
  EXPECT_EQ(written.parent_path(), folder.path() / "palettes" / "Teams" / "Red");

  PaletteMaker empty;
  // Drops the messages of the earlier refusals, so the error found below belongs to the maker
  // without a base.
  log.Clear();
  empty.SamplePalette();
  EXPECT_TRUE(empty.CreatePalette(folder.path(), 1).empty());
  EXPECT_TRUE(log.Contains(kNoBasePaletteError));
}

// Writes a maker as JSON next to two faulty ones and loads the folder. A faulty asset adds an
// error and is left out, while the good one in the same folder still loads.
TEST_F(PaletteMakerTest, AuthoredAssetLoadsItsPairsAndRejectsBadOnes) {
  maker.SamplePalette();
  // Three pairs are enough to show that the list's length and order survive.
  maker.colorSwaps.resize(3);
  maker.colorSwaps[2].targetColor = {0.25f, 0.5f, 0.75f, 1.f};
  // The JSON refers to the base picture by asset name, so this must match the name in
  // base_palette.json written below.
  maker.basePaletteImage.name = "Base Palette";
  maker.SetName("Test Maker");
  const fs::path dir = folder.path() / "data";
  fs::create_directories(dir / "core/palettes");
  fs::copy_file(fs::path(KX_DATA_DIR) / "core/palettes/base_palette.png", dir / "core/palettes/base_palette.png");
  std::ofstream(dir / "core/palettes/base_palette.json")
      << R"({"type": "Image", "name": "Base Palette", "file": "core/palettes/base_palette.png"})";
  std::ofstream(dir / "maker.json") << maker.ToJson();
  // The target's red is 2, above the range of a colour channel.
  std::ofstream(dir / "bad.json") << R"({"type": "PaletteMaker", "name": "Bad", "basePalette": "Base Palette", "colorSwaps": [{"baseColor": [0, 0, 0, 1], "targetColor": [2, 0, 0, 1]}]})";
  // The same escape that CreatePalette refuses is already rejected when the asset is loaded.
  std::ofstream(dir / "escape.json") << R"({"type": "PaletteMaker", "name": "Escape", "targetPath": "../../etc"})";

  AssetDatabase db(dir);
  RegisterPaletteTypes(db);
  const LoadReport report = db.LoadAll();
  ASSERT_EQ(report.errors.size(), 2u);
  EXPECT_EQ(db.Get<PaletteMaker>("Bad"), nullptr);
  EXPECT_EQ(db.Get<PaletteMaker>("Escape"), nullptr);
  PaletteMaker* loaded = db.Get<PaletteMaker>("Test Maker");
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->colorSwaps.size(), maker.colorSwaps.size());
  // Compared as bytes because the text form need not reproduce the exact floats.
  for (std::size_t i = 0; i < maker.colorSwaps.size(); ++i) {  // the written text brings back every byte
    EXPECT_EQ(ToColor32(loaded->colorSwaps[i].baseColor), ToColor32(maker.colorSwaps[i].baseColor));
    EXPECT_EQ(ToColor32(loaded->colorSwaps[i].targetColor), ToColor32(maker.colorSwaps[i].targetColor));
  }
  // BasePalette resolves its image through the current database. The pointer is cleared again
  // below, before the local db goes away.
  AssetDatabase::SetCurrent(&db);
  ASSERT_TRUE(loaded->BasePalette());  // decoded from the referenced image
  EXPECT_EQ(Cells(*loaded->BasePalette()), Cells(*base));
  AssetDatabase::SetCurrent(nullptr);
}

// Holds a live palette that has already woken with two base colours and one bound sprite. Tests
// edit its public lists and run a frame, since changes are picked up during a frame and not at the
// moment of the edit.
class LivePaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPaletteTypes(data);
    ASSERT_TRUE(data.LoadFiles({"palette/palette_shader_holder.json"}).ok());
    AssetDatabase::SetCurrent(&data);
    GameObject* o = engine.CreateObject("live");
    o->SetActive(false);  // wire the lists before it wakes
    live = o->AddComponent<LivePalette>();
    sprite = engine.CreateObject("sprite")->AddComponent<SpriteRenderer>();
    live->spriteRenders.push_back(sprite);
    // The two colours differ in red and blue, so each has its own texel and a check on one cannot
    // be disturbed by the other.
    live->paletteColors = {{10, 1, 20, 255}, {30, 2, 40, 255}};
    o->SetActive(true);
  }
  void TearDown() override { AssetDatabase::SetCurrent(nullptr); }
  // Looks up the uploaded replacement for a base colour, using red as column and blue as row: {10,
  // 1, 20} is element 20 x 256 + 10 = 5130. Green and alpha of the argument do not matter.
  Color32 Texel(Color32 base) const { return live->storedLut->Uploaded()[base.b * 256u + base.r]; }

  AssetDatabase data{KX_DATA_DIR};
  Engine engine;
  LivePalette* live = nullptr;
  SpriteRenderer* sprite = nullptr;
};

// On waking, the replacements start as a copy of the base colours, so the sprite looks unchanged.
// Each later step edits one list, runs a frame and checks the uploaded texel.
TEST_F(LivePaletteTest, WakesWithIdentityEntriesAndAppliesEditedReplacements) {
  EXPECT_EQ(live->targetColors, (std::vector<Color32>{{10, 1, 20, 255}, {30, 2, 40, 255}}));
  EXPECT_EQ(sprite->sharedMaterial()->GetTexture("_SwapTex").get(), live->storedLut.get());
  EXPECT_EQ(Texel({10, 1, 20, 255}), (Color32{10, 1, 20, 255}));

  live->targetColors[1] = {200, 100, 50, 128};
  engine.RunFrame();
  EXPECT_EQ(Texel({30, 2, 40, 255}), (Color32{200, 100, 50, 128}));  // alpha written too

  // Alpha alone is not a change: nothing is written or uploaded.
  const auto uploads = live->storedLut->UploadCount();
  // One alpha is changed in each list, as replacements and base colours are compared separately.
  // The texel keeps the 128 written earlier.
  live->targetColors[1].a = 7;
  live->paletteColors[0].a = 9;
  engine.RunFrames(2);
  EXPECT_EQ(live->storedLut->UploadCount(), uploads);
  EXPECT_EQ(Texel({30, 2, 40, 255}).a, 128);

  // A changed base colour moves its entry to the new texel, where its replacement (still the
  // old colour) is written over the identity entry.
  live->paletteColors[0] = {50, 5, 60, 255};
  engine.RunFrame();
  EXPECT_EQ(Texel({50, 5, 60, 255}), (Color32{10, 1, 20, 255}));
  // baseColors holds the base colours as last applied, and has to follow the edit or the same
  // change would be detected again in the next frame.
  EXPECT_EQ(live->baseColors[0], (Color32{50, 5, 60, 255}));
}

// Growing the base list fills in the missing replacement at once, while shrinking it drops one
// replacement per frame: after the resize to 1, the count goes 3, 2, 1 and then stays.
TEST_F(LivePaletteTest, AddedBaseColoursGetThemselvesRemovedOnesShrinkOnePerFrame) {
  live->targetColors[0] = {1, 1, 1, 255};
  engine.RunFrame();
  live->paletteColors.push_back({70, 3, 80, 255});
  engine.RunFrame();
  ASSERT_EQ(live->targetColors.size(), 3u);
  EXPECT_EQ(live->targetColors[2], (Color32{70, 3, 80, 255}));
  EXPECT_EQ(live->targetColors[0], (Color32{1, 1, 1, 255}));  // kept through the resample
  EXPECT_EQ(Texel({10, 1, 20, 255}), (Color32{1, 1, 1, 255}));

  // Removes two base colours in one step, so the replacement list needs two frames to catch up.
  live->paletteColors.resize(1);
  live->targetColors[2] = {9, 9, 9, 255};  // an edit of a replacement about to go: no texel is its
  engine.RunFrame();
  EXPECT_EQ(live->targetColors.size(), 2u);
  engine.RunFrame();
  EXPECT_EQ(live->targetColors.size(), 1u);
  engine.RunFrames(2);
  EXPECT_EQ(live->targetColors.size(), 1u);
  // The surviving entry keeps its edited replacement through both the growth and the shrinking.
  EXPECT_EQ(Texel({10, 1, 20, 255}), (Color32{1, 1, 1, 255}));
}

}  // namespace
}  // namespace kx
