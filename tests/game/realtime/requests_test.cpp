/*
 * Pins the body of each client request listed here and the way answers are turned into records.
 * Expected bodies come from the small writer below and not from Packet, so an encoding mistake in
 * Packet cannot cancel itself out. Answers are built with the same writer but without the leading
 * id, because the readers start at the first field after it. The last test covers the password
 * digest on its own.
 */
#include "game/realtime/requests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/realtime/password_digest.h"
#include "game/realtime/record_xml.h"

namespace kx::realtime {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An independent little-endian writer for the expected bodies.
struct Expect {
  Bytes bytes;
  // Writes sizeof(T) bytes, lowest first: 1200 is 0x4B0 and becomes B0 04 00 00. The callers
  // convert to unsigned first, so -3 goes out as FD FF FF FF.
  template <class T>
  Expect& Fixed(T v) {
    for (std::size_t i = 0; i < sizeof v; ++i)
      bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
    return *this;
  }
  Expect& I32(std::int32_t v) { return Fixed(static_cast<std::uint32_t>(v)); }
  Expect& I64(std::int64_t v) { return Fixed(static_cast<std::uint64_t>(v)); }
  // push_back returns nothing, so the comma operator is what lets the expression yield *this for
  // chaining.
  Expect& Bool(bool v) { return bytes.push_back(v ? 1 : 0), *this; }
  // Counts and copies raw bytes, while Packet writes one '?' for an accented letter. The two agree
  // only on ASCII, so expected text has to stay within it.
  Expect& Str(const std::string& s) {
    I32(static_cast<std::int32_t>(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
};

TEST(Requests, EveryBodyIsItsIdThenItsFieldsInOrder) {
  const ClanForm form{"Bears", 1200, 3, 7, "FF8000", "0", Data::ClanJoinType::TakingJoinRequests};
  const std::vector<PlayerData> roster = {{Position::QB, 3, "Q", SkinColor::Dark, ""}};
  // The numbers all differ, so two fields written in the wrong order change the body.
  const MigrationForm migration{
      "dev-9", 4, 500, 9000, 12, 300, 2, "Coach", "c@example.com", "0123456789abcdef0123456789abcdef", roster};
  // Editing and creating send the same fields and differ only in the id, 7 or 8.
  const auto clanBody = [&](std::int32_t id) {
    return Expect{}.I32(id).Str("Bears").I32(1200).I32(3).I32(7).Str("FF8000").Str("0").I32(1).bytes;
  };
  // Some bodies hold more than the arguments: OpenClan sends a zero before the clan id, and
  // GetClans sends a zero of its own. A global chat message drops the clan passed in, so 77
  // becomes 0. The roster is expected as whatever Serialize returns, so this checks its place in
  // the body and not its XML.
  const std::vector<std::tuple<const char*, Packet, Bytes>> cases = {
      {"AUTH, nothing stored", Requests::Auth("dev-9", "", ""), Expect{}.I32(1).Str("dev-9").Str("").Str("").bytes},
      {"AUTH", Requests::Auth("dev-9", "pw", "me"), Expect{}.I32(1).Str("dev-9").Str("pw").Str("me").bytes},
      {"SYNC", Requests::Sync("dev-9"), Expect{}.I32(2).Str("dev-9").bytes},
      {"OPENCLAN own", Requests::OpenClan(0), Expect{}.I32(3).I64(0).I64(0).bytes},
      {"OPENCLAN", Requests::OpenClan(1LL << 40), Expect{}.I32(3).I64(0).I64(1LL << 40).bytes},
      {"GETCLANS", Requests::GetClans(), Expect{}.I32(4).I32(0).bytes},
      {"JOINCLAN", Requests::JoinClan(77), Expect{}.I32(5).I64(77).bytes},
      {"LEAVECLAN", Requests::LeaveClan(), Expect{}.I32(6).bytes},
      {"EDITCLAN", Requests::EditClan(form), clanBody(7)},
      {"CREATECLAN", Requests::CreateClan(form), clanBody(8)},
      {"JOINREQUESTS", Requests::JoinRequests(), Expect{}.I32(9).bytes},
      {"JOINRESPONSE", Requests::JoinResponse(31, true), Expect{}.I32(10).I64(31).Bool(true).bytes},
      {"GETCHATS", Requests::GetChats(Data::ChatType::clan, 120), Expect{}.I32(11).I32(2).I64(120).bytes},
      {"SENDCHAT clan", Requests::SendChat("hi", Data::ChatType::clan, 77), Expect{}.I32(12).Str("hi").I32(2).I64(77).bytes},
      {"SENDCHAT global sends no clan", Requests::SendChat("hi", Data::ChatType::global, 77),
       Expect{}.I32(12).Str("hi").I32(1).I64(0).bytes},
      {"KICKMEMBER", Requests::KickMember(-3), Expect{}.I32(18).I64(-3).bytes},
      {"BACKENDMIGRATE", Requests::BackendMigrate(migration),
       Expect{}
           .I32(19)
           .Str("dev-9")
           .I32(4)
           .I32(500)
           .I32(9000)
           .I32(12)
           .I32(300)
           .I32(2)
           .Str("Coach")
           .Str("c@example.com")
           .Str("0123456789abcdef0123456789abcdef")
           .Str(Data::Serialize(roster))
           .bytes},
      {"SAVEPLAYERDATAFILE", Requests::SavePlayerDataFile("{\"ts\":1}"), Expect{}.I32(23).Str("{\"ts\":1}").bytes},
  };
  for (const auto& [name, packet, expected] : cases) EXPECT_EQ(packet.ToArray(), expected) << name;
}

// The bodies passed in are mostly temporaries that are gone before the packet is read, so this
// depends on Packet copying the span.
Packet Answer(const Bytes& body) { return Packet(std::span<const std::uint8_t>(body)); }

TEST(Requests, AnswersReadTheirRecords) {
  Data::Clan clan;
  clan.id = 77;
  clan.members.resize(2);
  auto found = Answer(Expect{}.Bool(true).Str(Data::Serialize(clan)).bytes);
  EXPECT_EQ(Requests::ReadOpenClanAnswer(found), clan);
  // After a false flag no record follows, so the reader must stop there and not try to read a
  // string.
  auto missing = Answer(Expect{}.Bool(false).bytes);
  EXPECT_EQ(Requests::ReadOpenClanAnswer(missing), std::nullopt);

  // The type is set because a message with the default type has no name to write, and Serialize
  // would throw.
  const std::vector<Data::CharMessage> messages = {{.id = 4, .type = Data::ChatType::global, .message = "a"},
                                                   {.id = 5, .type = Data::ChatType::global, .message = "b"}};
  auto chats = Answer(Expect{}.Str(Data::Serialize(messages)).I32(9).bytes);
  EXPECT_EQ(Requests::ReadChatsAnswer(chats), messages);
  // The 9 after the list is not part of the result, but it must still be consumed.
  EXPECT_EQ(chats.UnreadLength(), 0);

  auto login = Answer(Expect{}.Str(Data::Serialize(Data::InitializationData{12, "issued"})).bytes);
  EXPECT_EQ(Requests::ReadAuthAnswer(login), (Data::InitializationData{12, "issued"}));

  // A result of -1 is followed by the reason as text. A result of 1 ends the body, so the message
  // stays empty and nothing more may be read.
  auto refused = Answer(Expect{}.I64(8).I32(-1).Str("not allowed").bytes);
  const auto kick = Requests::ReadKickAnswer(refused);
  EXPECT_EQ(kick.memberID, 8);
  EXPECT_EQ(kick.message, "not allowed");
  auto kicked = Answer(Expect{}.I64(8).I32(1).bytes);
  EXPECT_EQ(Requests::ReadKickAnswer(kicked).message, "");
  EXPECT_EQ(kicked.UnreadLength(), 0);
}

TEST(Requests, ShortOrMalformedAnswersThrow) {
  auto shortChats = Answer(Expect{}.Str(Data::Serialize(std::vector<Data::CharMessage>{})).bytes);
  EXPECT_THROW(Requests::ReadChatsAnswer(shortChats), PacketError);  // the trailing int32 is missing
  // The -1 announces a reason that is not there.
  auto shortKick = Answer(Expect{}.I64(8).I32(-1).bytes);
  EXPECT_THROW(Requests::ReadKickAnswer(shortKick), PacketError);
  // The string itself reads correctly and the fault is in its content, so the error comes from the
  // XML layer and not from Packet. Callers have to expect both types.
  auto notXml = Answer(Expect{}.Str("<UserData>").bytes);
  EXPECT_THROW(Requests::ReadSyncAnswer(notXml), Data::XmlError);
  // A well-formed record of the wrong type: the root is Clan where a ClansList is expected, and it
  // must not be read as an empty list.
  auto wrongRecord = Answer(Expect{}.Str(Data::Serialize(Data::Clan{})).bytes);
  EXPECT_THROW(Requests::ReadClansAnswer(wrongRecord), Data::XmlError);
  auto empty = Answer({});
  EXPECT_THROW(Requests::ReadResult(empty), PacketError);
}

}  // namespace
}  // namespace kx::realtime

namespace kx::realtime::Data {
namespace {

// The last input is one accented letter stored as two bytes in UTF-8. Hashing it in a one-byte
// encoding, or after Packet's replacement with '?', would give a different digest. The empty input
// still gives a full 32 digits.
TEST(PasswordDigest, IsTheLowerCaseHexOfTheUtf8Bytes) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"\xC3\xA9", "66ddcd97cfdeabb2f6fb8a999b4bc76f"},
  };
  for (const auto& [text, hex] : cases) EXPECT_EQ(EncrypteToMD5(text), hex) << text;
}

}  // namespace
}  // namespace kx::realtime::Data
