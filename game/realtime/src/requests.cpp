/*
 * Builds outgoing request packets and decodes the answers to them. A builder starts the packet
 * with its RequestsID and then appends the fields; the readers take fields from the packet's
 * current position, so the leading ID must already have been read, as
 * ServerManager::ReceivedPacket does. Packets carry no field names here, so the order of Write and
 * Read calls is the format itself and can only change together with the other end. Structured data
 * travels as one serialized string.
 */
#include "game/realtime/requests.h"

#include "game/realtime/record_xml.h"

namespace kx::realtime::Requests {
namespace {

Packet Start(RequestsID id) { return Packet(static_cast<std::int32_t>(id)); }

// Shared by CreateClan and EditClan, which differ only in the ID, so a field added here changes
// both requests.
Packet ClanFormPacket(RequestsID id, const ClanForm& form) {
  Packet p = Start(id);
  p.Write(form.name);
  p.Write(form.minTrophies);
  p.Write(form.pattern);
  p.Write(form.background);
  p.Write(form.patternColor);
  p.Write(form.backgroundColor);
  p.Write(static_cast<std::int32_t>(form.joinType));
  return p;
}

}  // namespace

Packet Auth(const std::string& deviceID, const std::string& password, const std::string& username) {
  Packet p = Start(RequestsID::AUTH);
  p.Write(deviceID);
  p.Write(password);
  p.Write(username);
  return p;
}

Packet Sync(const std::string& deviceID) {
  Packet p = Start(RequestsID::SYNC);
  p.Write(deviceID);
  return p;
}

Packet OpenClan(std::int64_t clanID) {
  Packet p = Start(RequestsID::OPENCLAN);
  // The explicit type selects the 64-bit Write; a bare 0 is an int and would take fewer bytes,
  // shifting clanID for the reader.
  p.Write(std::int64_t{0});
  p.Write(clanID);
  return p;
}

Packet GetClans() {
  Packet p = Start(RequestsID::GETCLANS);
  p.Write(std::int32_t{0});
  return p;
}

Packet JoinClan(std::int64_t clanID) {
  Packet p = Start(RequestsID::JOINCLAN);
  p.Write(clanID);
  return p;
}

Packet LeaveClan() { return Start(RequestsID::LEAVECLAN); }
Packet CreateClan(const ClanForm& form) { return ClanFormPacket(RequestsID::CREATECLAN, form); }
Packet EditClan(const ClanForm& form) { return ClanFormPacket(RequestsID::EDITCLAN, form); }
Packet JoinRequests() { return Start(RequestsID::JOINREQUESTS); }

Packet JoinResponse(std::int64_t requestID, bool accept) {
  Packet p = Start(RequestsID::JOINRESPONSE);
  p.Write(requestID);
  p.Write(accept);
  return p;
}

Packet GetChats(Data::ChatType type, std::int64_t newestID) {
  Packet p = Start(RequestsID::GETCHATS);
  p.Write(static_cast<std::int32_t>(type));
  p.Write(newestID);
  return p;
}

Packet SendChat(const std::string& text, Data::ChatType type, std::int64_t clanID) {
  Packet p = Start(RequestsID::SENDCHAT);
  p.Write(text);
  p.Write(static_cast<std::int32_t>(type));
  // The clan ID field is written for every chat type, as 0 outside clan chat, so the layout
  // doesn't depend on the type.
  p.Write(type == Data::ChatType::clan ? clanID : std::int64_t{0});
  return p;
}

Packet KickMember(std::int64_t memberID) {
  Packet p = Start(RequestsID::KICKMEMBER);
  p.Write(memberID);
  return p;
}

Packet BackendMigrate(const MigrationForm& form) {
  const std::string roster = Data::Serialize(form.roster);
  Packet p = Start(RequestsID::BACKENDMIGRATE);
  p.Write(form.deviceID);
  // List order is the order on the wire. The braced list also needs one element type, so a field
  // of another width can't simply be added to it.
  for (const std::int32_t v : {form.currentLevel, form.experiencePoints, form.currentCredits, form.currentDiamonds,
                               form.currentTrophies, form.currentLaurels})
    p.Write(v);
  p.Write(form.userDisplayName);
  p.Write(form.email);
  p.Write(form.passwordMd5);
  p.Write(roster);
  return p;
}

Packet SavePlayerDataFile(const std::string& json) {
  Packet p = Start(RequestsID::SAVEPLAYERDATAFILE);
  p.Write(json);
  return p;
}

Data::InitializationData ReadAuthAnswer(Packet& answer) {
  return Data::Deserialize<Data::InitializationData>(answer.ReadString());
}
Data::UserData ReadSyncAnswer(Packet& answer) { return Data::Deserialize<Data::UserData>(answer.ReadString()); }

std::optional<Data::Clan> ReadOpenClanAnswer(Packet& answer) {
  // The string is read only after a true flag; a false flag means no clan and ends the read.
  if (!answer.ReadBool()) return std::nullopt;
  return Data::Deserialize<Data::Clan>(answer.ReadString());
}

Data::ClansList ReadClansAnswer(Packet& answer) { return Data::Deserialize<Data::ClansList>(answer.ReadString()); }

std::vector<Data::JoinRequest> ReadJoinRequestsAnswer(Packet& answer) {
  return Data::Deserialize<std::vector<Data::JoinRequest>>(answer.ReadString());
}

std::vector<Data::CharMessage> ReadChatsAnswer(Packet& answer) {
  auto messages = Data::Deserialize<std::vector<Data::CharMessage>>(answer.ReadString());
  // An integer follows the messages; it is read to move past it and its value is dropped.
  answer.ReadInt();
  return messages;
}

std::int32_t ReadResult(Packet& answer) { return answer.ReadInt(); }

KickAnswer ReadKickAnswer(Packet& answer) {
  KickAnswer kick;
  kick.memberID = answer.ReadLong();
  kick.result = answer.ReadInt();
  // The message is read only for result -1. For other results it keeps its default, and reading it
  // would consume data this answer isn't expected to hold.
  if (kick.result == -1) kick.message = answer.ReadString();
  return kick;
}

CodeSentAnswer ReadCodeSentAnswer(Packet& answer) {
  CodeSentAnswer sent;
  // Separate statements fix the read order: result first, then the expiry.
  sent.result = answer.ReadInt();
  sent.expirySeconds = answer.ReadInt();
  return sent;
}

CodeConfirmedAnswer ReadCodeConfirmedAnswer(Packet& answer) {
  CodeConfirmedAnswer confirmed;
  confirmed.result = answer.ReadInt();
  confirmed.password = answer.ReadString();
  return confirmed;
}

}  // namespace kx::realtime::Requests
