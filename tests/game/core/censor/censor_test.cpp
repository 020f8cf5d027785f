#include "game/core/censor.h"

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/static_strings.h"

namespace kx {
namespace {

struct Case {
  const char* input;
  bool refused;
};

TEST(CensorTest, WholeWordCaseInsensitiveWithThePluralRetry) {
  Censor censor;
  censor.InitFromText("bad\nworse\n");
  EXPECT_EQ(censor.forbiddenWordsString, "\\b(?:bad|worse)\\b");
  const Case cases[] = {
      {"Bad Team", true},     // case-insensitive, whole word
      {"Badgers", false},     // inside a longer word
      {"bads", true},         // the plural retry
      {"BADS", false},        // the retry removes only a lower-case s
      {"bads team", false},   // the s is not at the end of the input
      {"my-bad", true},       // the hyphen is a word boundary
      {"WORSE_team", false},  // the underscore is a word character
      {"the worse", true},   {"", false}, {"Good Team", false},
  };
  for (const Case& c : cases) EXPECT_EQ(censor.Test(c.input), c.refused) << c.input;
  EXPECT_TRUE(censor.TestWithRemoveEnd("bads"));
  EXPECT_FALSE(censor.TestWithRemoveEnd("bads team"));
}

TEST(CensorTest, LettersOfAnyScriptAreWordCharacters) {
  Censor censor;
  censor.InitFromText("bad\nmüll");
  const Case cases[] = {
      {"Ébad", false},                            // one word
      {"badé", false},         {"ЖbadЖ", false},  // Cyrillic letters around it
      {"日bad", false},                           // a CJK letter before it
      {"bad\u0301", false},                       // a combining accent belongs to the word
      {"é bad", true},                            // é, a space, then the word
      {"bad\u2014team", true},                    // an em dash is not a word character
      {"bad\u00A0", true},                        // nor is a no-break space
      {"MÜLL", true},                             // a forbidden word with a non-ASCII letter, any case
      {"müllers", false},      {"bad2", false},   // digits are word characters
      {"bad\u0663", false},                       // so are digits of other scripts
  };
  for (const Case& c : cases) EXPECT_EQ(censor.Test(c.input), c.refused) << c.input;
}

TEST(CensorTest, LineEndsAndBlankEntriesNeverFormAWord) {
  Censor censor;
  // CR-LF line ends, a tab, blank and whitespace-only lines: only the two words remain.
  censor.InitFromText("bad\r\n\r\n   \r\n\t\r\nworse\r\n \n");
  EXPECT_EQ(censor.words, (std::vector<std::string>{"bad", "worse"}));
  EXPECT_EQ(censor.forbiddenWordsString, "\\b(?:bad|worse)\\b");
  EXPECT_FALSE(censor.Test("Good Team"));  // a blank entry would refuse every name
  EXPECT_TRUE(censor.Test("worse"));
}

TEST(CensorTest, AnEmptyListMatchesAtEveryWordBoundary) {
  Censor censor;
  censor.InitFromText("");
  EXPECT_EQ(censor.forbiddenWordsString, "\\b(?:)\\b");
  EXPECT_TRUE(censor.Test("Anything"));
  EXPECT_TRUE(censor.Test("_"));
  EXPECT_TRUE(censor.Test("é"));
  EXPECT_FALSE(censor.Test("-- !"));
}

TEST(CensorTest, WordsArePatternSyntaxAndMatchingStaysLinear) {
  Censor censor;
  censor.InitFromText("b.d\n(a+)+x");
  EXPECT_TRUE(censor.Test("bid"));
  // A backtracking engine takes exponential time here; RE2 does not.
  EXPECT_FALSE(censor.Test(std::string(5000, 'a') + "y"));
  EXPECT_TRUE(censor.Test("aaax"));
}

TEST(CensorTest, AnInvalidPatternFallsBackToPlainWords) {
  LogCapture log;
  Censor censor;
  censor.InitFromText("bad(\nworse");
  EXPECT_TRUE(censor.Test("so worse"));
  EXPECT_TRUE(log.Contains("not a valid pattern"));  // found when first compiled
  EXPECT_FALSE(censor.Test("good"));
}

TEST(CensorTest, InitReadsTheTextAsset) {
  TextAsset list;
  list.text = "rotten\n";
  Censor censor;
  censor.forbiddenWords = &list;
  censor.Init();
  EXPECT_TRUE(censor.Test("Rotten Eggs"));
}

TEST(StaticStringsTest, ReplaceInvalidCharactersCountsSixteenBitUnits) {
  const std::pair<std::string, std::string> cases[] = {
      {"Red-Hawks' Den", "Red1Hawks1 Den"},
      {"caf\xC3\xA9", "caf1"},             // an accented letter: one unit
      {"go \xF0\x9F\x98\x80!", "go 111"},  // outside the basic plane: two units, then "!"
      {"", ""},
      {"a@b.c*d_e 09", "a@b.c*d_e 09"},  // every allowed character stays
      {"x\xFFy", "x1y"},                 // a stray byte
      {"\xE2\x82\xAC", "1"},             // a three-byte character
      {"tab\tend", "tab1end"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(StaticStrings::ReplaceInvalidCharacters(in), out) << in;
  EXPECT_EQ(StaticStrings::allowedCharacters.size(), 26u * 2 + 10 + 5);
  EXPECT_EQ(StaticStrings::MIXER_SFX, "SFXVolume");
  EXPECT_EQ(StaticStrings::_Rushing_Yards_InGame, "Rushing Yards In A Game");
}

}  // namespace
}  // namespace kx
