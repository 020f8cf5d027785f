// PaletteManager: dark-skin texture, texture choice per renderer, materials per renderer versus
// shared, colour push.
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "game/palette/palette_manager.h"

namespace kx {
namespace {

// Stands in for a roster player. The skin can be changed per object, and being found as an
// IPlayerSkin on the renderer's object makes it outrank the manager's chosenSkinColor.
class FakePlayer : public Component, public IPlayerSkin {
 public:
  SkinColor skin = SkinColor::Light;
  SkinColor PlayerSkin() const override { return skin; }
};

TexturePtr Palette(std::vector<Color32> cells) {
  auto t = Texture::Create(static_cast<int>(cells.size()), 1);
  t->SetPixels32(cells);
  return t;
}

// Gives every test a manager with palettes assigned but nothing built or bound yet. A test has to
// call LoadTargetPalette, ReloadPalettes or LoadLUT itself before it looks at textures or
// materials. The database is declared before the engine, so it outlives the engine's objects.
class PaletteManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterPaletteTypes(data);
    ASSERT_TRUE(data.LoadFiles({"palette/palette_shader_holder.json"}).ok());
    // Binding materials looks up the swap shaders through the current database.
    AssetDatabase::SetCurrent(&data);
    manager = engine.CreateObject("Home Palette")->AddComponent<PaletteManager>();
    // Skin tone 1, a jersey colour, and a colour that sits on skin tone 2's texel.
    manager->basePalette = Palette({{238, 190, 154, 255}, {200, 40, 40, 255}, {217, 1, 102, 255}});
    // Cell by cell: the skin tone stays as it is, the jersey red becomes blue, and the colour on
    // skin tone 2's texel becomes {5, 5, 5}.
    manager->targetPalette = Palette({{238, 190, 154, 255}, {10, 20, 250, 255}, {5, 5, 5, 255}});
  }
  void TearDown() override { AssetDatabase::SetCurrent(nullptr); }
  // Creates a renderer and lists it with the manager. It has no swap material until the next bind.
  SpriteRenderer* Sprite(const std::string& name) {
    auto* r = engine.CreateObject(name)->AddComponent<SpriteRenderer>();
    manager->spriteRenders.push_back(r);
    return r;
  }
  // Returns the raw pointer because the tests care which texture object is bound, not what it
  // contains. The renderer must already be bound, since an unbound one has no shared material to
  // read.
  static const Texture* SwapTex(SpriteRenderer* r) { return r->sharedMaterial()->GetTexture("_SwapTex").get(); }

  AssetDatabase data{KX_DATA_DIR};
  Engine engine;
  PaletteManager* manager = nullptr;
};

// The dark texture starts as a copy of the normal one; three fixed texels, (238, 154), (217, 102)
// and (183, 80), are then overwritten whatever the palettes say. The third one is in neither
// palette, so it stays empty in the normal texture and is filled in the dark one.
TEST_F(PaletteManagerTest, DarkSkinCopyReplacesTheThreeSkinTexelsOnly) {
  manager->LoadTargetPalette();
  ASSERT_TRUE(manager->storedLut && manager->darkSkinLUT);
  EXPECT_EQ(manager->colorPositions.size(), 3u);
  const Texture& lut = *manager->storedLut;
  const Texture& dark = *manager->darkSkinLUT;
  EXPECT_EQ(lut.GetPixel32(238, 154), (Color32{238, 190, 154, 255}));
  EXPECT_EQ(dark.GetPixel32(238, 154), (Color32{78, 53, 36, 255}));
  EXPECT_EQ(dark.GetPixel32(217, 102), (Color32{88, 63, 36, 255}));  // darkened though no skin tone
  EXPECT_EQ(dark.GetPixel32(183, 80), (Color32{108, 73, 36, 255}));  // unused texel written anyway
  // The jersey texel is outside those three, so the copy keeps the target's colour.
  EXPECT_EQ(dark.GetPixel32(200, 40), (Color32{10, 20, 250, 255}));
  EXPECT_EQ(lut.GetPixel32(183, 80), (Color32{}));
  EXPECT_EQ(dark.Uploaded()[154 * 256 + 238], (Color32{78, 53, 36, 255}));  // uploaded
  // A target that changes a skin tone: the normal texture shows it, the dark one does not.
  manager->targetPalette = Palette({{1, 2, 3, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}});
  const Texture* before = manager->storedLut.get();
  manager->LoadTargetPalette();
  EXPECT_NE(manager->storedLut.get(), before);  // a rebuild makes new textures
  EXPECT_EQ(manager->storedLut->GetPixel32(238, 154), (Color32{1, 2, 3, 255}));
  EXPECT_EQ(manager->darkSkinLUT->GetPixel32(238, 154), (Color32{78, 53, 36, 255}));
}

// A renderer whose object has an IPlayerSkin follows that; the others follow chosenSkinColor. The
// manager's choice is flipped from dark to light halfway, which must move the figure and leave the
// players alone.
TEST_F(PaletteManagerTest, PlayersUseTheirRosterSkinOthersTheChosenSkin) {
  SpriteRenderer* light = Sprite("light player");
  light->gameObject()->AddComponent<FakePlayer>();
  SpriteRenderer* dark = Sprite("dark player");
  dark->gameObject()->AddComponent<FakePlayer>()->skin = SkinColor::Dark;
  SpriteRenderer* figure = Sprite("overlay figure");
  manager->chosenSkinColor = SkinColor::Dark;
  manager->ReloadPalettes();
  EXPECT_EQ(SwapTex(light), manager->storedLut.get());
  EXPECT_EQ(SwapTex(dark), manager->darkSkinLUT.get());
  EXPECT_EQ(SwapTex(figure), manager->darkSkinLUT.get());
  manager->chosenSkinColor = SkinColor::Light;
  // The normal texture is passed in, yet the dark player still ends up with darkSkinLUT: the
  // choice is made again for each renderer during the bind.
  manager->LoadLUT(manager->storedLut);
  EXPECT_EQ(SwapTex(figure), manager->storedLut.get());
  EXPECT_EQ(SwapTex(dark), manager->darkSkinLUT.get());  // the roster, not the manager, decides
}

// 16 figures over 4 rebuilds make 64 draws. The bounds are loose on purpose and fail just when
// every draw gives the same skin, which would mean nothing is random.
TEST_F(PaletteManagerTest, RandomSkinDrawsPerRendererAndPerRebuild) {
  manager->chosenSkinColor = SkinColor::Random;
  std::vector<SpriteRenderer*> figures;
  for (int i = 0; i < 16; ++i) figures.push_back(Sprite("figure " + std::to_string(i)));
  int dark = 0;
  for (int rebuild = 0; rebuild < 4; ++rebuild) {
    manager->ReloadPalettes();
    // Compared with the current darkSkinLUT inside the loop, because each rebuild replaces the
    // textures.
    for (SpriteRenderer* r : figures) dark += SwapTex(r) == manager->darkSkinLUT.get() ? 1 : 0;
  }
  EXPECT_GT(dark, 0);
  EXPECT_LT(dark, 64);
}

// Sprites need their own materials because each one carries its own colour and possibly its own
// skin texture. Images share a single material, so they cannot differ from one another in either.
TEST_F(PaletteManagerTest, SpritesGetOwnMaterialsImagesShareOneAndColoursArePushed) {
  SpriteRenderer* a = Sprite("a");
  SpriteRenderer* b = Sprite("b");
  a->color = {1, 0.5f, 0.25f, 0.75f};
  auto* img1 = engine.CreateObject("icon 1")->AddComponent<ui::Image>();
  auto* img2 = engine.CreateObject("icon 2")->AddComponent<ui::Image>();
  img1->color = {1, 0, 0, 0.2f};
  img2->color = {0, 1, 0, 0.6f};
  manager->imageRenders = {img1, img2};
  manager->ReloadPalettes();
  EXPECT_NE(a->sharedMaterial(), b->sharedMaterial());
  EXPECT_TRUE(a->HasOwnMaterial());
  EXPECT_EQ(a->sharedMaterial()->GetShader().Name(), kSwapSpriteShader);
  ASSERT_TRUE(img1->material);
  EXPECT_EQ(img1->material, img2->material);
  EXPECT_EQ(img1->material->GetShader().Name(), kSwapImageShader);
  EXPECT_EQ(img1->material->GetTexture("_SwapTex"), manager->storedLut);
  // Colours reach the materials during a frame, not at bind time, so the checks on _Color and
  // _Alpha have to follow this call. _Alpha receives the colour's alpha.
  engine.RunFrame();
  EXPECT_EQ(a->sharedMaterial()->GetColor("_Color"), a->color);
  EXPECT_FLOAT_EQ(a->sharedMaterial()->GetFloat("_Alpha"), 0.75f);
  EXPECT_EQ(b->sharedMaterial()->GetColor("_Color"), Color::White());
  // The shared image material ends with the last image's colour.
  EXPECT_EQ(img1->material->GetColor("_Color"), img2->color);
  EXPECT_FLOAT_EQ(img1->material->GetFloat("_Alpha"), 0.6f);
  // A new LoadLUT makes new materials; renderers added after it keep theirs until the next.
  const MaterialPtr old = a->sharedMaterial();
  SpriteRenderer* late = Sprite("late");
  manager->LoadLUT(manager->storedLut);
  EXPECT_NE(a->sharedMaterial(), old);
  EXPECT_EQ(late->sharedMaterial()->GetShader().Name(), kSwapSpriteShader);
}

TEST_F(PaletteManagerTest, UnboundRenderersAndEmptyManagersAreLeftAlone) {
  SpriteRenderer* r = engine.CreateObject("unbound")->AddComponent<SpriteRenderer>();
  manager->spriteRenders.push_back(r);
  engine.RunFrame();  // colour push before any bind: the default material is not touched
  EXPECT_FALSE(r->sharedMaterial());
  manager->spriteRenders.clear();
  // The textures are built even with no renderer listed.
  manager->ReloadPalettes();
  EXPECT_TRUE(manager->storedLut);
  // A destroyed renderer in the list is skipped.
  SpriteRenderer* gone = Sprite("gone");
  // The list is left as it is, so both the bind and the colour push below come across the
  // destroyed entry.
  engine.Destroy(gone->gameObject());
  manager->ReloadPalettes();
  engine.RunFrame();
}

TEST_F(PaletteManagerTest, SwapOnAwakeBindsAtOnceWithTheFixedSkinTable) {
  GameObject* o = engine.CreateObject("Overlay Palette");
  // Inactive while its fields are set: waking does the bind at once, and with swapOnAwake set any
  // later it would be missed.
  o->SetActive(false);
  auto* m = o->AddComponent<PaletteManager>();
  m->swapOnAwake = true;
  m->basePalette = manager->basePalette;
  m->skinColorBaseIndex = {1, 1};  // authored values are overwritten on wake
  o->SetActive(true);
  // 238 and 154 are the red and blue of skin tone 1, the texel address of that colour.
  EXPECT_EQ(m->skinColorBaseIndex, (TexelIndex{238, 154}));
  ASSERT_TRUE(m->storedLut);
  EXPECT_EQ(m->storedLut->GetPixel32(200, 40), (Color32{200, 40, 40, 255}));  // no target: identity
}

}  // namespace
}  // namespace kx
