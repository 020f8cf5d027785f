#pragma once
// Players on one backend service for the social tests: each account is registered once and
// confirmed (verified), then signed in on its own device whenever a test needs it. Devices run
// one at a time (the backend client is one per process).
#include <memory>
#include <string>
#include <vector>

#include "../backend_login/login_world.h"
#include "../backend_login/server_process.h"
#include "game/backend/social_links.h"

namespace kx::test {

inline constexpr const char* kSocialPassword = "friendly game 7";

struct Account {
  Account(std::string e, std::string n) : email(std::move(e)), name(std::move(n)) {}
  std::string email, name;
  TempDir device;
};

/// Registers `a` (its first record uploaded) and, when `verify`, confirms its contact e-mail.
inline void CreateAccount(const std::shared_ptr<LoginWorld::Shared>& shared, Account& a, bool verify = true) {
  {
    LoginWorld d(shared, a.device.path());
    ASSERT_TRUE(d.Register(a.email, a.name, kSocialPassword));
    ASSERT_TRUE(d.WaitUploadsIdle());
  }
  if (verify) {
    ASSERT_TRUE(shared->service->ConfirmContactEmail(a.email));
  }
}

/// A kxbackend of this build in `folder` (cheap password hashing, the app's version).
inline std::unique_ptr<BackendServer> StartServer(const TempDir& folder) {
  return std::make_unique<BackendServer>(
      folder.path() / "backend.sqlite",
      std::vector<std::string>{"--password-cost", "minimum", "--title-data", "version=1.0", "--platform-key",
                               (folder.path() / "platform.key").string()});
}

/// Registers `a` over HTTP and confirms its contact e-mail with the server's admin command.
inline void CreateAccountOnServer(const std::shared_ptr<LoginWorld::Shared>& shared, const BackendServer& server, Account& a) {
  {
    LoginWorld d(shared, a.device.path());
    ASSERT_TRUE(d.Register(a.email, a.name, kSocialPassword));
    ASSERT_TRUE(d.WaitUploadsIdle());
  }
  ASSERT_TRUE(server.Admin({"confirm-email", a.email}));
}

/// `a` signed in on its device (the main menu counted as open, so toasts show).
inline std::unique_ptr<LoginWorld> SignIn(const std::shared_ptr<LoginWorld::Shared>& shared, Account& a) {
  auto d = std::make_unique<LoginWorld>(shared, a.device.path());
  d->login->LogInWithTypedEmail(a.email, kSocialPassword);
  EXPECT_TRUE(d->WaitSignedIn());
  d->world->SetMainMenuOpen(true);
  // As in the game, the backend client and the hub outlive the match scene a launch loads.
  d->world->engine->DontDestroyOnLoad(d->login->gameObject());
  d->world->engine->DontDestroyOnLoad(d->world->hub->gameObject());
  return d;
}

/// Runs frames until every request made so far is answered.
inline void Settle(LoginWorld& d) {
  d.RunUntil([&] { return d.client->PendingCount() == 0; });
  d.Run(2);
}

/// Records what the backend client hands the leaderboard and friends windows.
struct RecordingWindows : LeaderboardDisplay, FriendsDisplay, FriendRows {
  std::vector<backend::GetLeaderboardResult> global, friends;
  std::vector<std::string> rows;
  int refreshes = 0;
  RecordingWindows() {
    SocialLinks::Get().leaderboard = this;
    SocialLinks::Get().friends = this;
  }
  ~RecordingWindows() override {
    SocialLinks::Get().leaderboard = nullptr;
    SocialLinks::Get().friends = nullptr;
  }
  void DisplayLeaderboard(const backend::GetLeaderboardResult& r) override { global.push_back(r); }
  void DisplayFriendLeaderboard(const backend::GetLeaderboardResult& r) override { friends.push_back(r); }
  void Initialize() override {
    ++refreshes;
    rows.clear();
    if (BackEndLogin* b = BackEndLogin::instance()) b->StartFriendsListCycle();
  }
  FriendRows& Rows() override { return *this; }
  void AddFriendRow(const backend::FriendInfo& f) override { rows.push_back(f.titleDisplayName); }
};

}  // namespace kx::test
