#pragma once
// The records the server answers with, as the XML documents the client reads: a declaration,
// a root named after the record (or "ArrayOf" + the item type) with the XML-schema namespaces,
// one element per field in the record's order, date-times in the XML-schema form (UTC).
#include <cstdint>
#include <string>
#include <vector>

#include "apps/kxrealtime/realtime_state.h"

namespace kx::rtserver {

/// `ms` (Unix milliseconds) as an XML-schema date-time in UTC ("Z"; a fraction only when it has
/// one); 0 is the minimum date.
std::string XmlDateTime(std::int64_t ms);

/// The login answer.
std::string InitializationXml(std::int64_t accountID, const std::string& password);
/// The sync answer: the account as the player's game sees it, its roster included.
std::string UserDataXml(const Account& account, std::int64_t nowMs);
std::string ClanXml(const ClanView& clan);
std::string ClansListXml(const ClanPage& page);
std::string JoinRequestsXml(const std::vector<JoinRequestView>& requests);
std::string ChatsXml(const std::vector<ChatRow>& messages);

/// True when `xml` is a roster list the sync answer can carry (root "ArrayOfPlayerData").
bool IsRosterXml(const std::string& xml);

}  // namespace kx::rtserver
