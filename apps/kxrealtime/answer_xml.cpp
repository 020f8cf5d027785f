/*
 * Turns account, clan, join request and chat views into XML text, and tests whether a string is a
 * roster list. An answer starts as a Doc, is filled in element order through Put, and ends with a
 * call to Text. Doc owns the tree, so a node taken from root() is usable only while its Doc lives.
 * A single clan and a page of clans share PutClan, which keeps the two answers alike. No state is
 * kept between calls.
 */
#include "apps/kxrealtime/answer_xml.h"

#include <pugixml.hpp>

#include <cstdio>
#include <ctime>
#include <sstream>

#include "game/core/enums.h"

namespace kx::rtserver {
namespace {

class Doc {
 public:
  explicit Doc(const char* rootName) {
    auto decl = doc_.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-16";
    root_ = doc_.append_child(rootName);
    root_.append_attribute("xmlns:xsi") = "http://www.w3.org/2001/XMLSchema-instance";
    root_.append_attribute("xmlns:xsd") = "http://www.w3.org/2001/XMLSchema";
  }
  pugi::xml_node root() { return root_; }
  std::string Text() const {
    std::ostringstream out;
    // format_no_declaration stops pugixml from adding its own default declaration; the node
    // appended in the constructor is still written. The text comes out as UTF-8, pugixml's default
    // here.
    doc_.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    return out.str();
  }

 private:
  pugi::xml_document doc_;
  pugi::xml_node root_;
};

void Put(pugi::xml_node parent, const char* name, const std::string& text) {
  parent.append_child(name).text().set(text.c_str());
}
// Callers widen smaller integers with std::int64_t{...}: a plain int converts equally well to
// int64 and bool, so the call would be ambiguous.
void Put(pugi::xml_node parent, const char* name, std::int64_t v) { Put(parent, name, std::to_string(v)); }
// The result must be wrapped in std::string. A bare literal is a pointer, which converts to bool
// before it converts to std::string, so the call would pick this overload again and recurse.
void Put(pugi::xml_node parent, const char* name, bool v) { Put(parent, name, std::string(v ? "true" : "false")); }

std::string JoinTypeName(std::int32_t v) {
  // Zero and unlisted values fall through to the open type. CheckForm lets in -1, 0 and 1.
  return v == -1 ? "NotAcceptingNewMembers" : v == 1 ? "TakingJoinRequests" : "AnyoneCanJoin";
}

void PutClan(pugi::xml_node c, const ClanView& clan) {
  Put(c, "id", clan.id);
  Put(c, "name", clan.name);
  Put(c, "joinType", JoinTypeName(clan.joinType));
  Put(c, "level", std::int64_t{1});
  Put(c, "xp", std::int64_t{0});
  Put(c, "rank", std::int64_t{clan.rank});
  Put(c, "trophies", std::int64_t{clan.trophies});
  Put(c, "minTrophies", std::int64_t{clan.minTrophies});
  Put(c, "pattern", std::int64_t{clan.pattern});
  Put(c, "background", std::int64_t{clan.background});
  Put(c, "patternColor", clan.patternColor);
  Put(c, "backgroundColor", clan.backgroundColor);
  // Added even when the view has no members, as in the clan list, where Clans leaves them empty.
  auto members = c.append_child("members");
  for (const MemberView& m : clan.members) {
    auto e = members.append_child("ClanMember");
    Put(e, "id", m.id);
    Put(e, "name", m.name);
    Put(e, "level", std::int64_t{m.level});
    Put(e, "xp", std::int64_t{m.xp});
    Put(e, "rank", std::int64_t{m.rank});
    Put(e, "trophies", std::int64_t{m.trophies});
    // Carries the member's one-based place in the clan's order, as set by OpenClan, not a level.
    Put(e, "townHallLevel", std::int64_t{m.order});
    Put(e, "online", m.online);
    Put(e, "clanID", m.clanID);
    Put(e, "clanRank", std::int64_t{m.rank});
    Put(e, "warID", std::int64_t{-1});
    Put(e, "warPos", std::int64_t{0});
  }
}

// The roster's players as the sync answer's players; a player whose position or skin colour is
// not a known name is left out rather than sent for the game to refuse.
void PutPlayers(pugi::xml_node players, const std::string& roster) {
  pugi::xml_document doc;
  // An empty or unparsable roster leaves the caller's players element in place without children.
  if (roster.empty() || !doc.load_buffer(roster.data(), roster.size(), pugi::parse_default, pugi::encoding_utf8))
    return;
  std::int64_t n = 0;
  for (auto p : doc.child("ArrayOfPlayerData").children("PlayerData")) {
    const std::string position = p.child_value("p");
    const std::string skin = p.child_value("c");
    // Checked before the element is created, so a skipped entry leaves neither a half-filled
    // Player nor a gap in databaseID: of three entries with a bad second one, the others get 1 and
    // 2.
    if (!EnumFromName<Position>(position) || !EnumFromName<SkinColor>(skin)) continue;
    auto e = players.append_child("Player");
    Put(e, "id", position);
    Put(e, "level", std::int64_t{p.child("lvl").text().as_int()});
    Put(e, "name", std::string(p.child_value("n")));
    Put(e, "databaseID", ++n);
    Put(e, "boost", XmlDateTime(0));
    Put(e, "speed", std::string("0"));
    Put(e, "trainingTime", XmlDateTime(0));
    // Any text in "tts" counts as training; its content is not read as a time.
    Put(e, "isTraining", !std::string(p.child_value("tts")).empty());
    Put(e, "trainTime", std::int64_t{0});
    Put(e, "skinColor", skin);
  }
}

}  // namespace

std::string XmlDateTime(std::int64_t ms) {
  // Zero and negative times share the minimum date, which is written without the "Z" that real
  // times get.
  if (ms <= 0) return "0001-01-01T00:00:00";
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
  std::tm t{};
  gmtime_r(&seconds, &t);
  char text[96];
  // tm counts years from 1900 and months from 0, hence the two additions.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec);
  std::string out = text;
  // The seconds are already copied to out, so the buffer can be reused. The three-digit padding
  // matters: 1050 ms gives 1970-01-01T00:00:01.050Z, where an unpadded 50 would read as half a
  // second.
  if (ms % 1000 != 0) std::snprintf(text, sizeof text, ".%03d", static_cast<int>(ms % 1000)), out += text;
  return out + "Z";
}

std::string InitializationXml(std::int64_t accountID, const std::string& password) {
  Doc d("InitializationData");
  Put(d.root(), "accountID", accountID);
  Put(d.root(), "password", password);
  return d.Text();
}

std::string UserDataXml(const Account& a, std::int64_t nowMs) {
  Doc d("UserData");
  auto r = d.root();
  Put(r, "id", a.id);
  Put(r, "name", a.name);
  Put(r, "diamonds", std::int64_t{a.diamonds});
  Put(r, "trophies", std::int64_t{a.trophies});
  Put(r, "nowTime", XmlDateTime(nowMs));
  Put(r, "shield", XmlDateTime(0));
  Put(r, "xp", std::int64_t{a.xp});
  Put(r, "level", std::int64_t{a.level});
  // When the account last left a clan by choice. RemoveFromClan stores 0 after a kick, which shows
  // here as the minimum date.
  Put(r, "clanTimer", XmlDateTime(a.clanLeftMs));
  Put(r, "clanID", a.clanID);
  Put(r, "clanRank", std::int64_t{a.clanRank});
  Put(r, "email", a.email);
  PutPlayers(r.append_child("players"), a.roster);
  return d.Text();
}

std::string ClanXml(const ClanView& clan) {
  Doc d("Clan");
  PutClan(d.root(), clan);
  return d.Text();
}

std::string ClansListXml(const ClanPage& page) {
  Doc d("ClansList");
  Put(d.root(), "page", std::int64_t{page.page});
  Put(d.root(), "pagesCount", std::int64_t{page.pagesCount});
  auto clans = d.root().append_child("clans");
  for (const ClanView& c : page.clans) PutClan(clans.append_child("Clan"), c);
  return d.Text();
}

std::string JoinRequestsXml(const std::vector<JoinRequestView>& requests) {
  Doc d("ArrayOfJoinRequest");
  for (const JoinRequestView& j : requests) {
    auto e = d.root().append_child("JoinRequest");
    Put(e, "id", j.id);
    Put(e, "accountID", j.accountID);
    Put(e, "name", j.name);
    Put(e, "level", std::int64_t{j.level});
    Put(e, "trophies", std::int64_t{j.trophies});
    Put(e, "time", XmlDateTime(j.timeMs));
  }
  return d.Text();
}

std::string ChatsXml(const std::vector<ChatRow>& messages) {
  Doc d("ArrayOfCharMessage");
  for (const ChatRow& m : messages) {
    auto e = d.root().append_child("CharMessage");
    Put(e, "id", m.id);
    Put(e, "accountID", m.accountID);
    Put(e, "name", m.name);
    Put(e, "type", std::string(m.type == 2 ? "clan" : "global"));
    // A clan message gets 0 here; any other repeats its own id.
    Put(e, "globalID", m.type == 2 ? std::int64_t{0} : m.id);
    Put(e, "clanID", m.clanID);
    Put(e, "message", m.message);
    Put(e, "color", std::string());
    // Dropping the remainder keeps XmlDateTime from writing a fraction: 1999 becomes 1000.
    Put(e, "time", XmlDateTime(m.timeMs - m.timeMs % 1000));  // whole seconds
  }
  return d.Text();
}

bool IsRosterXml(const std::string& xml) {
  pugi::xml_document doc;
  // Only the root is judged, so an empty list passes; PutPlayers filters the entries later.
  return doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8) && doc.document_element() &&
         std::string(doc.document_element().name()) == "ArrayOfPlayerData";
}

}  // namespace kx::rtserver
