/*
 * Checks the two written forms of a GameSave, the cloud JSON text and the binary device file, by
 * encoding records and reading them back. Some tests compare whole records after a round trip,
 * others feed hand-written JSON to the reader and look at both the error text and the target
 * record, and the later ones push the readers past the SaveLimits bounds. The expected result is
 * mostly built as a second GameSave and compared whole, so a change to a field the test does not
 * name is noticed too. Each test builds its own records and shares no state with the others.
 */
#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "game/core/date_time.h"
#include "game/core/save_device_file.h"
#include "game/core/save_json.h"
#include "sample_records.h"

namespace kx {
namespace {

// The records the codecs must carry unchanged.
std::vector<std::pair<std::string, GameSave>> TrickyRecords() {
  std::vector<std::pair<std::string, GameSave>> out;
  // The name in each pair goes to SCOPED_TRACE, so a failed comparison in the shared loop tells
  // which record caused it.
  out.emplace_back("new record", GameSave{});
  out.emplace_back("full record", test::FullRecord());
  {
    GameSave s;  // null, empty and holding only an empty entry are three different arrays
    s.aOJS.reset();
    s.cA = std::vector<std::string>{};
    s.cSC = std::vector<std::string>{""};
    s.offP.reset();
    s.dcC = std::vector<std::string>{"", ""};
    out.emplace_back("null and empty arrays", s);
  }
  {
    GameSave s;
    // KR is written as 23 and Random as 2, the highest numbers the reader takes: 24 and 3 are
    // refused in the malformed cases below.
    s.pDS.push_back({Position::KR, 9, "Kick Returner", SkinColor::Random, ""});
    s.pDS.push_back({Position::LT, 0, "", SkinColor::Light, ""});
    // The names cover UTF-8 sequences of different lengths: ë takes two bytes, 李 three and the
    // football sign four.
    s.pDS.push_back({Position::QB, 5, "Zoë Ångström", SkinColor::Dark, "1/2/2025 1:00:00 PM"});
    s.pDS.push_back({Position::K, 1, "李小龙 🏈", SkinColor::Random, ""});
    out.emplace_back("KR, Random and non-ASCII names", s);
  }
  {
    GameSave s;
    // The nul is added as a separate one-character string because a literal converted from const
    // char* would end at its first nul, and the rest of the text would be lost.
    s.cs = "Quote \" backslash \\ tab \t newline \n nul " + std::string(1, '\0') + " end";
    s.m = "Ünïcödé ☆ Lanterns";
    s.qD.push_back({"Q_Empty", {}});
    s.qD.push_back({"Q_Full", {{0, 1}, {1, -1}, {2, INT32_MAX}}});
    s.qD.push_back({"Q_Empty", {}});  // repeated text in the device file is a back-reference
    out.emplace_back("escapes and quest progress", s);
  }
  {
    GameSave s;
    // The values follow the declaration order of the stats, so a reordered field changes what this
    // line sets. The integers all differ, so a reader that puts one number in another's place
    // fails the comparison.
    s.sD = {true, true, 17, 12, 4, 400, 250, 300, 1400, 380, 260, 3100, 9, 40, 38, 20, 16, 52, 30, 1290};
    s.c = INT32_MIN;
    s.d = INT32_MAX;
    s.exp = -1;
    s.sT = "12/31/9999 11:59:59 PM";
    s.AV = true;
    s.sI = true;
    out.emplace_back("season data and extreme numbers", s);
  }
  return out;
}

// The cloud text has no null array: it reads back as an empty one.
GameSave WithoutNullArrays(GameSave s) {
  // Works on a copy, so the caller's record keeps its nulls. A new StringArray field has to be
  // added to this list, or a record holding null there would no longer match what the cloud text
  // reads back.
  for (StringArray* a : {&s.aOJS, &s.aOL, &s.aOP, &s.offP, &s.defP, &s.cA, &s.cSC, &s.cSR, &s.fA, &s.fSR, &s.dcC})
    if (!*a) *a = std::vector<std::string>{};
  return s;
}

TEST(SaveCodec, TrickyRecordsRoundTripThroughJsonAndTheDeviceFile) {
  for (const auto& [name, record] : TrickyRecords()) {
    SCOPED_TRACE(name);
    const std::string text = GameSaveToJson(record);
    GameSave from_json;
    std::string error;
    // Stops this test on a failed read, since comparing a record that was never filled would only
    // add noise to the real error.
    ASSERT_TRUE(GameSaveFromJson(text, &from_json, &error)) << error;
    EXPECT_EQ(from_json, WithoutNullArrays(record));
    EXPECT_EQ(GameSaveToJson(from_json), text);  // deterministic: same record, same text

    const std::string bytes = EncodeDeviceFile(record);
    GameSave from_file;
    ASSERT_TRUE(DecodeDeviceFile(bytes, &from_file, &error)) << error;
    EXPECT_EQ(from_file, record);  // the device file keeps null arrays null
    // Encoding the record that was read must give the same bytes again, which also shows that the
    // writer's back-references depend on the content alone.
    EXPECT_EQ(EncodeDeviceFile(from_file), bytes);
  }
}

TEST(SaveCodec, CloudTextListsEveryFieldInDeclarationOrder) {
  // The ordered variant keeps keys as they stand in the text. Plain nlohmann::json sorts them by
  // name, which would hide a change of order.
  const auto j = nlohmann::ordered_json::parse(GameSaveToJson(GameSave{}));
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  // The list is complete, so adding, removing or moving a field of the record fails here until the
  // list is changed to match.
  const std::vector<std::string> expected = {"cJS", "cL", "cs",  "m",   "aOJS", "aOL", "aOP",  "offP", "defP", "lPG",
                                             "rJC", "cA", "cSC", "cSR", "fA",   "fSR", "dcC",  "ts",   "exp",  "sExp",
                                             "lvl", "c",  "d",   "t",   "l",    "lGP", "lGW",  "oGP",  "oGW",  "cW",
                                             "pF",  "pA", "tS",  "fGM", "fGA",  "iG",  "iT",   "lFG",  "mPY",  "mRY",
                                             "mP",  "sI", "sM",  "pDS", "qD",   "sD",  "sMWI", "AV",   "sT",   "dW"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(j["cA"], nlohmann::ordered_json::array());  // no array is written as []
  EXPECT_EQ(j["offP"].size(), 8u);
  EXPECT_EQ(j["sD"].begin().key(), "isOver");
  GameSave s;
  s.pDS.push_back({Position::KR, 2, "x", SkinColor::Random, ""});
  // Enums are written as their numbers, KR as 23 and Random as 2, and an empty string is still
  // written instead of its key being left out.
  EXPECT_EQ(nlohmann::ordered_json::parse(GameSaveToJson(s))["pDS"][0].dump(), R"({"p":23,"lvl":2,"n":"x","c":2,"tts":""})");
}

TEST(SaveCodec, CloudTextWithOnlyCreditsLoadsAsANewRecordWith500Credits) {
  GameSave s;
  // Without the assignment of a new record below, t and the extra player would survive the read,
  // because the reader changes only what the text mentions. A caller that wants defaults for the
  // missing keys has to start from a new record.
  s.c = 7;
  s.t = 99;
  s.pDS.push_back({});
  s = GameSave{};  // reading starts from a new record
  std::string error;
  ASSERT_TRUE(GameSaveFromJson(R"({"c": 500})", &s, &error)) << error;
  EXPECT_EQ(s.c, 500);
  EXPECT_EQ(s.aOJS, (std::vector<std::string>{"j0"}));
  EXPECT_EQ(s.aOL, (std::vector<std::string>{"l0"}));
  EXPECT_EQ(s.ts, 1);
  EXPECT_EQ(s.lvl, 1);
  EXPECT_EQ(s.lPG, kNeverText);
  EXPECT_EQ(s.sT, kNeverText);
  EXPECT_EQ(s.dcC, (std::vector<std::string>(3, kNeverText)));
  // The whole-record comparison covers the fields not checked by name above.
  GameSave expected;
  expected.c = 500;
  EXPECT_EQ(s, expected);
}

TEST(SaveCodec, CloudReaderOverwritesPresentKeysAndIgnoresUnknownOnes) {
  // Starts from a filled record so that fields the text leaves out can be seen to keep their
  // values.
  GameSave s = test::FullRecord();
  std::string error;
  ASSERT_TRUE(GameSaveFromJson(
      R"({"t": 1, "futureKey": {"deep": [1, 2]}, "sD": {"wins": 9}, "cA": null,
          "pDS": [{"p": 23, "c": 2}], "qD": [{"n": "Q", "qgd": [{"v": 3}], "extra": true}]})",
      &s, &error))
      << error;
  GameSave expected = test::FullRecord();
  expected.t = 1;
  expected.sD = {};  // a nested record starts from its new value
  expected.sD.wins = 9;
  // The list in the text replaces the old roster instead of adding to it. Number 23 becomes KR and
  // 2 becomes Random, while the missing level, name and last text take their new-record values.
  expected.pDS = {{Position::KR, 0, "", SkinColor::Random, ""}};
  // The goal gives no id, so it reads as id 0 with value 3, and the unknown key beside it is
  // skipped.
  expected.qD = {{"Q", {{0, 3}}}};
  EXPECT_EQ(s, expected);  // a JSON null keeps the field
}

TEST(SaveCodec, MalformedOrOutOfRangeCloudTextIsAnErrorThatChangesNothing) {
  // Each case pairs a text with a part of the message it must cause; the message starts with the
  // path to the bad value, such as qD[0].qgd[0].id. 2147483648 and -2147483649 lie one step
  // outside the int32 range. Where a text has both a wrong value and broken syntax, the syntax
  // error is the one reported.
  const std::pair<const char*, const char*> cases[] = {
      {"", "malformed"},
      {"{\"c\": 5", "malformed"},
      {"[1, 2]", "not an object"},
      {"\"text\"", "not an object"},
      {R"({"c": "500"})", "c: expected an integer"},
      {R"({"c": 5.5})", "c: expected an integer"},
      {R"({"c": 2147483648})", "c: integer outside"},
      {R"({"c": -2147483649})", "c: integer outside"},
      {R"({"AV": 1})", "AV: expected true or false"},
      {R"({"cs": 5})", "cs: expected a string"},
      {R"({"aOJS": "j0"})", "aOJS: expected an array"},
      {R"({"aOJS": ["j0", 3]})", "aOJS[1]: expected a string"},
      {R"({"pDS": [{"p": 24}]})", "pDS[0].p: 24 is not a value"},
      {R"({"pDS": [{"p": -1}]})", "pDS[0].p: -1 is not a value"},
      {R"({"pDS": [{"c": 3}]})", "pDS[0].c: 3 is not a value"},
      {R"({"pDS": [7]})", "pDS[0]: expected an object"},
      {R"({"sD": []})", "sD: expected an object"},
      {R"({"qD": [{"qgd": [{"id": true}]}]})", "qD[0].qgd[0].id: expected an integer"},
      {R"({"x": [[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]})", "nested too deeply"},
      {R"({"c": "500", "m": )", "malformed"},  // a wrong value before the text breaks off
      {R"({"pDS": [{"p": 99}]} trailing)", "malformed"},
      {R"({"aOJS": [null]})", "aOJS[0]: expected a string"},
      {R"({"sD": {"wins": false}})", "sD.wins: expected an integer"},
  };
  for (const auto& [text, fragment] : cases) {
    GameSave s = test::FullRecord();
    std::string error;
    EXPECT_FALSE(GameSaveFromJson(text, &s, &error)) << text;
    EXPECT_NE(error.find(fragment), std::string::npos) << text << " -> " << error;
    // Nothing may be applied in part: with ["j0", 3] the first entry is good, yet the record must
    // stay as it was.
    EXPECT_EQ(s, test::FullRecord()) << text;
  }
}

TEST(SaveCodec, UnknownKeysAreSkippedWholeAndNullsKeepTheValue) {
  GameSave s = test::FullRecord();
  std::string error;
  // The unknown object holds a key "c" of its own. It must be skipped together with its contents,
  // so that the record's c comes from the outer 77 and not from the nested list.
  ASSERT_TRUE(GameSaveFromJson(R"({"zz": {"a": [1, {"b": null, "c": [[], {}]}], "d": "x"}, "c": 77, "m": null,)"
                               R"( "pDS": [{"zz": [3], "lvl": 9}], "sD": {"wins": 4}})",
                               &s, &error))
      << error;
  GameSave want = test::FullRecord();
  want.c = 77;
  want.pDS = {PlayerData{}};
  want.pDS[0].lvl = 9;
  want.sD = SeasonData::Stats{};  // a nested record starts from its new value
  want.sD.wins = 4;
  EXPECT_EQ(s, want);
}

TEST(SaveCodec, OversizeStringsAndListsFromOutsideAreRefused) {
  const std::string long_name(SaveLimits::kMaxStringBytes + 1, 'a');
  nlohmann::json roster = nlohmann::json::array();
  // The loop runs up to and including the limit, which makes the list exactly one entry too long.
  for (std::size_t i = 0; i <= SaveLimits::kMaxRosterEntries; ++i) roster.push_back({{"p", 0}});
  nlohmann::json goals = nlohmann::json::array();
  for (std::size_t i = 0; i <= SaveLimits::kMaxGoalEntries; ++i) goals.push_back({{"v", 1}});
  // Each case goes past one limit. The extra braces around a single object make the JSON library
  // build an array holding it. The last text is nine bytes over the limit, which is the length of
  // its braces, key and quotes around the x characters.
  const std::string cases[] = {
      nlohmann::json{{"pDS", {{{"n", long_name}}}}}.dump(),
      nlohmann::json{{"cA", std::vector<std::string>(SaveLimits::kMaxArrayEntries + 1, "q")}}.dump(),
      nlohmann::json{{"pDS", roster}}.dump(),
      nlohmann::json{{"qD", {{{"qgd", goals}}}}}.dump(),
      "{\"m\": \"" + std::string(SaveLimits::kMaxTextBytes, 'x') + "\"}",
  };
  for (const auto& text : cases) {
    GameSave s;
    std::string error;
    EXPECT_FALSE(GameSaveFromJson(text, &s, &error)) << text.substr(0, 60);
    EXPECT_EQ(s, GameSave{});
  }
  GameSave s;
  // The writer does not enforce the roster limit, so an oversize file can be produced here; the
  // reader refuses it, and accepts a roster of exactly the limit.
  s.pDS.resize(SaveLimits::kMaxRosterEntries + 1);
  GameSave back;
  EXPECT_FALSE(DecodeDeviceFile(EncodeDeviceFile(s), &back));
  s.pDS.resize(SaveLimits::kMaxRosterEntries);
  EXPECT_TRUE(DecodeDeviceFile(EncodeDeviceFile(s), &back));
}

// The per-field limits allow more than the text limit; a record is read only when both of
// its forms fit, so that whatever is read can be written and read back either way.
TEST(SaveCodec, EveryRecordReadCanBeWrittenInBothFormsAndReadBack) {
  // A device file well under the limit whose cloud text is not: control characters take six
  // bytes each there.
  GameSave escapes;
  // The strings are equal, so the device file can write the text once and refer back to it, while
  // the cloud text spells it out again for each entry.
  escapes.cA = std::vector<std::string>(SaveLimits::kMaxArrayEntries, std::string(SaveLimits::kMaxStringBytes, '\x01'));
  escapes.fA = escapes.cA;
  escapes.cSC = escapes.cA;
  escapes.cSR = escapes.cA;
  const std::string file = EncodeDeviceFile(escapes);
  // These two checks confirm the starting point. If the limits change so that the sizes no longer
  // straddle kMaxTextBytes, the test stops here instead of failing for another reason.
  ASSERT_LT(file.size(), SaveLimits::kMaxTextBytes);
  ASSERT_GT(GameSaveToJson(escapes).size(), SaveLimits::kMaxTextBytes);
  GameSave back;
  std::string error;
  EXPECT_FALSE(DecodeDeviceFile(file, &back, &error));
  EXPECT_NE(error.find("cloud text"), std::string::npos) << error;
  EXPECT_EQ(back, GameSave{});

  // A cloud text just under the limit whose device file is just over it (each string costs a
  // few bytes more there): the fewest long names that make the device file too large.
  auto filled = [](std::size_t n) {
    GameSave big;
    std::vector<StringArray*> arrays = {&big.aOJS, &big.aOL, &big.aOP, &big.cA, &big.cSC, &big.cSR, &big.fA, &big.fSR};
    for (std::size_t i = 0; i < n; ++i) {
      auto& a = *arrays[i / SaveLimits::kMaxArrayEntries];
      // The first name of each array replaces what a new record already holds there, such as the
      // "j0" in aOJS, so that the array contains just the names counted by n.
      if (!a || i % SaveLimits::kMaxArrayEntries == 0) a = std::vector<std::string>();
      std::string name(SaveLimits::kMaxStringBytes, 'n');  // distinct, so none is written as a reference
      const std::string number = std::to_string(i);
      // The number overwrites the front of the name and the length stays at the limit: index 12
      // gives "12nnn" and so on, which differs from "1nnnn".
      name.replace(0, number.size(), number);
      a->push_back(std::move(name));
    }
    return big;
  };
  std::size_t low = 1, high = 8 * SaveLimits::kMaxArrayEntries;  // device file fits at low, not at high
  // Halves the range until the two counts are neighbours, so high ends as the smallest count whose
  // file is too large. This relies on the file growing with the number of names.
  while (high - low > 1) {
    const std::size_t mid = (low + high) / 2;
    (EncodeDeviceFile(filled(mid)).size() > SaveLimits::kMaxTextBytes ? high : low) = mid;
  }
  std::optional<std::string> over;
  // The text is kept only if it fits the limit itself; otherwise the refusal below could come from
  // the text size and would prove nothing about the device file.
  if (const std::string text = GameSaveToJson(filled(high)); text.size() <= SaveLimits::kMaxTextBytes) over = text;
  ASSERT_TRUE(over) << "no record between the two limits";
  EXPECT_FALSE(GameSaveFromJson(*over, &back, &error));
  EXPECT_NE(error.find("device file"), std::string::npos) << error;
  EXPECT_EQ(back, GameSave{});
}

TEST(SaveCodec, BadUtf8SetByCodeStillWritesReadableFiles) {
  GameSave s;
  // The space after \xFF ends the escape. Directly followed by the b, which is a hex digit, the
  // escape would run on into the word.
  s.cs = "Bad \xFF byte";
  s.cA = std::vector<std::string>{"\xC0\xAF", "ok"};
  GameSave from_file, from_json;
  std::string error;
  ASSERT_TRUE(DecodeDeviceFile(EncodeDeviceFile(s), &from_file, &error)) << error;
  ASSERT_TRUE(GameSaveFromJson(GameSaveToJson(s), &from_json, &error)) << error;
  for (const GameSave* back : {&from_file, &from_json}) {
    EXPECT_EQ(back->cs, "Bad \xEF\xBF\xBD byte");
    // Each bad byte is replaced separately, so the two-byte sequence C0 AF comes back as two
    // U+FFFD characters of three bytes each.
    EXPECT_EQ(back->cA, (std::vector<std::string>{"\xEF\xBF\xBD\xEF\xBF\xBD", "ok"}));
  }
}

TEST(SaveCodec, DeviceOnlyRecordJson) {
  LocalSaveData d;
  EXPECT_EQ(LocalSaveDataToJson(d), R"({"teamLocation":"Embertown","headCoachName":"Coach Ember","showWelcomeKX":true})");
  std::string error;
  // The missing teamLocation keeps the value already in d, and the unknown key is ignored.
  ASSERT_TRUE(LocalSaveDataFromJson(R"({"showWelcomeKX": false, "other": 1})", &d, &error)) << error;
  EXPECT_EQ(d.teamLocation, "Embertown");
  EXPECT_FALSE(d.showWelcomeKX);
  EXPECT_FALSE(LocalSaveDataFromJson(R"({"headCoachName": null, "teamLocation": 3})", &d, &error));
  // The bare word Default is not JSON, so this reader refuses it, while SaveLoad gives the default
  // record when it finds that word in the store.
  EXPECT_FALSE(LocalSaveDataFromJson("Default", &d, &error));
}

}  // namespace
}  // namespace kx
