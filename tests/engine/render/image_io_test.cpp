#include "engine/render/image_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kx {
namespace {

Texture Checker() {
  Texture t(3, 2);
  t.SetPixel32(0, 0, {255, 0, 0, 255});  // bottom left: red
  t.SetPixel32(2, 1, {0, 0, 255, 128});  // top right: half-transparent blue
  t.SetPixel32(1, 1, {0, 255, 0, 255});  // top middle: green
  t.Apply();
  return t;
}

TEST(ImageIo, PngRoundTripKeepsEveryTexelAndOrientation) {
  Texture t = Checker();
  auto png = EncodeToPNG(t);
  ASSERT_GT(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  auto back = DecodeImage(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Width(), 3);
  EXPECT_EQ(back->Height(), 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(back->GetPixel32(x, y), t.GetPixel32(x, y)) << x << "," << y;
  // Decoded textures are uploaded at once.
  EXPECT_EQ(back->Uploaded()[0], (Color32{255, 0, 0, 255}));
}

TEST(ImageIo, PngFileHoldsTheTopRowFirst) {
  // The fixture was written by hand: its first file row is white, its second black. The
  // decoder must put the first file row at the top; the round trip above then pins the encoder.
  auto fixture = LoadImageFile(std::filesystem::path(KX_SOURCE_DIR) / "tests/engine/render/top_white_bottom_black.png");
  ASSERT_TRUE(fixture);
  EXPECT_EQ(fixture->GetPixel32(0, 1), (Color32{255, 255, 255, 255}));
  EXPECT_EQ(fixture->GetPixel32(0, 0), (Color32{0, 0, 0, 255}));
  EXPECT_EQ(fixture->Name(), "top_white_bottom_black");
}

TEST(ImageIo, JpegRoundTripIsClose) {
  Texture t(16, 16);
  t.Fill({200, 40, 40, 255});
  auto jpg = EncodeToJPG(t, 90);
  ASSERT_GT(jpg.size(), 2u);
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  auto back = DecodeImage(jpg);
  ASSERT_TRUE(back);
  Color32 c = back->GetPixel32(8, 8);
  EXPECT_NEAR(c.r, 200, 6);
  EXPECT_NEAR(c.g, 40, 6);
  EXPECT_EQ(c.a, 255);
}

TEST(ImageIo, BadInputIsReportedNotFatal) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  auto png = EncodeToPNG(Checker());
  std::vector<std::uint8_t> truncated(png.begin(), png.begin() + static_cast<long>(png.size() / 2));
  std::vector<std::uint8_t> garbage(64, 0x5A);
  for (const Case& c : {Case{"empty", {}}, Case{"garbage", garbage}, Case{"truncated", truncated}}) {
    std::string error;
    EXPECT_FALSE(DecodeImage(c.bytes, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A valid file whose header claims 16384 x 16384: refused before anything is allocated.
  auto huge = png;
  for (int i : {16, 20}) {
    huge[i] = 0, huge[i + 1] = 0, huge[i + 2] = 0x40, huge[i + 3] = 0;
  }
  std::string error;
  EXPECT_FALSE(DecodeImage(huge, &error));
  EXPECT_NE(error.find("larger than"), std::string::npos) << error;
  // A 77-byte file whose second chunk claims 1.3 GB: refused, nothing that size allocated.
  auto claims = png;
  claims.resize(33);
  for (int b : {0x4E, 0x00, 0x00, 0x49, int{'I'}, int{'D'}, int{'A'}, int{'T'}})
    claims.push_back(static_cast<std::uint8_t>(b));
  claims.resize(77, 0);
  EXPECT_FALSE(DecodeImage(claims, &error));
  EXPECT_NE(error.find("runs past the end"), std::string::npos) << error;
  // A JPEG whose Huffman table counts 16 x 255 codes (the table holds 256): refused.
  std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xC4, 0x00, 0x13, 0x00};
  jpeg.insert(jpeg.end(), 16, 0xFF);
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  EXPECT_FALSE(DecodeImage(jpeg, &error));
  EXPECT_NE(error.find("Huffman"), std::string::npos) << error;
  const auto good = EncodeToJPG(Checker());
  EXPECT_TRUE(DecodeImage(good)) << "a real JPEG passes the check";
  EXPECT_FALSE(LoadImageFile("/nonexistent/dir/x.png", &error));
  EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
  EXPECT_TRUE(EncodeToPNG(Texture(0, 0)).empty());
}

}  // namespace
}  // namespace kx
