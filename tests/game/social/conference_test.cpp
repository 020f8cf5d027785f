// Conferences against the real in-process service: create (and the refusals before a request),
// apply, list, accept, a member's refused kick, leave; the window hooks each answer reaches.
#include <gtest/gtest.h>

#include "game/backend/conference_manager.h"
#include "game/backend/social_links.h"
#include "game/core/censor.h"
#include "game/core/session_manager.h"
#include "social_world.h"

namespace kx::test {
namespace {

struct RecordingConferenceWindow : ConferenceDisplay {
  int inits = 0, closes = 0, refreshes = 0;
  RecordingConferenceWindow() { SocialLinks::Get().conference = this; }
  ~RecordingConferenceWindow() override { SocialLinks::Get().conference = nullptr; }
  void Init() override { ++inits; }
  void CloseWindow() override { ++closes; }
  void Refresh() override { ++refreshes; }
};

/// The conference manager on the device's backend object.
ConferenceManager& Manager(LoginWorld& d) {
  Engine::AwakeBatch batch(*d.world->engine);
  ConferenceManager* m = d.login->gameObject()->AddComponent<ConferenceManager>();
  return *m;
}

backend::EntityKey Own(LoginWorld& d) { return ConferenceManager::EntityKeyMaker(d.login->entityId); }

std::vector<std::string> MemberIds(const ConferenceManager& m, const std::string& role) {
  std::vector<std::string> ids;
  for (const auto& r : m.groupMembersList)
    if (r.roleId == role)
      for (const auto& e : r.members) ids.push_back(e.id);
  return ids;
}

TEST(SocialConferences, CreateApplyAcceptRefusedKickAndLeave) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  Account ana("ana@example.org", "Ana"), ben("ben@example.org", "Ben");
  CreateAccount(shared, ana);
  CreateAccount(shared, ben);
  std::string groupId, anaEntity, benEntity;
  {
    auto d = SignIn(shared, ana);
    anaEntity = d->login->entityId;
    ConferenceManager& m = Manager(*d);
    RecordingConferenceWindow window;
    Censor filter;
    filter.InitFromText("rotten");
    d->world->hub->censor = &filter;

    // A name the filter refuses is not sent.
    m.CreateGroup("rotten eggs", Own(*d));
    Settle(*d);
    EXPECT_EQ(d->transport->Count(backend::kOpCreateGroup), 0);
    EXPECT_EQ(d->Toasts("Inappropriate words used. Please chose a better name."), 1u);

    m.CreateGroup("Blue Conference", Own(*d));
    Settle(*d);
    EXPECT_TRUE(d->login->isInConf);
    EXPECT_TRUE(m.isAdmin);
    EXPECT_EQ(m.conferenceName, "Blue Conference");
    EXPECT_FALSE(m.conferenceId.empty());
    EXPECT_EQ(window.inits, 1);
    EXPECT_TRUE(m.groupMembersList.empty());  // no listing ran: the view shows no rows
    groupId = m.conferenceId;

    // Creating again while in a conference sends nothing and shows nothing.
    const size_t toasts = d->world->toasts.shown.size();
    m.CreateGroup("Second", Own(*d));
    Settle(*d);
    EXPECT_EQ(d->transport->Count(backend::kOpCreateGroup), 1);
    EXPECT_EQ(d->world->toasts.shown.size(), toasts);
    d->world->hub->censor = nullptr;
  }
  {
    auto d = SignIn(shared, ben);
    benEntity = d->login->entityId;
    ConferenceManager& m = Manager(*d);
    // Joining by name sends the typed text as the group id: a name is no group.
    m.ApplyToGroup("Blue Conference", Own(*d));
    Settle(*d);
    EXPECT_EQ(d->world->toasts.shown.back().r, 1);
    m.ApplyToGroup(groupId, Own(*d));
    Settle(*d);
    EXPECT_EQ(d->Toasts("Application sent successfully!"), 1u);
    EXPECT_FALSE(d->login->isInConf);  // not in until accepted
  }
  {
    // A new run of the admin: listing restores the conference, its members and applicants.
    auto d = SignIn(shared, ana);
    ConferenceManager& m = Manager(*d);
    RecordingConferenceWindow window;
    EXPECT_FALSE(d->login->isInConf);
    m.ListGroups(Own(*d));
    Settle(*d);
    EXPECT_TRUE(d->login->isInConf);
    EXPECT_TRUE(m.isAdmin);
    EXPECT_EQ(m.conferenceId, groupId);
    EXPECT_EQ(m.conferenceName, "Blue Conference");
    EXPECT_EQ(MemberIds(m, backend::kAdminsRole), (std::vector<std::string>{anaEntity}));
    ASSERT_EQ(m.groupApplications.size(), 1u);
    EXPECT_EQ(m.groupApplications[0].entity.id, benEntity);
    EXPECT_EQ(window.refreshes, 2);  // members, then applications
    m.AcceptApplication(benEntity);
    Settle(*d);
    EXPECT_TRUE(m.groupApplications.size() == 1u);  // the rows are not refreshed by an accept
    m.ListGroupMembers();
    Settle(*d);
    EXPECT_EQ(MemberIds(m, backend::kMembersRole), (std::vector<std::string>{benEntity}));
  }
  {
    auto d = SignIn(shared, ben);
    ConferenceManager& m = Manager(*d);
    RecordingConferenceWindow window;
    m.ListGroups(Own(*d));
    Settle(*d);
    ASSERT_TRUE(d->login->isInConf);
    EXPECT_FALSE(m.isAdmin);
    // A member who is not an admin cannot remove the admin: the service refuses, and says so.
    m.KickMember(ConferenceManager::EntityKeyMaker(anaEntity));
    Settle(*d);
    EXPECT_EQ(d->Toasts("Only an administrator of the group may do that."), 1u);
    m.ListGroupMembers();
    Settle(*d);
    EXPECT_EQ(MemberIds(m, backend::kAdminsRole), (std::vector<std::string>{anaEntity}));
    EXPECT_TRUE(d->login->isInConf);
    // Leaving clears the name, the id, the admin flag and the in-conference flag, and closes
    // the window.
    m.KickMember({d->login->entityId, d->login->entityType});
    Settle(*d);
    EXPECT_FALSE(d->login->isInConf);
    EXPECT_TRUE(m.conferenceName.empty());
    EXPECT_TRUE(m.conferenceId.empty());
    EXPECT_EQ(window.closes, 1);
  }
  {
    // The admin sees him gone; removing another member would leave the admin's state alone.
    auto d = SignIn(shared, ana);
    ConferenceManager& m = Manager(*d);
    m.ListGroups(Own(*d));
    Settle(*d);
    EXPECT_TRUE(MemberIds(m, backend::kMembersRole).empty());
    EXPECT_TRUE(d->login->isInConf);
    EXPECT_EQ(m.conferenceName, "Blue Conference");
  }
}

// The manager outlives a logout (it sits in the persistent root): the next account's listing
// must not count the conference of the account signed in before it.
TEST(SocialConferences, TheNextAccountOnTheDeviceIsNotInThePreviousOnesConference) {
  auto shared = std::make_shared<LoginWorld::Shared>();
  Account ana("ana@example.org", "Ana"), ben("ben@example.org", "Ben");
  CreateAccount(shared, ana);
  CreateAccount(shared, ben);
  auto d = SignIn(shared, ana);
  ConferenceManager& m = Manager(*d);
  m.CreateGroup("Blue Conference", Own(*d));
  Settle(*d);
  ASSERT_TRUE(d->login->isInConf);
  d->login->Logout();
  Settle(*d);
  d->login->LogInWithTypedEmail(ben.email, kSocialPassword);
  ASSERT_TRUE(d->WaitSignedIn());
  m.ListGroups(Own(*d));
  Settle(*d);
  EXPECT_FALSE(d->login->isInConf);
}

}  // namespace
}  // namespace kx::test
