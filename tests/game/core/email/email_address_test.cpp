// The e-mail check of every address the player types: accepted as typed (trimmed), never
// rewritten; anything a mail parser would change or refuse is invalid.
#include <gtest/gtest.h>

#include "game/core/email_address.h"

namespace kx {
namespace {

TEST(EmailAddress, AcceptsPlainAddressesOnly) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"player@example.org", true},
      {"  first.last+tag@mail.example.co.uk \t", true},
      {"o'neil_99@sub-domain.example.com", true},
      {"", false},
      {"   ", false},
      {"player@example.org.", false},  // ends in "."
      {"player.@example.org", false},  // empty atom before "@"
      {"pla..yer@example.org", false},
      {".player@example.org", false},
      {"player@localhost", false},  // no dot in the domain
      {"player@-example.org", false},
      {"player@exa_mple.org", false},
      {"player@@example.org", false},
      {"Player <player@example.org>", false},  // display-name form
      {"\"quoted\"@example.org", false},
      {"pl ayer@example.org", false},
      {"spieler@b\xC3\xBC"
       "cher.de",
       false},  // non-ASCII domain
      {"player@example..org", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsEmailAddressValid(c.text), c.valid) << "'" << c.text << "'";
  EXPECT_FALSE(IsEmailAddressValid(std::string(65, 'a') + "@example.org"));  // local part over 64
  EXPECT_TRUE(IsEmailAddressValid(std::string(64, 'a') + "@example.org"));
}

TEST(EmailAddress, TrimKeepsInnerText) {
  EXPECT_EQ(TrimWhiteSpace("  a b \r\n"), "a b");
  EXPECT_EQ(TrimWhiteSpace(" \t "), "");
}

}  // namespace
}  // namespace kx
