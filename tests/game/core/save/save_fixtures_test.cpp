// Device files on disk: the golden file of our writer and hand-assembled files in both
// encodings of nested records (fixtures/make_nrbf_fixtures.py).
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "game/core/save_device_file.h"
#include "game/core/save_json.h"
#include "sample_records.h"

namespace kx {
namespace {

const std::string kFixtures = std::string(KX_SOURCE_DIR) + "/tests/game/core/save/fixtures/";

std::string ReadFixture(const std::string& name) {
  std::ifstream in(kFixtures + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

GameSave GoldenRecord() {
  GameSave s = test::FullRecord();
  s.cSR.reset();
  s.aOP.reset();
  s.pDS[3].n = "Zoë Ångström";
  s.pDS[23].c = SkinColor::Random;
  s.qD.push_back({"Quest_0", {}});
  return s;
}

TEST(SaveFixtures, OurWriterStillWritesTheGoldenFileByteForByte) {
  const std::string bytes = EncodeDeviceFile(GoldenRecord());
  if (std::getenv("KX_UPDATE_GOLDEN")) {  // deliberate format change: rewrite, then review the diff
    std::ofstream(kFixtures + "golden_full_record.ec", std::ios::binary) << bytes;
  }
  const std::string golden = ReadFixture("golden_full_record.ec");
  EXPECT_EQ(bytes, golden) << "the device file format changed; old saves may no longer read";
  GameSave back;
  std::string error;
  ASSERT_TRUE(DecodeDeviceFile(golden, &back, &error)) << error;
  EXPECT_EQ(back, GoldenRecord());
}

// The cloud text is written as the JSON library's compact dump writes it (escapes, numbers,
// the field order), and every record of the golden file reads back.
TEST(SaveFixtures, OurWriterStillWritesTheGoldenCloudTextByteForByte) {
  GameSave s = GoldenRecord();
  s.m = std::string("quote \" backslash \\ tab \t newline \n bell \x07 del \x7f slash / ") + "\xC3\xA9";
  s.cs = "bad \xFF utf-8 \xC3";
  const std::string text = GameSaveToJson(s);
  if (std::getenv("KX_UPDATE_GOLDEN")) {
    std::ofstream(kFixtures + "golden_full_record.json", std::ios::binary) << text;
  }
  EXPECT_EQ(text, ReadFixture("golden_full_record.json")) << "the cloud text changed";
  GameSave back;
  std::string error;
  ASSERT_TRUE(GameSaveFromJson(text, &back, &error)) << error;
  s.cs = "bad \xEF\xBF\xBD utf-8 \xEF\xBF\xBD";  // bad UTF-8 is written as U+FFFD
  s.cSR.emplace();                               // no array is written as an empty one
  s.aOP.emplace();
  EXPECT_EQ(back, s);
}

GameSave HandAssembledRecord() {
  GameSave s;
  s.m = "Lanterns ☆";
  s.cs = "Zürich";
  s.c = 500;
  s.AV = true;
  s.aOJS = std::vector<std::string>{"j0", "j7"};
  s.cA.reset();
  s.dcC = std::vector<std::string>{"5/6/2024 3:04:05 PM", "", ""};  // null entries read as empty
  s.pDS = {{Position::KR, 7, "Zoë", SkinColor::Random, ""},
           {Position::QB, 3, "Zürich", SkinColor::Dark, "1/2/2025 1:00:00 PM"}};
  s.qD = {{"Q_Win10", {{0, 4}, {1, 9}}}};
  s.sD.currentWeek = 5;
  s.sD.isOver = true;
  s.sD.wins = 4;
  s.sD.puntYds = 77;
  s.sT = "12/24/2026 9:15:00 AM";
  s.t = 1234;
  return s;
}

TEST(SaveFixtures, HandAssembledFilesReadInBothNestedRecordEncodings) {
  for (const char* name : {"inline_nested.ec", "referenced_nested.ec"}) {
    SCOPED_TRACE(name);
    GameSave s;
    std::string error;
    ASSERT_TRUE(DecodeDeviceFile(ReadFixture(name), &s, &error)) << error;
    EXPECT_EQ(s, HandAssembledRecord());
  }
}

}  // namespace
}  // namespace kx
