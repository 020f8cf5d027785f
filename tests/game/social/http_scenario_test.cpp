// Three players on one kxbackend over HTTP on loopback: after their matches the boards rank
// them, two become friends both ways, meet in a conference (created, applied to, accepted,
// left), and in the whole game one challenges the other from the friends window's row and then
// finds an online opponent from the play menu: each downloaded team is played headless by the
// computer.
#include <sstream>

#include <gtest/gtest.h>

#include "apps/kxgame/asset_types.h"
#include "apps/kxgame/game_app.h"
#include "engine/assets/asset_database.h"
#include "engine/ui/controls.h"
#include "game/backend/conference_manager.h"
#include "game/core/player_profile.h"
#include "game/core/session_manager.h"
#include "game/match/headless_match.h"
#include "game/match/game_manager.h"
#include "game/match/match_host.h"
#include <fmt/format.h>
#include "game/shell/main_menu.h"
#include "game/shell/scene_flow.h"
#include "game/shell/start_loading.h"
#include "game/social/friends_window.h"
#include "social_world.h"
#include "tests/shipped_content.h"

namespace kx::test {
namespace {

// An account plus what the scenario checks later: the city tells whose team was downloaded, the
// trophies fix the board order, and `passing` is filled in by PlayAndPost.
struct Player : Account {
  Player(std::string e, std::string n, std::string c, int32_t t)
      : Account(std::move(e), std::move(n)), city(std::move(c)), trophies(t) {}
  std::string city;
  int32_t trophies;
  int32_t passing = 0;
};

// A short headless match on the shipped content paid into the signed-in player's profile; then
// the player's team city and trophies, saved and uploaded with the statistics.
void PlayAndPost(LoginWorld& d, Player& p, uint64_t seed) {
  HeadlessMatchOptions options;
  options.seed = seed;
  options.quarterLength = 0.25f;
  MatchResult r = RunHeadlessMatch(KX_DATA_DIR, &RegisterGameAssetTypes, options);
  ASSERT_TRUE(r.finished) << r.error << r.stuck;
  PlayerProfile& profile = *d.world->current;
  // The result holds both sides, and only the side the local player had is paid into the profile.
  profile.HandleFinalGameStats(r.localIsHome ? r.home : r.away);
  // Set after the match is paid in, so the board shows exactly the number the test expects,
  // whatever the match itself gave.
  profile.SetCurrentTrophies(p.trophies);
  profile.playerTeam->CitySchool = p.city;
  d.world->hub->SavePlayerProfile();
  SessionMatchHost().SetAllStatistics(profile);
  // Read back from the profile that was posted, so the board can be compared with a number no one
  // could write down beforehand.
  p.passing = profile.GetMostPassingInGame();
  // The caller destroys this device right after the return, so the uploads have to be finished
  // here.
  ASSERT_TRUE(d.WaitUploadsIdle(20000));
  Settle(d);
}

// Entries keep the order of the answer, so comparing the result with a list such as "Ben=50",
// "Ana=30" checks the ranking as well as the values.
std::vector<std::string> Board(const backend::GetLeaderboardResult& r) {
  std::vector<std::string> out;
  for (const auto& e : r.leaderboard) out.push_back(e.displayName + "=" + std::to_string(e.statValue));
  return out;
}

// Null both when no object has the name and when the object carries no Button, so callers check
// one pointer.
ui::Button* ButtonNamed(Engine& engine, const char* name) {
  GameObject* g = engine.Find(name);
  return g ? g->GetComponent<ui::Button>() : nullptr;
}

TEST(SocialOverHttp, ThreePlayersRankBefriendConferAndChallenge) {
  TempDir serverFolder;
  std::unique_ptr<BackendServer> started = StartServer(serverFolder);
  const BackendServer& server = *started;
  ASSERT_FALSE(server.url().empty());
  auto shared = std::make_shared<LoginWorld::Shared>(server.url());
  shared->timeBetweenSaves = 0;
  // The trophies are not in sign-in order: Ana 30, Ben 50 and Cyd 10 must come back as Ben, Ana,
  // Cyd, which a board that merely kept the order of posting would not give.
  Player ana("ana@example.org", "Ana", "Ashford", 30), ben("ben@example.org", "Ben", "Harborview", 50),
      cyd("cyd@example.org", "Cyd", "Cold Spring", 10);
  // Each player's match gets its own seed, 21, 22 and 23, so the three matches differ but repeat
  // from run to run.
  uint64_t seed = 21;
  std::string groupId;
  for (Player* p : {&ana, &ben, &cyd}) {
    SCOPED_TRACE(p->name);
    CreateAccountOnServer(shared, server, *p);
    auto d = SignIn(shared, *p);
    ASSERT_TRUE(d->login->userIsVerified);
    PlayAndPost(*d, *p, seed++);
  }

  {
    // The boards after the matches; friends both ways.
    auto d = SignIn(shared, ana);
    RecordingWindows windows;
    // Both boards are requested before one Settle, and the checks below take the first recorded
    // answer as Trophies and the second as passing yards, so the order of these calls matters.
    d->login->GetLeaderBoard("Trophies", 0, 10);
    d->login->GetLeaderBoard("Passing Yards In A Game", 0, 10);
    d->login->SubmitAddFriendRequest("Ben");
    Settle(*d);
    ASSERT_EQ(windows.global.size(), 2u);
    EXPECT_EQ(Board(windows.global[0]), (std::vector<std::string>{"Ben=50", "Ana=30", "Cyd=10"}));
    ASSERT_EQ(windows.global[1].leaderboard.size(), 3u);
    // Passing yards come out of simulated matches, so only the order is fixed: each entry is at
    // least as high as the one after it.
    for (size_t i = 1; i < 3; ++i)
      EXPECT_GE(windows.global[1].leaderboard[i - 1].statValue, windows.global[1].leaderboard[i].statValue);
    // Starts at -1 so that a board without Ana cannot pass by matching a passing record of 0.
    int32_t anaPassing = -1;
    for (const auto& e : windows.global[1].leaderboard)
      if (e.displayName == "Ana") anaPassing = e.statValue;
    EXPECT_EQ(anaPassing, ana.passing);
    EXPECT_EQ(windows.rows, (std::vector<std::string>{"Ben"}));
    ConferenceManager* m = d->login->gameObject()->AddComponent<ConferenceManager>();
    m->CreateGroup("Harbor League", ConferenceManager::EntityKeyMaker(d->login->entityId));
    Settle(*d);
    ASSERT_TRUE(d->login->isInConf);
    groupId = m->conferenceId;  // what an applicant types to join
  }
  {
    auto d = SignIn(shared, ben);
    RecordingWindows windows;
    d->login->SubmitAddFriendRequest("Ana");
    // Sent without a Settle after the friend request, yet Ana is expected on this board, so the
    // request has to take effect first.
    d->login->GetFriendsLeaderBoard("Trophies", 0, 20);
    Settle(*d);
    EXPECT_EQ(windows.rows, (std::vector<std::string>{"Ana"}));
    ASSERT_EQ(windows.friends.size(), 1u);
    EXPECT_EQ(Board(windows.friends[0]), (std::vector<std::string>{"Ben=50", "Ana=30"}));  // Cyd is no friend
    ConferenceManager* m = d->login->gameObject()->AddComponent<ConferenceManager>();
    m->ApplyToGroup(groupId, ConferenceManager::EntityKeyMaker(d->login->entityId));
    Settle(*d);
    EXPECT_EQ(d->Toasts("Application sent successfully!"), 1u);
  }
  {
    auto d = SignIn(shared, ana);
    ConferenceManager* m = d->login->gameObject()->AddComponent<ConferenceManager>();
    m->ListGroups(ConferenceManager::EntityKeyMaker(d->login->entityId));
    Settle(*d);
    // Stops the test here when the application is missing, since the next line indexes the first
    // entry.
    ASSERT_EQ(m->groupApplications.size(), 1u);
    m->AcceptApplication(m->groupApplications[0].entity.id);
    Settle(*d);
  }
  {
    auto d = SignIn(shared, ben);
    ConferenceManager* m = d->login->gameObject()->AddComponent<ConferenceManager>();
    m->ListGroups(ConferenceManager::EntityKeyMaker(d->login->entityId));
    Settle(*d);
    EXPECT_TRUE(d->login->isInConf);
    EXPECT_EQ(m->conferenceName, "Harbor League");
    // Members are listed per role, so the total is summed over the roles: Ana as the admin and Ben
    // as the accepted member make 2.
    size_t members = 0;
    for (const auto& role : m->groupMembersList) members += role.members.size();
    EXPECT_EQ(members, 2u);
    m->KickMember({d->login->entityId, d->login->entityType});  // leaves
    Settle(*d);
    EXPECT_FALSE(d->login->isInConf);
  }

  // The whole game, headless, signed in as Ana with her e-mail.
  ShippedContent content;
  ASSERT_TRUE(content.report.ok()) << content.report.ToString();
  AssetDatabase& db = content.db;
  AssetDatabase::SetCurrent(&db);
  std::ostringstream report;
  GameAppConfig config;
  config.storage.data_folder = ana.device.path() / "game";
  config.skipAuthoredWaits = true;
  config.autopilot = true;
  config.backendServer = server.url();
  config.report = &report;
  std::string error;
  auto app = GameApp::Create(db, config, &error);
  ASSERT_TRUE(app) << error;
  Engine& engine = app->engine();
  // The steps form a state machine that moves on at most once per frame. Each step waits until the
  // game reaches the state it needs, acts once and hands over, so slow loading only costs frames.
  enum class Step { SignIn, OpenFriends, Challenge, InChallenge, Online, InOnline, Done } step = Step::SignIn;
  std::string challenged, online;
  // The frame limit turns a game that gets stuck into a failed assertion with a report instead of
  // an endless loop.
  for (int frame = 0; frame < 400000 && step != Step::Done; ++frame) {
    engine.RunFrame();
    MainMenuUIManager* menu = MainMenuUIManager::instance();
    // A menu object alone is not enough: it must have finished its setup and its scene must be the
    // active one before a step presses anything.
    const bool inMenu = menu && menu->isInit && engine.scenes().activeSceneName() == kMainMenuScene;
    switch (step) {
      case Step::SignIn:
        if (StartLoading* login = StartLoading::instance();
            login && login->_authPanel && login->_authPanel->activeInHierarchy()) {
          BackEndLogin::instance()->LogInWithTypedEmail(ana.email, kSocialPassword);
          step = Step::OpenFriends;
        }
        break;
      case Step::OpenFriends:
        if (inMenu) {
          // The same short quarter as in PlayAndPost, set before the first match starts so that
          // the matches fit into the frame limit.
          SessionManager::instance()->multiplayerGameConfig->quarterLength = 0.25f;
          ui::Button* friends = ButtonNamed(engine, "Friends");
          ASSERT_NE(friends, nullptr);
          friends->onClick.Invoke();
          step = Step::Challenge;
        }
        break;
      case Step::Challenge: {
        FriendsManager* fm = FriendsManager::instance();
        GameObject* rows = fm ? fm->friendsContentParent.Get() : nullptr;
        // The rows appear some frames after the window opens. Until then the step stays as it is
        // and looks again on the next frame.
        if (!rows || rows->transform().childCount() == 0) break;
        GameObject* row = &rows->transform().GetChild(0)->gameObject();
        EXPECT_EQ(ui::FindChild<ui::Text>(row, "FriendName")->text, "Ben");
        ui::FindChild<ui::Button>(row, "Challenge")->onClick.Invoke();
        step = Step::InChallenge;
        break;
      }
      case Step::InChallenge:
        if (engine.scenes().activeSceneName() == kGameScene) {
          EXPECT_EQ(SessionManager::instance()->gameType, GameType::FriendlyChallenge);
          // Noted while the match is on, because the online match later puts its own opponent into
          // the same hub field.
          challenged = SessionManager::instance()->AITeam->CitySchool;
          step = Step::Online;
        }
        break;
      case Step::Online:
        // Being back in the menu means the challenge match is over, so the online search starts
        // from a clean menu state.
        if (inMenu) {
          menu->OnClickMultiplayerBtn();
          step = Step::InOnline;
        }
        break;
      case Step::InOnline:
        // The empty check makes the opponent be read once, not on every frame of the match.
        if (engine.scenes().activeSceneName() == kGameScene && online.empty()) {
          EXPECT_EQ(SessionManager::instance()->gameType, GameType::Multiplayer);
          online = SessionManager::instance()->AITeam->CitySchool;
        }
        // The menu is still active for a while after the button press, so it counts as the end
        // only once an opponent has been noted.
        if (!online.empty() && inMenu) step = Step::Done;
        break;
      case Step::Done: break;
    }
  }
  // Collected for the failure message before the app goes, since the engine and the game manager
  // go with it.
  std::string where = engine.scenes().activeSceneName();
  if (GameManager* ref = GameManager::instance)
    where += fmt::format(" over {} inPlay {} down {} clock {:.1f} quarter {} score {}-{}", ref->GetGameOver(),
                         ref->inPlay, ref->GetCurrentDown(), ref->GetGameClockTimerInSeconds(),
                         ref->GetCurrentQuarter(), ref->GetHomeScore(), ref->GetAwayScore());
  // The app is destroyed while its database is still the current one. The final step is asserted
  // only afterwards, so a run that hit the frame limit is torn down the same way.
  app.reset();
  AssetDatabase::SetCurrent(nullptr);
  ASSERT_EQ(step, Step::Done) << report.str() << where;
  EXPECT_EQ(challenged, "Harborview");
  // The online pick is random, so either other player will do, but Ana's own city, Ashford, would
  // be a failure.
  EXPECT_TRUE(online == "Harborview" || online == "Cold Spring") << online;
  // Both matches were played to their box scores against the downloaded teams.
  EXPECT_NE(report.str().find("Harborview"), std::string::npos) << report.str();
  EXPECT_NE(report.str().find(online), std::string::npos) << report.str();
}

}  // namespace
}  // namespace kx::test
