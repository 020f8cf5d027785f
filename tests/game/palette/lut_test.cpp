// The look-up texture build, the shader holder and the swap program.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "game/palette/palette_swapper.h"

namespace kx {
namespace {

// Lays the cells out as one row, so a cell's index is its x. An empty list gives a 0 x 0 texture
// instead of a row of width 0.
TexturePtr Palette(std::vector<Color32> cells) {
  auto t = Texture::Create(static_cast<int>(cells.size()), cells.empty() ? 0 : 1);
  t->SetPixels32(cells);
  return t;
}

// Counts texels that differ from a default Color32, looking at the uploaded copy, so an edit
// without Apply does not show up. A write of Color32{} itself cannot be told from an untouched
// texel.
int WrittenTexels(const Texture& lut) {
  int n = 0;
  for (Color32 c : lut.Uploaded()) n += c == Color32{} ? 0 : 1;
  return n;
}

// The 256 x 256 size gives every pair of red and blue bytes a texel of its own. Point filtering
// without mipmaps matters because neighbouring texels belong to unrelated colours and must not be
// blended.
TEST(LookUpTexture, EmptyTextureIsTransparentPointFilteredAndUploaded) {
  TexturePtr lut = PaletteSwapperMethods::CreateEmptyLUT();
  EXPECT_EQ(lut->Width(), 256);
  EXPECT_EQ(lut->Height(), 256);
  EXPECT_EQ(lut->Filter(), FilterMode::Point);
  EXPECT_FALSE(lut->Mipmaps());
  EXPECT_FALSE(lut->Linear());
  EXPECT_EQ(WrittenTexels(*lut), 0);
  // Creation already includes one upload, which is why later tests compare against a count taken
  // after CreateEmptyLUT.
  EXPECT_EQ(lut->UploadCount(), 1u);
}

// Base cell i supplies the address and target cell i the colour: {10, 20, 30} paired with {1, 2,
// 3} puts {1, 2, 3} at column 10, row 30. Green takes no part in the address but is kept in the
// returned positions.
TEST(LookUpTexture, BuildWritesTargetCellsAtBaseRedBlue) {
  struct Case {
    const char* what;
    std::vector<Color32> base, target;
    std::vector<ColorPosition> positions;
    std::vector<std::pair<std::pair<int, int>, Color32>> texels;  // (x, y) -> colour
    // Counts distinct texels, not cells. In the colliding case two positions are returned for one
    // written texel.
    int written;
  } cases[] = {
      {"normal",
       {{10, 20, 30, 255}, {255, 1, 255, 255}, {0, 5, 0, 255}},
       {{1, 2, 3, 255}, {4, 5, 6, 128}, {7, 8, 9, 0}},
       {{10, 20, 30}, {255, 1, 255}, {0, 5, 0}},
       {{{10, 30}, {1, 2, 3, 255}}, {{255, 255}, {4, 5, 6, 128}}, {{0, 0}, {7, 8, 9, 0}}},
       3},  // red and blue 0 share texel (0, 0) with a fully transparent source
      {"colliding red and blue: the later cell wins, both positions kept",
       {{10, 20, 30, 255}, {10, 99, 30, 255}},
       {{1, 1, 1, 255}, {2, 2, 2, 255}},
       {{10, 20, 30}, {10, 99, 30}},
       {{{10, 30}, {2, 2, 2, 255}}},
       1},
      {"empty base", {}, {{1, 1, 1, 255}}, {}, {}, 0},
      {"extra target cells are ignored",
       {{50, 0, 60, 255}},
       {{9, 9, 9, 255}, {200, 200, 200, 255}, {201, 201, 201, 255}},
       {{50, 0, 60}},
       {{{50, 60}, {9, 9, 9, 255}}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TexturePtr lut = PaletteSwapperMethods::CreateEmptyLUT();
    // Read after creation, so the difference below covers the build alone.
    const auto uploads = lut->UploadCount();
    EXPECT_EQ(PaletteSwapperMethods::ApplyTextureToLUT(*Palette(c.base), *Palette(c.target), *lut), c.positions);
    EXPECT_EQ(lut->UploadCount(), uploads + 1);  // one upload per build
    // Rows are 256 texels long, so (10, 30) is element 30 x 256 + 10 = 7690.
    for (const auto& [xy, colour] : c.texels) EXPECT_EQ(lut->Uploaded()[xy.second * 256 + xy.first], colour);
    EXPECT_EQ(WrittenTexels(*lut), c.written);
  }
}

// Cells 1 and 2 have no partner in the one-cell target, so they fall back to their base colour:
// {20, 0, 20} is written at (20, 20) unchanged. Without that fallback the texel would stay
// transparent and the colour would vanish when drawn.
TEST(LookUpTexture, ShortTargetIsReportedAndMissingCellsKeepTheBaseColour) {
  LogCapture log;
  TexturePtr lut = PaletteSwapperMethods::CreateEmptyLUT();
  const auto base = Palette({{10, 0, 10, 255}, {20, 0, 20, 255}, {30, 7, 30, 255}});
  const auto target = Palette({{1, 2, 3, 255}});
  // The report names the target texture, which is how the log check below recognises it.
  target->SetName("Short Palette");
  // The result has one position per base cell even when the target runs out.
  EXPECT_EQ(PaletteSwapperMethods::ApplyTextureToLUT(*base, *target, *lut).size(), 3u);
  EXPECT_TRUE(log.Contains("Short Palette"));
  EXPECT_EQ(lut->GetPixel32(10, 10), (Color32{1, 2, 3, 255}));
  EXPECT_EQ(lut->GetPixel32(20, 20), (Color32{20, 0, 20, 255}));
  EXPECT_EQ(lut->GetPixel32(30, 30), (Color32{30, 7, 30, 255}));
}

// Both colours have red 5 and blue 7, so they compete for one texel and the second replaces the
// first, alpha included. The positions still list both, because they differ in green.
TEST(LookUpTexture, IdentityEntriesWriteEachColourAtItsOwnAddress) {
  TexturePtr lut = PaletteSwapperMethods::CreateEmptyLUT();
  const std::vector<Color32> colours{{5, 6, 7, 255}, {5, 9, 7, 100}};
  EXPECT_EQ(PaletteSwapperMethods::ApplyColorsToLUT(colours, *lut), (std::vector<ColorPosition>{{5, 6, 7}, {5, 9, 7}}));
  EXPECT_EQ(lut->Uploaded()[7 * 256 + 5], (Color32{5, 9, 7, 100}));
  EXPECT_EQ(WrittenTexels(*lut), 1);
}

// The holder asset, read from a folder of test files.
class ShaderHolderTest : public ::testing::Test {
 protected:
  // The process id and the test name together keep test processes running side by side from
  // sharing a folder.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("kx_palette_" + std::to_string(::getpid()) + "_" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
  }
  // The current pointer is cleared here because db is destroyed with the fixture, after TearDown.
  void TearDown() override {
    AssetDatabase::SetCurrent(nullptr);
    std::filesystem::remove_all(dir);
  }
  // Registers the palette types before LoadAll, since the holder's type has to be known when its
  // file is read. The database becomes current even when the report holds errors, so that tests
  // can check what a failed load leaves behind.
  LoadReport Load(const std::string& json) {
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded. A second call in the same test overwrites it.
    std::ofstream(dir / "holder.json") << json;
    db = std::make_unique<AssetDatabase>(dir);
    RegisterPaletteTypes(*db);
    LoadReport report = db->LoadAll();
    AssetDatabase::SetCurrent(db.get());
    return report;
  }
  std::filesystem::path dir;
  std::unique_ptr<AssetDatabase> db;
};

// Loads the game's own holder from KX_DATA_DIR in place of the one written by the fixture's Load,
// so this test fails when the authored data and the registered program names drift apart.
TEST_F(ShaderHolderTest, TheAuthoredHolderGivesOneProgramPerRendererKind) {
  AssetDatabase data(KX_DATA_DIR);
  RegisterPaletteTypes(data);
  ASSERT_TRUE(data.LoadFiles({"palette/palette_shader_holder.json"}).ok());
  AssetDatabase::SetCurrent(&data);
  ASSERT_NE(PaletteSwapperMethods::shaderHolder(), nullptr);
  EXPECT_EQ(PaletteSwapperMethods::GetShader(SwapMethod::red_blue, false), FindShader(kSwapSpriteShader));
  EXPECT_EQ(PaletteSwapperMethods::GetShader(SwapMethod::red_blue, true), FindShader(kSwapImageShader));
  // A method without an entry gives null; there is no fallback to another method's program.
  EXPECT_EQ(PaletteSwapperMethods::GetShader(SwapMethod::blue_green, false), nullptr);
  AssetDatabase::SetCurrent(nullptr);
  EXPECT_EQ(PaletteSwapperMethods::shaderHolder(), nullptr);  // retried, and missing now
}

// The search compares swapMethod and ignores what kind of program an entry names. For red_blue (0)
// it passes over the first entry, whose method is 2, and stops at the second, so the third is not
// reached. Sprite and image lists are separate: the empty image list gives null even though the
// sprite list has a match.
TEST_F(ShaderHolderTest, FirstMatchingEntryWinsAndAnEmptyImageListGivesNone) {
  ASSERT_TRUE(Load(R"({"type": "PaletteShaderHolder", "name": "PaletteShaderHolder",
      "spriteRendererShaderHolders": [{"shader": "Sprites/Default", "swapMethod": 2},
                                      {"shader": "Palette/SwapSprite", "swapMethod": 0},
                                      {"shader": "Palette/SwapImage", "swapMethod": 0}],
      "imageShaderHolders": []})")
                  .ok());
  EXPECT_EQ(PaletteSwapperMethods::GetShader(SwapMethod::red_blue, false), FindShader(kSwapSpriteShader));
  EXPECT_EQ(PaletteSwapperMethods::GetShader(SwapMethod::red_green, false), FindShader(kSpriteDefaultShader));
  EXPECT_EQ(PaletteSwapperMethods::GetShader(SwapMethod::red_blue, true), nullptr);
}

// Each entry has one fault: a shader name that is not registered, or a method number outside the
// accepted ones. The report has to name the file, and the holder must not be available afterwards
// in a half-read state.
TEST_F(ShaderHolderTest, UnknownProgramsAndMethodsAreLoadErrors) {
  for (const char* entry :
       {R"({"shader": "No/Such", "swapMethod": 0})", R"({"shader": "Palette/SwapSprite", "swapMethod": 6})"}) {
    SCOPED_TRACE(entry);
    const LoadReport report = Load(std::string(R"({"type": "PaletteShaderHolder", "name": "PaletteShaderHolder",
        "spriteRendererShaderHolders": [)") +
                                   entry + R"(], "imageShaderHolders": []})");
    ASSERT_FALSE(report.ok());
    EXPECT_NE(report.ToString().find("holder.json"), std::string::npos) << report.ToString();
    EXPECT_EQ(PaletteSwapperMethods::shaderHolder(), nullptr);
  }
}

// Runs the programs directly on spans of texels, with no renderer involved. The source's red
// selects the column and its blue the row; the result is then multiplied by _Color and _Alpha,
// which leave it unchanged until they are set.
TEST(SwapProgram, ReadsColumnRedRowBlueKeepsTransparencyAndAppliesColourAndAlpha) {
  RegisterPaletteShaders();
  TexturePtr lut = PaletteSwapperMethods::CreateEmptyLUT();
  lut->SetPixel32(10, 30, {100, 150, 200, 255});
  // The far corner checks that a full byte of 255 reaches the last column and row without wrapping
  // or falling outside.
  lut->SetPixel32(255, 255, {1, 2, 3, 255});
  lut->SetPixel32(0, 0, {9, 9, 9, 255});  // what a transparent (0, 0, 0, 0) texel addresses
  lut->Apply();
  // Both programs must meet the same expectations.
  for (std::string_view program : {kSwapSpriteShader, kSwapImageShader}) {
    SCOPED_TRACE(program);
    Material m(FindShader(program));
    m.SetTexture("_SwapTex", lut);
    ShaderContext ctx{.material = &m};
    // Texels 0 and 3 differ in green (77 and 1) but share red and blue, so they must give the same
    // colour. The last one addresses (1, 1), which was left empty.
    const std::vector<Color32> in{{10, 77, 30, 255}, {255, 0, 255, 255}, {0, 0, 0, 0}, {10, 1, 30, 128}, {1, 1, 1, 255}};
    // Sized beforehand because the program writes into existing elements.
    std::vector<Color32> out(in.size());
    FindShader(program)->Function()(ctx, in, out);
    EXPECT_EQ(out[0], (Color32{100, 150, 200, 255}));
    EXPECT_EQ(out[1], (Color32{1, 2, 3, 255}));
    EXPECT_EQ(out[2], (Color32{0, 0, 0, 0}));
    EXPECT_EQ(out[3], (Color32{100, 150, 200, 128}));  // the source's own alpha is kept
    EXPECT_EQ(out[4].a, 0);                            // outside the palette: nothing drawn
    m.SetColor("_Color", {0.5f, 1, 0, 1});
    m.SetFloat("_Alpha", 0.5f);
    FindShader(program)->Function()(ctx, in, out);
    // 100 x 0.5 = 50, 150 x 1 = 150 and 200 x 0 = 0; the alpha 255 x 0.5 = 127.5 rounds to 128.
    EXPECT_EQ(out[0], (Color32{50, 150, 0, 128}));
    // A transparent source has to stay empty under a tint too, instead of picking up the {9, 9, 9}
    // at (0, 0).
    EXPECT_EQ(out[2], (Color32{0, 0, 0, 0}));
  }
}

// Sprites through the renderer as the game draws them (the swapped sheet kept between frames):
// the same bytes as the program run texel by texel, and every edit of the palette, the sheet
// or the sprite's colour shows in the next frame.
TEST(SwapProgram, DrawnSpritesShowEveryPaletteEditInTheNextFrame) {
  RegisterPaletteShaders();
  TexturePtr sheet = Texture::Create(4, 2);
  sheet->SetPixels32(std::vector<Color32>{{10, 0, 30, 255},
                                          {20, 0, 40, 255},
                                          {0, 0, 0, 0},
                                          {10, 5, 30, 128},
                                          {20, 0, 40, 255},
                                          {10, 0, 30, 255},
                                          {10, 0, 30, 255},
                                          {20, 0, 40, 0}});
  sheet->Apply();
  TexturePtr lut = PaletteSwapperMethods::CreateEmptyLUT();
  lut->SetPixel32(10, 30, {200, 0, 0, 255});
  lut->SetPixel32(20, 40, {0, 0, 200, 255});
  lut->Apply();
  // The two pointers refer to objects owned by the engine beside them, so they are valid as long
  // as the View. Views are held by unique_ptr, which keeps the engine at one address while the
  // vector grows.
  struct View {
    Engine engine;
    Renderer2D* renderer = nullptr;
    SpriteRenderer* sprite = nullptr;
  };
  std::vector<std::unique_ptr<View>> views;
  // views[0] draws with the fast paths and views[1] without; frame() relies on this order to
  // compare one against the other.
  for (bool fast : {true, false}) {
    auto v = std::make_unique<View>();
    v->renderer = &Renderer2D::Of(v->engine);
    v->renderer->SetResolution(16, 8);
    v->renderer->SetFastPaths(fast);
    auto* cam = v->engine.CreateObject("Main Camera")->AddComponent<Camera>();
    cam->orthographicSize = 2.f;  // 2 px per unit: the 4 x 2 sheet at 0.5 px per unit fills the frame
    // Opaque green is none of the swapped colours, so a pixel where nothing was drawn is easy to
    // tell apart.
    cam->backgroundColor = {0, 1, 0, 1};
    v->sprite = v->engine.CreateObject("Player")->AddComponent<SpriteRenderer>();
    v->sprite->sprite = Sprite::Create({.texture = sheet, .rect = {0, 0, 4, 2}, .pixelsPerUnit = 0.5f});
    // Each view has its own material, but the sheet and the look-up texture are shared. Texture
    // edits below therefore happen once, while material changes have to loop over both views.
    v->sprite->SetMaterial(Material::Create(FindShader(kSwapSpriteShader)));
    v->sprite->material().SetTexture("_SwapTex", lut);
    views.push_back(std::move(v));
  }
  // Runs one frame in both views, requires all 16 x 8 pixels to agree, then returns one pixel for
  // the caller to check. A sheet texel covers 4 x 4 pixels, so (1, 1) lies well inside the first
  // one.
  auto frame = [&] {
    for (auto& v : views) v->engine.RunFrame();
    const FrameBuffer& a = views[0]->renderer->Frame();
    const FrameBuffer& b = views[1]->renderer->Frame();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) EXPECT_EQ(a.At(x, y), b.At(x, y)) << "(" << x << ", " << y << ")";
    return a.At(1, 1);  // texel (0, 0): {10, 0, 30}
  };
  EXPECT_EQ(frame(), (Color32{200, 0, 0, 255}));
  // Nothing changed since the previous frame, so this is where a kept swapped sheet is reused and
  // must still give the same picture.
  EXPECT_EQ(frame(), (Color32{200, 0, 0, 255}));
  lut->SetPixel32(10, 30, {0, 150, 0, 255});  // a palette effect's edit
  lut->Apply();
  EXPECT_EQ(frame(), (Color32{0, 150, 0, 255}));
  TexturePtr other = PaletteSwapperMethods::CreateEmptyLUT();  // the other skin's texture
  other->SetPixel32(10, 30, {7, 7, 7, 255});
  other->Apply();
  // Binds a different texture object instead of editing the bound one, so a kept sheet must also
  // depend on which texture it was made with.
  for (auto& v : views) v->sprite->material().SetTexture("_SwapTex", other);
  EXPECT_EQ(frame(), (Color32{7, 7, 7, 255}));
  sheet->SetPixel32(0, 0, {20, 0, 40, 255});  // the sheet itself
  sheet->Apply();
  // The edited texel now addresses (20, 40), which is empty in the other texture but holds {0, 0,
  // 200} in this one.
  for (auto& v : views) v->sprite->material().SetTexture("_SwapTex", lut);
  EXPECT_EQ(frame(), (Color32{0, 0, 200, 255}));
  for (auto& v : views) v->sprite->material().SetColor("_Color", {1, 1, 0.5f, 1});
  // Blue is 200 x 0.5 = 100; the other channels are multiplied by 1.
  EXPECT_EQ(frame(), (Color32{0, 0, 100, 255})) << "the sprite's colour";
  for (auto& v : views) v->sprite->material().SetFloat("_Alpha", 0.f);
  EXPECT_EQ(frame(), (Color32{0, 255, 0, 255})) << "faded out: the background";
}

}  // namespace
}  // namespace kx
