/*
 * Pins down a texture that keeps two sets of pixels: a working one that SetPixel32 and Fill change
 * and GetPixel32 reads, and an uploaded one for the renderer. Apply brings the second up to date
 * with the first, and UploadedOpaque answers for the second alone. CopyTexture and Clone carry the
 * uploaded state along, so their result needs no Apply of its own.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>

namespace kx {
namespace {

TEST(Texture, WritesBecomeVisibleToTheRendererOnlyOnApply) {
  Texture t(4, 2);
  EXPECT_EQ(t.Pixels32().size(), 8u);
  t.SetPixel32(3, 1, {10, 20, 30, 40});
  EXPECT_EQ(t.GetPixel32(3, 1), (Color32{10, 20, 30, 40}));
  // Texels are stored row by row, so (3, 1) in a texture 4 wide is 1 * 4 + 3 = 7, the last of the
  // 8.
  EXPECT_EQ(t.Uploaded()[7], Color32{});
  t.Apply();
  EXPECT_EQ(t.Uploaded()[7], (Color32{10, 20, 30, 40}));
  EXPECT_EQ(t.UploadCount(), 1u);
}

TEST(Texture, OpaqueFlagFollowsTheUploadedCopy) {
  Texture t(3, 2);
  EXPECT_FALSE(t.UploadedOpaque());  // all (0, 0, 0, 0)
  t.Fill({5, 6, 7, 255});
  EXPECT_FALSE(t.UploadedOpaque());  // not uploaded yet
  t.Apply();
  EXPECT_TRUE(t.UploadedOpaque());
  // A single texel with alpha 254 is enough to lose the flag, but not before the next Apply.
  t.SetPixel32(2, 1, {5, 6, 7, 254});
  EXPECT_TRUE(t.UploadedOpaque());
  t.Apply();
  EXPECT_FALSE(t.UploadedOpaque());
  Texture solid(3, 2);
  solid.Fill({1, 1, 1, 255});
  solid.Apply();
  ASSERT_TRUE(solid.UploadedOpaque());
  EXPECT_TRUE(CopyTexture(solid, t));
  EXPECT_TRUE(t.UploadedOpaque());
  EXPECT_TRUE(t.Clone()->UploadedOpaque());
}

TEST(Texture, TexelOrderIsBottomRowFirstAndOutOfRangeIsSafe) {
  Texture t(2, 2);
  t.SetPixel32(0, 0, {1, 0, 0, 255});  // bottom left
  t.SetPixel32(1, 1, {2, 0, 0, 255});  // top right
  t.SetPixel32(5, -1, {9, 9, 9, 9});   // ignored
  EXPECT_EQ(t.Pixels32()[0].r, 1);
  EXPECT_EQ(t.Pixels32()[3].r, 2);
  EXPECT_EQ(t.GetPixel32(-3, 0).r, 1);  // clamped
  EXPECT_EQ(t.GetPixel32(7, 7).r, 2);
  Texture empty(0, 0);
  EXPECT_EQ(empty.GetPixel32(0, 0), Color32{});
  EXPECT_EQ(empty.SamplePoint(0.5f, 0.5f), Color32{});
}

TEST(Texture, FloatAccessRoundsAndClamps) {
  Texture t(1, 1);
  t.SetPixel(0, 0, {0.5f, -1.f, 2.f, 1.f});
  // 0.5 * 255 = 127.5 rounds to 128, while -1 and 2 are clamped to 0 and 255.
  EXPECT_EQ(t.GetPixel32(0, 0), (Color32{128, 0, 255, 255}));
  EXPECT_FLOAT_EQ(t.GetPixel(0, 0).r, 128.f / 255.f);
}

TEST(Texture, PointSampleAndCopy) {
  Texture t(256, 256);
  t.SetPixel32(200, 10, {7, 7, 7, 7});
  t.Apply();
  // column = 200, row = 10 at the texel centre
  EXPECT_EQ(t.SamplePoint((200 + 0.5f) / 256.f, (10 + 0.5f) / 256.f), (Color32{7, 7, 7, 7}));
  Texture d(256, 256);
  ASSERT_TRUE(CopyTexture(t, d));
  EXPECT_EQ(d.GetPixel32(200, 10), (Color32{7, 7, 7, 7}));
  EXPECT_EQ(d.Uploaded()[10 * 256 + 200], (Color32{7, 7, 7, 7}));
  Texture small(2, 2);
  EXPECT_FALSE(CopyTexture(t, small));
  EXPECT_FALSE(small.SetPixels32(t.Pixels32()));
}

}  // namespace
}  // namespace kx
