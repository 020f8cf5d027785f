/*
 * Checks how records turn into XML text and back, and how clan indexes and colour strings from the
 * server are made usable. The builders at the top make records with awkward contents, which the
 * round-trip test sends through Serialize and Deserialize. A round trip cannot see a mistake that
 * both directions share, so other tests read the output with pugixml or parse hand-written
 * documents. The refusal tests look for a fragment of the XmlError message, so rewording those
 * messages breaks them.
 */
#include "game/realtime/record_xml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "game/realtime/clan_look.h"

namespace kx::realtime::Data {
namespace {

// Dereferences the result of FromParts without a check, so callers must pass a real date and time.
DateTime At(int y, int mo, int d, int h, int mi, int s) { return *DateTime::FromParts(y, mo, d, h, mi, s); }

// `n` varies the number, name, speed and one large value, so two players in a list differ and a
// swapped or repeated entry shows. The 9'000'000'000 does not fit in 32 bits, and the added ticks
// give the first date a fraction of a second.
Player SomePlayer(int n) {
  return {Position::WR2,
          7 + n,
          "Runner " + std::to_string(n),
          9'000'000'000LL + n,
          At(2026, 3, 4, 5, 6, 7).AddTicks(1234500),
          1.25f + static_cast<float>(n),
          At(2025, 12, 31, 23, 59, 59),
          true,
          3600,
          SkinColor::Dark};
}
// The values are matched to fields by position, so reordering the fields of ClanMember changes
// what these mean. The online flag is true for even `n` only, which the shape test relies on.
ClanMember SomeMember(int n) {
  return {100 + n, "Member " + std::to_string(n), 12, 340, 2, 1500 + n, 9 - n, n % 2 == 0, 77, 1, -1, 3};
}
// The name holds characters that XML must escape, and minTrophies is negative. The three members
// test a list nested inside a record.
Clan SomeClan(int n) {
  return {77 + n,
          "Clan <&> \"" + std::to_string(n) + "\"",
          ClanJoinType::TakingJoinRequests,
          4,
          1200,
          9,
          25000,
          -400,
          3,
          11,
          "FF8000",
          "0",
          {SomeMember(1), SomeMember(2), SomeMember(3)}};
}
JoinRequest SomeRequest(int n) { return {n, 500 + n, "Asker " + std::to_string(n), 3, 900, At(2026, 1, 2, 3, 4, 5)}; }
// The text has a carriage return and trailing spaces. An XML parser turns a literal CR LF into a
// single LF, so the message comes back whole only if the writer escapes the carriage return.
CharMessage SomeMessage(int n) {
  return {n, 42, "Talker", ChatType::clan, -1, 77, "line one\r\nline two  ", "00FF00", "2026-12-26 23:50:00"};
}

// Returns a result instead of asserting, so the caller can add the case's name and the failure can
// show the XML. A record holding a NaN could not pass, since NaN never equals itself.
template <class T>
testing::AssertionResult RoundTrips(const T& record) {
  const std::string xml = Serialize(record);
  try {
    if (Deserialize<T>(xml) == record) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "read back differs:\n" << xml;
  } catch (const XmlError& e) {
    return testing::AssertionFailure() << e.what() << "\n" << xml;
  }
}

TEST(RecordXml, EveryRecordAndListRoundTrips) {
  UserData user{901,
                "Player One",
                55,
                1800,
                At(2026, 12, 26, 23, 0, 0),
                At(2027, 1, 1, 0, 0, 0),
                4000,
                9,
                At(2026, 12, 25, 12, 0, 0),
                77,
                2,
                "one@example.com",
                {SomePlayer(1), SomePlayer(2)}};
  // Infinity cannot be written as decimal digits, so writer and reader have to agree on a special
  // spelling for it.
  Player infinite = SomePlayer(3);
  infinite.speed = -std::numeric_limits<float>::infinity();
  // The checks run in the loop at the end, not while the table is built. The ones that capture by
  // reference use `user` and `infinite`, which live until the test returns.
  const std::vector<std::pair<const char*, std::function<testing::AssertionResult()>>> cases = {
      {"InitializationData",
       [] {
         return RoundTrips(InitializationData{1LL << 40, "s3cr&t<"});
       }},
      {"UserData", [&] { return RoundTrips(user); }},
      {"UserData default", [] { return RoundTrips(UserData{}); }},
      {"Player", [] { return RoundTrips(SomePlayer(0)); }},
      {"Player infinite speed", [&] { return RoundTrips(infinite); }},
      {"ClanMember", [] { return RoundTrips(SomeMember(4)); }},
      {"Clan", [] { return RoundTrips(SomeClan(0)); }},
      {"Clan default", [] { return RoundTrips(Clan{}); }},
      {"ClansList",
       [] {
         return RoundTrips(ClansList{2, 5, {SomeClan(1), SomeClan(2)}});
       }},
      {"JoinRequest", [] { return RoundTrips(SomeRequest(1)); }},
      {"CharMessage", [] { return RoundTrips(SomeMessage(8)); }},
      {"ServerPlayer",
       [] {
         return RoundTrips(ServerPlayer{1, 2, 3, 4, 5});
       }},
      {"OpponentData",
       [] {
         return RoundTrips(OpponentData{-5, {SomePlayer(4)}});
       }},
      {"PlayerData",
       [] {
         return RoundTrips(PlayerData{Position::KR, 4, "Kicker", SkinColor::Random, "x"});
       }},
      {"ArrayOfJoinRequest",
       [] {
         // The ids are out of order on purpose: a reader that sorted or reversed the list would
         // not return an equal one.
         return RoundTrips(std::vector<JoinRequest>{SomeRequest(3), SomeRequest(1), SomeRequest(2)});
       }},
      {"ArrayOfCharMessage",
       [] {
         return RoundTrips(std::vector<CharMessage>{SomeMessage(1), SomeMessage(2)});
       }},
      {"ArrayOfPlayerData",
       [] {
         return RoundTrips(std::vector<PlayerData>{{Position::QB, 1, "A", SkinColor::Light, ""}, {}});
       }},
      {"empty ArrayOfClan", [] { return RoundTrips(std::vector<Clan>{}); }},
  };
  for (const auto& [name, check] : cases) EXPECT_TRUE(check()) << name;
}

TEST(RecordXml, WritesTheSerializerShape) {
  const std::string xml = Serialize(SomeClan(0));
  // Searching backwards from position 0 can only match at the very start, so this is a starts-with
  // test. The declared utf-16 does not disturb the parse below, because load_string takes its
  // input as UTF-8 whatever the declaration says.
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"utf-16\"?>", 0), 0u) << xml;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(xml.c_str()));
  const auto root = doc.document_element();
  EXPECT_STREQ(root.name(), "Clan");
  EXPECT_STREQ(root.attribute("xmlns:xsi").value(), "http://www.w3.org/2001/XMLSchema-instance");
  EXPECT_STREQ(root.attribute("xmlns:xsd").value(), "http://www.w3.org/2001/XMLSchema");
  std::vector<std::string> names;
  for (const auto child : root.children()) names.emplace_back(child.name());
  // Compares the sequence as well as the names, so reordering the written fields fails here even
  // though the round trips would still pass.
  EXPECT_EQ(names, (std::vector<std::string>{"id", "name", "joinType", "level", "xp", "rank", "trophies", "minTrophies",
                                             "pattern", "background", "patternColor", "backgroundColor", "members"}));
  EXPECT_STREQ(root.child_value("joinType"), "TakingJoinRequests");
  EXPECT_EQ(std::distance(root.child("members").children("ClanMember").begin(),
                          root.child("members").children("ClanMember").end()),
            3);
  // The first member is SomeMember(1), whose odd number makes it offline. Booleans are written as
  // lower-case words.
  EXPECT_STREQ(root.child("members").child("ClanMember").child_value("online"), "false");

  pugi::xml_document user;
  ASSERT_TRUE(user.load_string(Serialize(UserData{.players = {SomePlayer(0)}}).c_str()));
  const auto player = user.document_element().child("players").child("Player");
  EXPECT_STREQ(player.child_value("id"), "WR2");
  EXPECT_STREQ(player.child_value("skinColor"), "Dark");
  // The builder added 1234500 ticks of 100 nanoseconds, which is 0.12345 seconds. The fraction is
  // written without its trailing zeros.
  EXPECT_STREQ(player.child_value("boost"), "2026-03-04T05:06:07.12345");
  // The shield was never set, so a default date is written as the first moment of year 1 and not
  // left out.
  EXPECT_STREQ(user.document_element().child_value("shield"), "0001-01-01T00:00:00");
  // Skips the XML declaration by adding the offset of "<Array" to the start of the text. The two
  // calls produce equal strings, so an offset found in one fits the other, and both temporaries
  // live until the comparison is done.
  EXPECT_STREQ(Serialize(std::vector<JoinRequest>{}).c_str() + Serialize(std::vector<JoinRequest>{}).find("<Array"),
               "<ArrayOfJoinRequest xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
               "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" />\n");
}

TEST(RecordXml, ReadsTheServersDocumentsInOrderWithDefaultsForMissingFields) {
  // As the server writes it: a declared UTF-16 over UTF-8 text, fields it added, fields left out.
  const auto requests = Deserialize<std::vector<JoinRequest>>(
      "<?xml version=\"1.0\" encoding=\"utf-16\"?>\r\n"
      "<ArrayOfJoinRequest xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\r\n"
      "  <JoinRequest><id>30</id><name>Zo\xC3\xAB</name><extra><deep>1</deep></extra>"
      "<time>2026-05-06T07:08:09Z</time></JoinRequest>\r\n"
      "  <Unrelated />\r\n"
      "  <JoinRequest><id>10</id><time>2026-05-06T07:08:09.5+02:00</time></JoinRequest>\r\n"
      "  <JoinRequest><id>20</id><level> 4 </level></JoinRequest>\r\n"
      "</ArrayOfJoinRequest>");
  // The root has four children, but the unrelated element is passed over and does not become an
  // empty record. The ids 30, 10, 20 then show that document order is kept.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].id, 30);
  EXPECT_EQ(requests[1].id, 10);
  EXPECT_EQ(requests[2].id, 20);
  EXPECT_EQ(requests[0].name, "Zo\xC3\xAB");
  EXPECT_EQ(requests[0].time, At(2026, 5, 6, 7, 8, 9));
  // A time with an offset is converted to UTC: 07:08:09.5 at +02:00 is 05:08:09.5, and the half
  // second is added as ticks.
  EXPECT_EQ(requests[1].time, At(2026, 5, 6, 5, 8, 9).AddTicks(DateTime::kTicksPerSecond / 2));
  EXPECT_EQ(requests[1].level, 1);  // missing: the record's default
  // The document has " 4 " here, so spaces around a number are accepted.
  EXPECT_EQ(requests[2].level, 4);

  const auto member = Deserialize<ClanMember>("<ClanMember><id>5</id></ClanMember>");
  EXPECT_EQ(member.name, "User");
  EXPECT_EQ(member.townHallLevel, 1);
  // An empty element is not a missing one: it sets the name to "", while leaving the element out
  // keeps the default "User".
  EXPECT_EQ(Deserialize<ClanMember>("<ClanMember><name /></ClanMember>").name, "");
}

TEST(RecordXml, RefusesValuesThatAreNotTheirFieldsType) {
  // Enumerations are accepted by name only, so even the number 0 is refused for joinType.
  // 2147483648 is one more than a 32-bit int can hold. In the last case the message names the
  // innermost field, id, and not the players list around it.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"<Clan><joinType>Everyone</joinType></Clan>", "field joinType"},
      {"<Clan><joinType>0</joinType></Clan>", "field joinType"},
      {"<ClansList><page>2147483648</page></ClansList>", "field page"},
      {"<ClansList><page>12abc</page></ClansList>", "field page"},
      {"<ClanMember><online>yes</online></ClanMember>", "field online"},
      {"<JoinRequest><time>2026-13-01T00:00:00</time></JoinRequest>", "field time"},
      {"<JoinRequest><time>2026-01-01 00:00:00</time></JoinRequest>", "field time"},
      {"<Player><speed>fast</speed></Player>", "field speed"},
      {"<UserData><players><Player><id>QB2</id></Player></players></UserData>", "field id"},
  };
  for (const auto& [xml, message] : cases) {
    const std::string text = xml;
    // Takes the root's name from between the first angle brackets: in "<Clan><joinType>" the first
    // '>' is at 5, so four characters from index 1 give "Clan". The name then picks the template
    // argument, which must be known at compile time. A new root type needs its own branch, or it
    // would be read as UserData.
    const auto root = text.substr(1, text.find('>') - 1);
    try {
      if (root == "Clan") Deserialize<Clan>(text);
      else if (root == "ClansList") Deserialize<ClansList>(text);
      else if (root == "ClanMember") Deserialize<ClanMember>(text);
      else if (root == "JoinRequest") Deserialize<JoinRequest>(text);
      else if (root == "Player") Deserialize<Player>(text);
      else Deserialize<UserData>(text);
      ADD_FAILURE() << "accepted " << xml;
    } catch (const XmlError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << xml << ": " << e.what();
    }
  }
  // A value's text is never echoed: the login answer carries a password.
  try {
    Deserialize<InitializationData>("<InitializationData><accountID>hunter2</accountID></InitializationData>");
    ADD_FAILURE();
  } catch (const XmlError& e) {
    EXPECT_EQ(std::string(e.what()).find("hunter2"), std::string::npos);
  }
  CharMessage unnamed;  // type 0 has no name
  EXPECT_THROW(Serialize(unnamed), XmlError);
}

// Clan is a level too, so the tree is depth + 1 elements deep: Nested(2) gives Clan, a, a. That is
// why the deepest accepted document below is built with kMaxDepth - 1.
std::string Nested(std::size_t depth) {
  std::string xml = "<Clan>";
  for (std::size_t i = 0; i < depth; ++i) xml += "<a>";
  for (std::size_t i = 0; i < depth; ++i) xml += "</a>";
  return xml + "</Clan>";
}

TEST(RecordXml, RefusesHostileDocumentsCleanly) {
  // The length is given because every second byte is zero and the string would otherwise end at
  // the first of them: 2 bytes of byte order mark and 7 characters of 2 bytes make 16.
  const std::string utf16le("\xFF\xFE<\0C\0l\0a\0n\0/\0>\0", 16);
  // Each input is paired with the rule that must refuse it, so failing for another reason also
  // fails the test. U+D800 appears both as raw bytes and as a character reference, because a
  // reference turns into text only after the input bytes have been checked. The 200000 levels must
  // be refused with an error, not exhaust the stack.
  const std::vector<std::pair<std::string, const char*>> cases = {
      {"<!DOCTYPE Clan [<!ENTITY e \"x\">]><Clan><name>&e;</name></Clan>", "entity references"},
      {"<!DOCTYPE Clan [<!ENTITY l0 \"ha\"><!ENTITY l1 \"&l0;&l0;\">]><Clan/>", "entity references"},
      {"<!DOCTYPE Clan SYSTEM \"file:///etc/passwd\"><Clan/>", "document types"},
      {"<?xml version=\"1.0\"?><!DOCTYPE Clan><Clan/>", "document types"},
      {"<Clan><name>&undeclared;</name></Clan>", "entity references"},
      {"<Clan><name>&#xZZ;</name></Clan>", "entity references"},
      {utf16le, "not UTF-8"},
      {std::string("<Clan><name>a\0b</name></Clan>", 28), "not UTF-8"},
      {"<Clan><name>\xC3(</name></Clan>", "not UTF-8"},
      {"<Clan><name>\xED\xA0\x80</name></Clan>", "not UTF-8"},
      {"<Clan><name>&#xD800;</name></Clan>", "not UTF-8"},
      {Nested(XmlLimits::kMaxDepth + 1), "nest deeper"},
      {Nested(200000), "nest deeper"},
      {"<Clan a=\"" + std::string(XmlLimits::kMaxValueBytes + 1, 'x') + "\"/>", "attribute is over"},
      {"<Clan><name>" + std::string(XmlLimits::kMaxValueBytes + 1, 'x') + "</name></Clan>", "text value is over"},
      {"<Clan>" + std::string(XmlLimits::kMaxBytes, ' ') + "</Clan>", "over the limit"},
      {"<Clan><name>open</Clan>", "malformed XML"},
      {"", "malformed XML"},
      {"<ClansList/>", "is a ClansList, not a Clan"},
  };
  for (const auto& [xml, message] : cases) {
    try {
      Deserialize<Clan>(xml);
      ADD_FAILURE() << "accepted " << xml.substr(0, 80);
    } catch (const XmlError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << xml.substr(0, 80) << ": " << e.what();
    }
  }
  // At the bounds: the deepest record nesting and the largest value are read.
  EXPECT_NO_THROW(Deserialize<Clan>(Nested(XmlLimits::kMaxDepth - 1)));
  EXPECT_EQ(Deserialize<Clan>("<Clan><name>" + std::string(XmlLimits::kMaxValueBytes, 'x') + "</name></Clan>").name.size(),
            XmlLimits::kMaxValueBytes);
  // Only the entities built into XML and numeric references are decoded: 65 and hexadecimal 42 are
  // the codes of A and B.
  EXPECT_EQ(Deserialize<Clan>("<Clan><name>&lt;&amp;&#65;&#x42;</name></Clan>").name, "<&AB");
}

TEST(ClanLook, ServerIndexesAndColoursFallBackToDefaults) {
  // Valid indexes run from 0 to count - 1, so of 8 pictures 7 is kept and 8 becomes 0. With a
  // count of 0 the answer is still 0, which is then not a usable index.
  const std::vector<std::tuple<std::int32_t, std::int32_t, std::int32_t>> indexes = {
      {0, 8, 0}, {7, 8, 7}, {8, 8, 0}, {-1, 8, 0}, {std::numeric_limits<std::int32_t>::max(), 8, 0}, {3, 0, 0}};
  for (const auto& [index, count, expected] : indexes)
    EXPECT_EQ(ClanPictureIndex(index, count), expected) << index << " of " << count;
  // Differs from every colour the valid strings below produce, so a fallback cannot be mistaken
  // for a parsed value.
  const Rgb fallback{1, 2, 3};
  // Exactly six hex digits in either case are accepted, two per channel: FF is 255, 80 is 128 and
  // 00 is 0. The entries starting with a sign or a space are also six characters long, and a
  // general number parser would accept them, so every character has to be checked.
  const std::vector<std::pair<const char*, Rgb>> colours = {
      {"FF8000", {255, 128, 0}},
      {"ff8000", {255, 128, 0}},
      {"000000", {0, 0, 0}},
      {"0", fallback},
      {"", fallback},
      {"FF800", fallback},
      {"FF80000", fallback},
      {"GG0000", fallback},
      {"+F8000", fallback},
      {" F8000", fallback},
      {"-10000", fallback},
  };
  for (const auto& [text, expected] : colours) EXPECT_EQ(ClanColor(text, fallback), expected) << text;
  // "0" is too short to be a colour, so each use gets its own default: black for the pattern,
  // white for the background.
  EXPECT_EQ(ClanColor("0", kDefaultPatternColor), (Rgb{0, 0, 0}));
  EXPECT_EQ(ClanColor("0", kDefaultBackgroundColor), (Rgb{255, 255, 255}));
}

}  // namespace
}  // namespace kx::realtime::Data
