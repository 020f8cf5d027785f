/*
 * Checks the game's command-line parser: accepted flags and values, the error texts for refused
 * input, and the help text. The parsing tests go through a helper that builds an argument array
 * like the one main receives.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/kxgame/options.h"

namespace kx {
namespace {

// Puts a program name in front, as in argv, so the tests list just the options. The vector is
// taken by value, so the caller's list is unchanged.
bool Parse(std::vector<const char*> args, Options& o, std::string& error) {
  args.insert(args.begin(), "kxgame");
  return ParseOptions(static_cast<int>(args.size()), args.data(), o, error);
}

TEST(Options, ParsesFlagsAndValuesInBothForms) {
  Options o;
  std::string error;
  // Mixes both ways to give a value, as the next argument and after an equals sign, with a bare
  // flag.
  ASSERT_TRUE(Parse(
      {"--headless", "--frames", "120", "--data=/tmp/d", "--backend-server", "http://127.0.0.1:9", "--render-bands=1"}, o, error))
      << error;
  EXPECT_EQ(o.renderBands, 1);
  EXPECT_EQ(o.backendServer, "http://127.0.0.1:9");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 120);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  EXPECT_FALSE(o.help);
}

TEST(Options, RefusesUnknownOptionsAndBadValues) {
  struct Case {
    std::vector<const char*> args;
    const char* fragment;
  };
  // Each case pairs arguments with a piece of the expected error. "12x" makes sure a number with
  // trailing text is refused, and 0 and 17 lie just outside the range 1 to 16.
  for (const Case& c : std::vector<Case>{{{"--fly"}, "unknown option \"--fly\""},
                                         {{"--frames"}, "needs a value"},
                                         {{"--frames", "ten"}, "whole number"},
                                         {{"--frames=-3"}, "whole number"},
                                         {{"--frames", "12x"}, "whole number"},
                                         {{"--backend-server", "ftp://x"}, "http://HOST:PORT"},
                                         {{"--render-bands", "0"}, "from 1 to 16"},
                                         {{"--render-bands", "17"}, "from 1 to 16"}}) {
    Options o;
    std::string error;
    EXPECT_FALSE(Parse(c.args, o, error));
    // Looks for a fragment, so the rest of the message can be reworded freely.
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
}

TEST(Options, HelpListsEveryRow) {
  std::string help = OptionsHelp();
  // Reads the names from the option table, so a newly added option is covered without changing
  // this test.
  for (const auto& row : OptionTable()) EXPECT_NE(help.find(row.name), std::string::npos) << row.name;
}

}  // namespace
}  // namespace kx
