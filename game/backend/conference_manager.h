#pragma once
// Conferences: groups of players kept by the backend's groups service. The manager sends the
// group requests through the backend client and keeps what it learned in this run; the
// conference window (registered in SocialLinks) shows it. The in-conference flag itself is
// `BackEndLogin::isInConf`. Administrator rights are checked by the service; a refusal is
// shown like every other group error.
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/singleton.h"
#include "game/backend/service/backend_api.h"
#include "game/backend/service/backend_error.h"

namespace kx {

class BackEndLogin;
namespace backend {
class BackendClient;
}  // namespace backend

class ConferenceManager : public Singleton<ConferenceManager, SingletonPolicy::KeepFirst> {
 public:
  /// The one live manager.
  static ConferenceManager* instance() { return Singleton::instance(); }

  std::set<std::pair<std::string, std::string>> EntityGroupPairs;  ///< (entity id, group id) of this run
  std::map<std::string, std::string> GroupNameById;                ///< group names learned in this run
  std::vector<backend::GroupRole> groupMembersList;                ///< the last member listing
  std::vector<backend::GroupApplication> groupApplications;        ///< the last application listing
  std::string conferenceName;
  std::string conferenceId;
  bool isAdmin = false;

  /// A key with `entityId` and no type.
  static backend::EntityKey EntityKeyMaker(const std::string& entityId);

  /// New conference with the player as administrator (nothing while already in one; a name
  /// the name filter refuses is not sent).
  void CreateGroup(const std::string& groupName, backend::EntityKey entityKey);
  /// Applies to the conference whose group id is `groupId` (the typed text, as it is).
  void ApplyToGroup(const std::string& groupId, backend::EntityKey entityKey);
  /// Accepts the application of `memberID` to the player's conference.
  void AcceptApplication(const std::string& memberID);
  /// Removes `entityKey` from the player's conference (the player himself: leaving it).
  void KickMember(backend::EntityKey entityKey);
  /// The conferences of `entityKey`; the answer lists the last one's members and applications.
  void ListGroups(backend::EntityKey entityKey);
  /// Members of the player's conference (only while in one).
  void ListGroupMembers();
  /// Applications to the player's conference.
  void ListGroupApplications();
  void DeleteGroup(const std::string& groupId);
  void InviteToGroup(const std::string& groupId, backend::EntityKey entityKey);
  void ChangeEntityRole(backend::EntityKey groupKey, backend::EntityKey entityKey, const std::string& newRole);
  void AddMembersToGroup(backend::EntityKey groupKey, std::vector<backend::EntityKey> memberKeys, const std::string& role);

  /// Red toast of the backend's message (main menu open) and the error log of its report.
  void OnSharedError(const backend::Error& error);

 private:
  void OnCreateGroup(const std::string& entityId, const backend::CreateGroupResult& result);
  void OnKickMembers(const std::string& memberId, const std::string& groupId);
  void OnListGroups(const std::string& entityId, const backend::ListMembershipResult& result);
  void OnListGroupMembersSuccess(const backend::ListGroupMembersResult& result);
  void OnInvite(const backend::InviteToGroupResult& result);
  /// The backend client's library (null without a live backend client: no request).
  static backend::BackendClient* Client();
  /// A callback that runs `fn(*this, answer)` only while this manager lives.
  template <class F>
  auto Bind(F fn);
};

}  // namespace kx
