/*
 * Checks four helpers of the realtime module without an engine, a server or state shared between
 * tests: the JSON text of a save copy, the e-mail check, the asynchronous XML round trip and the
 * hex colour conversions. The save copy tests parse the written text back and look at its keys and
 * values. The table-driven tests print the input beside a mismatch, so a failing row can be told
 * from its neighbours.
 */
#include "game/realtime/save_data.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/realtime/async_serialize.h"
#include "game/realtime/email_check.h"
#include "game/realtime/tools.h"

namespace kx::realtime {
namespace {

TEST(SaveData, AFreshCopyIsWrittenWithEveryKeyInOrderAndItsDefaults) {
  // ordered_json keeps the keys as they stand in the text. Plain nlohmann::json sorts them, and
  // the order check below would then say nothing about the writer.
  const auto j = nlohmann::ordered_json::parse(Data::SaveDataToJson(Data::SaveData()));
  std::vector<std::string> keys;
  for (const auto& [k, v] : j.items()) keys.push_back(k);
  const std::vector<std::string> expected = {
      "cJS", "cL",  "cs",  "m",   "aOJS", "aOL", "aOP", "offP", "defP", "lPG", "rJC", "cA",   "cSC", "cSR",
      "fA",  "fSR", "dcC", "ts",  "sExp", "lGP", "lGW", "oGP",  "oGW",  "cW",  "pF",  "pA",   "tS",  "fGM",
      "fGA", "iG",  "iT",  "lFG", "mPY",  "mRY", "mP",  "sI",   "sM",   "qD",  "sD",  "sMWI", "dW"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(j["ts"], 1);
  EXPECT_EQ(j["aOJS"], nlohmann::json::array({"j0"}));
  EXPECT_EQ(j["cA"], nlohmann::json::array()) << "an absent array is written empty";
  EXPECT_EQ(j["offP"].size(), 8u);
  EXPECT_EQ(j["offP"][0], "");
  EXPECT_EQ(j["dcC"][2], "1/1/0001 12:00:00 AM");
  EXPECT_TRUE(j["sD"].is_object());
  EXPECT_FALSE(j.contains("exp")) << "the progress travels in the migration, not in the copy";
}

TEST(SaveData, NestedQuestsAndTheSeasonAreObjectsKeyedAsInTheSaveRecord) {
  Data::SaveData d;
  d.qD.push_back(QuestData{"Win Five", {}});
  // The inner quotes have to be escaped by the writer; left bare they would end the string early
  // and the parse below would throw.
  d.cJS = "Jersey \"A\"";
  d.sI = true;
  const auto j = nlohmann::json::parse(Data::SaveDataToJson(d));
  EXPECT_EQ(j["qD"][0]["n"], "Win Five");
  EXPECT_TRUE(j["qD"][0]["qgd"].is_array());
  EXPECT_EQ(j["cJS"], "Jersey \"A\"");
  EXPECT_EQ(j["sI"], true);
}

TEST(EmailCheck, PlainAddressesOnly) {
  // Blanks and tabs are tolerated around the address but not inside it, and the display-name form
  // fails although it holds a valid address.
  struct Case {
    const char* text;
    bool valid;
  } const cases[] = {{"coach@example.com", true},
                     {"  coach@example.com \t", true},
                     {"coach@example.com.", false},
                     {"Coach <coach@example.com>", false},
                     {"coach", false},
                     {"", false},
                     {"a b@example.com", false},
                     {"coach@@example.com", false}};
  for (const Case& c : cases) EXPECT_EQ(Data::IsEmailValid(c.text), c.valid) << c.text;
}

TEST(AsyncSerialize, RoundTripsOnAWorkerAndCarriesTheReadersError) {
  Data::Clan clan;
  clan.name = "Async";
  clan.members.resize(2);
  const std::string xml = Data::SerializeAsync(clan).get();
  EXPECT_EQ(Data::DesrializeAsync<Data::Clan>(xml).get(), clan);
  // The read is started outside EXPECT_THROW, so an error raised by this call itself would fail
  // the test; XmlError has to travel through the future and come out of get().
  auto bad = Data::DesrializeAsync<Data::Clan>("<UserData/>");
  EXPECT_THROW(bad.get(), Data::XmlError);
}

TEST(Tools, HexTextsAndColours) {
  // Six digits give alpha 1 and eight take alpha from the last pair, so 80 becomes 128/255. A
  // seventh digit alone is ignored, and fewer than six digits give no colour.
  struct Case {
    const char* text;
    std::optional<Color> color;
  } const cases[] = {{"FF8000", Color{1, 128 / 255.f, 0, 1}},
                     {"#00ff00", Color{0, 1, 0, 1}},
                     {"0x0000FF80", Color{0, 0, 1, 128 / 255.f}},
                     {"0", std::nullopt},
                     {"12345", std::nullopt},
                     {"GG0000", std::nullopt},
                     {"ABCDEF12", Color{0xAB / 255.f, 0xCD / 255.f, 0xEF / 255.f, 0x12 / 255.f}},
                     {"ABCDEF1", Color{0xAB / 255.f, 0xCD / 255.f, 0xEF / 255.f, 1}}};
  for (const Case& c : cases) EXPECT_EQ(Tools::HexToColor(c.text), c.color) << c.text;
  EXPECT_EQ(Tools::ColorToHex({1, 0.5f, 0, 0.3f}), "FF8000") << "127.5 rounds half to even";
  EXPECT_EQ(Tools::ColorToHex({2, -1, 0.0020f, 1}), "FF0001") << "clamped, then rounded";
  // These texts are upper case and without a prefix because ColorToHex writes that form; "#00ff00"
  // would come back as "00FF00".
  for (const char* hex : {"1E3A8A", "FFFFFF", "000000"}) EXPECT_EQ(Tools::ColorToHex(*Tools::HexToColor(hex)), hex);
}

}  // namespace
}  // namespace kx::realtime
