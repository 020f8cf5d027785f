// The server's records as XML, read back by the game's own record reader.
#include <gtest/gtest.h>

#include "apps/kxrealtime/answer_xml.h"
#include "game/realtime/record_xml.h"

namespace kx::rtserver {
namespace {

namespace Data = realtime::Data;

// The name holds `<`, `&` and `>` on purpose: it comes back intact only if the writer escapes it.
// The tests compare against these literals, so a value changed here must be changed there too.
ClanView SampleClan() {
  ClanView c;
  c.id = 12;
  c.name = "Red <&> Hawks";
  c.joinType = -1;
  c.rank = 3;
  c.trophies = 4100;
  c.minTrophies = 500;
  c.pattern = 4;
  c.background = 2;
  c.patternColor = "0";
  c.backgroundColor = "A0B1C2";
  c.members = {{5, "Lea", 9, 100, kLeader, 3000, 1, true, 12}, {6, "Mo", 2, 5, kMember, 1100, 2, false, 12}};
  return c;
}

// Each block writes a record with the server's function and parses it with the game's
// `Deserialize`, so an element renamed on one side only shows up as a wrong field or size.
TEST(AnswerXml, TheGameReadsEveryRecordTheServerWrites) {
  EXPECT_EQ(Data::Deserialize<Data::InitializationData>(InitializationXml(77, "abc123")),
            (Data::InitializationData{77, "abc123"}));

  const auto clan = Data::Deserialize<Data::Clan>(ClanXml(SampleClan()));
  EXPECT_EQ(clan.id, 12);
  EXPECT_EQ(clan.name, "Red <&> Hawks");
  // The server holds the join type as a plain number; -1 must arrive as this enum value.
  EXPECT_EQ(clan.joinType, Data::ClanJoinType::NotAcceptingNewMembers);
  EXPECT_EQ(clan.rank, 3);
  EXPECT_EQ(clan.trophies, 4100);
  EXPECT_EQ(clan.minTrophies, 500);
  EXPECT_EQ(clan.pattern, 4);
  EXPECT_EQ(clan.patternColor, "0");
  EXPECT_EQ(clan.backgroundColor, "A0B1C2");
  ASSERT_EQ(clan.members.size(), 2u);
  EXPECT_EQ(clan.members[0].name, "Lea");
  EXPECT_EQ(clan.members[0].rank, 1);
  EXPECT_TRUE(clan.members[0].online);
  EXPECT_EQ(clan.members[1].townHallLevel, 2);
  EXPECT_EQ(clan.members[1].warID, -1);

  // The same clan is listed twice, and both entries must survive: the list is not reduced by id.
  ClanPage page;
  page.page = 2;
  page.pagesCount = 3;
  page.clans = {SampleClan(), SampleClan()};
  const auto list = Data::Deserialize<Data::ClansList>(ClansListXml(page));
  EXPECT_EQ(list.page, 2);
  EXPECT_EQ(list.pagesCount, 3);
  EXPECT_EQ(list.clans.size(), 2u);

  const auto requests = Data::Deserialize<std::vector<Data::JoinRequest>>(
      JoinRequestsXml({{1, 10, "First", 3, 40, 1'700'000'000'123}, {2, 11, "Second", 1, 0, 0}}));
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].name, "First");
  // Join request times keep their milliseconds. A tick is 100 ns, so the trailing 123 ms become
  // 123 * 10'000 ticks on top of 22:13:20.
  EXPECT_EQ(requests[0].time, DateTime::FromParts(2023, 11, 14, 22, 13, 20)->AddTicks(123 * 10'000));
  EXPECT_EQ(requests[1].time, DateTime()) << "no time is the minimum date";

  const auto chats = Data::Deserialize<std::vector<Data::CharMessage>>(
      ChatsXml({{8, 3, 0, 1, "Ann", "hi", 1'700'000'000'456}, {9, 4, 12, 2, "Ben", "yo", 0}}));
  ASSERT_EQ(chats.size(), 2u);
  EXPECT_EQ(chats[0].type, Data::ChatType::global);
  EXPECT_EQ(chats[1].type, Data::ChatType::clan);
  EXPECT_EQ(chats[1].clanID, 12);
  EXPECT_EQ(chats[0].message, "hi");
  // The 456 ms of the input are dropped here, unlike in a join request's time.
  EXPECT_EQ(chats[0].time, "2023-11-14T22:13:20Z") << "a chat time is whole seconds in UTC";
}

TEST(AnswerXml, SyncCarriesTheRosterPlayersWithKnownNamesOnly) {
  Account a;
  a.id = 4;
  a.name = "Pat";
  a.level = 6;
  a.clanID = 12;
  a.clanRank = kCoLeader;
  a.clanLeftMs = 1'700'000'000'000;
  // The account stores its roster as XML text, which lets the test splice in a position that
  // `Position` cannot express. The splice needs the closing tag below to match the serializer's
  // root element; otherwise `find` returns `npos` and `insert` throws.
  a.roster = Data::Serialize(std::vector<PlayerData>{{Position::WR1, 2, "Fast Hands", SkinColor::Light, ""},
                                                     {Position::LT, 5, "Big Wall", SkinColor::Dark, "soon"}});
  // A player the game could not read is left out, not sent.
  a.roster.insert(a.roster.find("</ArrayOfPlayerData>"),
                  "<PlayerData><p>NOPE</p><lvl>1</lvl><n>x</n><c>Light</c><tts/></PlayerData>");
  // The second argument is the current time, set equal to `clanLeftMs` so that the two dates can
  // be compared below.
  const auto user = Data::Deserialize<Data::UserData>(UserDataXml(a, 1'700'000'000'000));
  EXPECT_EQ(user.id, 4);
  EXPECT_EQ(user.level, 6);
  EXPECT_EQ(user.clanID, 12);
  EXPECT_EQ(user.clanRank, 2);
  EXPECT_GT(user.clanTimer.ticks(), 0);
  EXPECT_EQ(user.nowTime, user.clanTimer);
  // Three players are stored and two arrive; the unreadable one does not cost the others their
  // place.
  ASSERT_EQ(user.players.size(), 2u);
  EXPECT_EQ(user.players[0].id, Position::WR1);
  EXPECT_EQ(user.players[0].level, 2);
  EXPECT_FALSE(user.players[0].isTraining);
  EXPECT_EQ(user.players[1].skinColor, SkinColor::Dark);
  EXPECT_TRUE(user.players[1].isTraining);
  // The roster still contains the `NOPE` player, so this check accepts a list with an unreadable
  // entry, while another root element or plain text is refused.
  EXPECT_TRUE(IsRosterXml(a.roster));
  EXPECT_FALSE(IsRosterXml("<UserData/>"));
  EXPECT_FALSE(IsRosterXml("not xml"));
}

}  // namespace
}  // namespace kx::rtserver
