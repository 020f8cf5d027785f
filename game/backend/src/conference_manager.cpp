// The conference requests and what their answers teach the manager.
#include "game/backend/conference_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/backend/backend_client.h"
#include "game/backend/backend_login.h"
#include "game/backend/social_links.h"
#include "game/core/censor.h"
#include "game/core/session_links.h"
#include "game/core/session_manager.h"
#include "backend_login_support.h"

namespace kx {

namespace {

// A registered main menu is the sign that the menu is showing; several answers use this to decide
// whether toasts and window updates are wanted.
bool MenuOpen() { return SessionLinks::Get().mainMenu != nullptr; }

void Toast(const std::string& text, Rgb c) {
  if (ToastLink* toasts = SessionLinks::Get().toasts) toasts->DisplayAnnouncement(text, c.r, c.g, c.b, 1);
}

// The listings are asked for when the window opens; an open window shows what arrives.
void RefreshWindow() {
  if (!MenuOpen()) return;
  if (ConferenceDisplay* window = SocialLinks::Get().conference) window->Refresh();
}

// The key is taken by value, so the caller's own key keeps its type; whatever type came in is
// overwritten.
backend::EntityKey Typed(backend::EntityKey key, const char* type) {
  key.type = type;
  return key;
}

}  // namespace

// Turns a function taking the manager and an answer into a callback for the client. It holds a
// handle instead of a bare pointer: if the manager is gone when the answer arrives, self.Get()
// returns null and the answer is dropped. The generic parameter lets the same wrapper serve
// results and errors.
template <class F>
auto ConferenceManager::Bind(F fn) {
  Handle<ConferenceManager> self(this);
  return [self, fn = std::move(fn)](const auto& answer) {
    if (ConferenceManager* me = self.Get()) fn(*me, answer);
  };
}

// The type is left empty; CreateGroup and ApplyToGroup set the one they need through Typed.
backend::EntityKey ConferenceManager::EntityKeyMaker(const std::string& entityId) { return {entityId, ""}; }

// The common failure path of the requests here. The report is logged in every case, while the
// toast needs an open menu.
void ConferenceManager::OnSharedError(const backend::Error& error) {
  if (MenuOpen()) Toast(error.message, kRed);
  LogError(error.Report());
}

// The client is borrowed from the login object and fetched anew for each request; a missing login
// gives null, and the callers then return without sending.
backend::BackendClient* ConferenceManager::Client() {
  BackEndLogin* login = BackEndLogin::instance();
  return login ? login->Client() : nullptr;
}

void ConferenceManager::CreateGroup(const std::string& groupName, backend::EntityKey entityKey) {
  BackEndLogin* login = BackEndLogin::instance();
  // A user already in a conference cannot create another.
  if (!login || login->isInConf) return;
  SessionManager* hub = SessionManager::instance();
  // A true result from Test means the name is refused. Without a session manager or a censor the
  // test is skipped.
  if (hub && hub->censor && hub->censor->Test(groupName)) {
    Toast("Inappropriate words used. Please chose a better name.", kRed);
    return;
  }
  backend::BackendClient* client = login->Client();
  if (!client) return;
  // Copied before the next statement moves entityKey into the request; the callback needs the id
  // for its pair.
  const std::string entityId = entityKey.id;
  client->CreateGroup(
      backend::CreateGroupRequest{Typed(std::move(entityKey), backend::kTitlePlayerAccount), groupName},
      Bind([entityId](ConferenceManager& m, const backend::CreateGroupResult& r) { m.OnCreateGroup(entityId, r); }),
      Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

void ConferenceManager::OnCreateGroup(const std::string& entityId, const backend::CreateGroupResult& result) {
  LogInfo("Group Created: " + result.groupName + " - " + result.group.id);
  EntityGroupPairs.insert({entityId, result.group.id});
  GroupNameById[result.group.id] = result.groupName;
  // The login flag and the conference fields are filled before Init, so a window that reads them
  // there finds the new conference. The creator counts as admin at once, without waiting for a
  // member list.
  if (BackEndLogin* login = BackEndLogin::instance()) login->isInConf = true;
  conferenceName = result.groupName;
  isAdmin = true;
  conferenceId = result.group.id;
  if (MenuOpen())
    if (ConferenceDisplay* window = SocialLinks::Get().conference) window->Init();
}

// Applying changes no state in the manager; success only shows a toast, and only while the menu is
// open.
void ConferenceManager::ApplyToGroup(const std::string& groupId, backend::EntityKey entityKey) {
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::GroupEntityRequest r{{groupId, ""}, Typed(std::move(entityKey), backend::kTitlePlayerAccount), ""};
  client->ApplyToGroup(std::move(r), Bind([](ConferenceManager&, const backend::ApplyToGroupResult&) {
                         if (MenuOpen()) Toast("Application sent successfully!", kGreen);
                       }),
                       Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

void ConferenceManager::AcceptApplication(const std::string& memberID) {
  backend::BackendClient* client = Client();
  if (!client) return;
  // A copy for the log line, because conferenceId may have changed by the time the answer arrives.
  const std::string groupId = conferenceId;
  backend::GroupEntityRequest r{{groupId, backend::kGroupEntity}, {memberID, backend::kTitlePlayerAccount}, ""};
  // Success is only logged. groupMembersList and groupApplications keep their contents until the
  // next list answers replace them.
  client->AcceptGroupApplication(std::move(r), Bind([memberID, groupId](ConferenceManager&, const backend::Empty&) {
                                   LogInfo("Entity Added to Group: " + memberID + " to " + groupId);
                                 }),
                                 Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

// Acts on the current conference. Passing the logged-in entity's own key also works as leaving,
// since OnKickMembers then resets the local state.
void ConferenceManager::KickMember(backend::EntityKey entityKey) {
  backend::BackendClient* client = Client();
  if (!client) return;
  const std::string groupId = conferenceId;
  const std::string memberId = entityKey.id;
  backend::GroupMembersRequest r{{groupId, ""}, {std::move(entityKey)}, ""};
  client->RemoveMembers(std::move(r), Bind([memberId, groupId](ConferenceManager& m, const backend::Empty&) {
                          m.OnKickMembers(memberId, groupId);
                        }),
                        Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

void ConferenceManager::OnKickMembers(const std::string& memberId, const std::string& groupId) {
  BackEndLogin* login = BackEndLogin::instance();
  // The local conference state is dropped only when the removed member is the logged-in entity;
  // kicking somebody else leaves it alone.
  if (login && memberId == login->entityId) {
    isAdmin = false;
    conferenceName.clear();
    conferenceId.clear();
    login->isInConf = false;
    if (MenuOpen())
      if (ConferenceDisplay* window = SocialLinks::Get().conference) window->CloseWindow();
  }
  LogInfo("Entity kicked from Group: " + memberId + " to " + groupId);
  // The pair goes for any removed member, so OnListGroups no longer counts it as a membership.
  EntityGroupPairs.erase({memberId, groupId});
}

void ConferenceManager::ListGroups(backend::EntityKey entityKey) {
  backend::BackendClient* client = Client();
  if (!client) return;
  // Kept for the callback, because entityKey is moved away and OnListGroups must know whose
  // memberships these are.
  const std::string entityId = entityKey.id;
  client->ListMembership(
      backend::ListMembershipRequest{std::move(entityKey)},
      Bind([entityId](ConferenceManager& m, const backend::ListMembershipResult& r) { m.OnListGroups(entityId, r); }),
      Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

void ConferenceManager::OnListGroups(const std::string& entityId, const backend::ListMembershipResult& result) {
  // Names and pairs are recorded for each group, but the current conference is the last one
  // listed: an answer with G1 and then G2 leaves conferenceId at G2.
  for (const backend::GroupWithRoles& g : result.groups) {
    GroupNameById[g.group.id] = g.groupName;
    conferenceName = g.groupName;
    conferenceId = g.group.id;
    EntityGroupPairs.insert({entityId, g.group.id});
  }
  BackEndLogin* login = BackEndLogin::instance();
  // The pairs outlive a logout: only the listed entity's own count for this account.
  const bool member = std::any_of(EntityGroupPairs.begin(), EntityGroupPairs.end(),
                                  [&](const auto& pair) { return pair.first == entityId; });
  if (!member) {
    if (login) login->isInConf = false;
    return;
  }
  // Must come before ListGroupMembers, which returns without asking while isInConf is false.
  if (login) login->isInConf = true;
  ListGroupMembers();
  ListGroupApplications();
}

void ConferenceManager::ListGroupMembers() {
  BackEndLogin* login = BackEndLogin::instance();
  if (!login || !login->isInConf) return;
  backend::BackendClient* client = login->Client();
  if (!client) return;
  client->ListGroupMembers(
      backend::GroupRequest{{conferenceId, ""}},
      Bind([](ConferenceManager& m, const backend::ListGroupMembersResult& r) { m.OnListGroupMembersSuccess(r); }),
      Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

void ConferenceManager::OnListGroupMembersSuccess(const backend::ListGroupMembersResult& result) {
  groupMembersList = result.members;
  // The list is stored and the window refreshed even without a login; only the admin test needs
  // one. The user becomes admin when their entity id is among the members of the admins role.
  if (BackEndLogin* login = BackEndLogin::instance())
    for (const backend::GroupRole& role : groupMembersList) {
      if (role.roleId != backend::kAdminsRole) continue;
      for (const backend::EntityKey& member : role.members)
        if (member.id == login->entityId) isAdmin = true;
    }
  RefreshWindow();
}

void ConferenceManager::ListGroupApplications() {
  backend::BackendClient* client = Client();
  if (!client) return;
  client->ListGroupApplications(backend::GroupRequest{{conferenceId, backend::kGroupEntity}},
                                Bind([](ConferenceManager& m, const backend::ListGroupApplicationsResult& r) {
                                  // The stored applications are replaced whole before the refresh,
                                  // so the window can draw the new list.
                                  m.groupApplications = r.applications;
                                  RefreshWindow();
                                }),
                                Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

void ConferenceManager::DeleteGroup(const std::string& groupId) {
  backend::BackendClient* client = Client();
  if (!client) return;
  client->DeleteGroup(backend::GroupRequest{{groupId, ""}}, Bind([groupId](ConferenceManager& m, const backend::Empty&) {
                        LogInfo("Group Deleted: " + groupId);
                        // All pairs of the group go, whoever the member was: with (A,G1), (B,G1)
                        // and (A,G2), deleting G1 leaves (A,G2).
                        std::erase_if(m.EntityGroupPairs, [&](const auto& p) { return p.second == groupId; });
                        m.GroupNameById.erase(groupId);
                        if (BackEndLogin* l = BackEndLogin::instance()) l->isInConf = false;
                      }),
                      Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

// The first of two steps. A successful invitation leads to OnInvite, which accepts it straight
// away, so the caller makes no separate accept call.
void ConferenceManager::InviteToGroup(const std::string& groupId, backend::EntityKey entityKey) {
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::GroupEntityRequest r{{groupId, ""}, std::move(entityKey), ""};
  client->InviteToGroup(std::move(r),
                        Bind([](ConferenceManager& m, const backend::InviteToGroupResult& res) { m.OnInvite(res); }),
                        Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

void ConferenceManager::OnInvite(const backend::InviteToGroupResult& result) {
  backend::BackendClient* client = Client();
  if (!client) return;
  // Copies, because the accept answer may arrive after result is gone. The pair is recorded only
  // in that second answer, so an invitation whose acceptance fails adds nothing to
  // EntityGroupPairs.
  const std::string groupId = result.group.id, entityId = result.invitedEntity.id;
  backend::GroupEntityRequest r{{groupId, ""}, result.invitedEntity, ""};
  client->AcceptGroupInvitation(std::move(r), Bind([groupId, entityId](ConferenceManager& m, const backend::Empty&) {
                                  LogInfo("Entity Added to Group: " + entityId + " to " + groupId);
                                  m.EntityGroupPairs.insert({entityId, groupId});
                                }),
                                Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

// A role change is sent as an AddMembers request for a single member with the new role.
void ConferenceManager::ChangeEntityRole(backend::EntityKey groupKey, backend::EntityKey entityKey, const std::string& newRole) {
  AddMembersToGroup(std::move(groupKey), {std::move(entityKey)}, newRole);
}

void ConferenceManager::AddMembersToGroup(backend::EntityKey groupKey, std::vector<backend::EntityKey> memberKeys,
                                          const std::string& role) {
  backend::BackendClient* client = Client();
  if (!client) return;
  backend::GroupMembersRequest r{std::move(groupKey), std::move(memberKeys), role};
  // Success is only logged; groupMembersList changes with the next ListGroupMembers answer.
  client->AddMembers(std::move(r),
                     Bind([](ConferenceManager&, const backend::Empty&) { LogInfo("Added members successfully"); }),
                     Bind([](ConferenceManager& m, const backend::Error& e) { m.OnSharedError(e); }));
}

}  // namespace kx
