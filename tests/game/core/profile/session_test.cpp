// The session hub: launchers, save gating, queued match events, quests, online opponents,
// and one whole session against the fakes.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/core/save_json.h"
#include "profile_world.h"

namespace kx::test {
namespace {

// Keeps the entries of a call list that end with the suffix, in their logged order. The quest
// fakes log their label, a dot and the method name, so the suffix "ClearQuestsProgress" finds the
// call of the monthly fake as well as that of the achievements fake.
std::vector<std::string> Only(const std::vector<std::string>& calls, const std::string& suffix) {
  std::vector<std::string> out;
  // The length test has to come first: sizes are unsigned, so for a call shorter than the suffix
  // the subtraction would wrap around to a huge position.
  for (const std::string& c : calls)
    if (c.size() >= suffix.size() && c.compare(c.size() - suffix.size(), suffix.size(), suffix) == 0) out.push_back(c);
  return out;
}

// Calls each launcher through a member pointer on a world of its own, because the call log and the
// hub's fields would otherwise carry over from the case before.
TEST(Launchers, EachSetsOpponentTypeAndRulesThenLoadsTheGame) {
  struct Case {
    const char* label;
    void (SessionManager::*launch)();
    GameType type;
    const char* rules;
    const char* opponent;
  };
  const Case cases[] = {
      {"season", &SessionManager::StartSeasonModeGame, GameType::SeasonMode, "Season Rules", "ai_2"},
      {"multiplayer", &SessionManager::StartMultiplayerGame, GameType::Multiplayer, "Multiplayer Rules", "team_network"},
      {"friendly", &SessionManager::StartFriendlyChallengeGame, GameType::FriendlyChallenge, "Multiplayer Rules", "team_network"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProfileWorld w;
    // Set in every case although only the season launcher is expected to use it; the two online
    // launchers must still end up with team_network.
    w.season.opponent = w.Get<Team>("ai_2");
    (w.hub->*c.launch)();
    EXPECT_EQ(w.hub->gameType, c.type);
    EXPECT_EQ(w.hub->gameConfigToUse, w.Get<GameConfiguration>(c.rules));
    ASSERT_NE(w.hub->AITeam, nullptr);
    EXPECT_EQ(w.hub->AITeam->name(), c.opponent);
    // A single launch leaves two entries, as the monthly and the achievements fake write to the
    // same log.
    EXPECT_EQ(Only(w.log.calls, "RemoveSceneSpecificListeners").size(), 2u);
    // The scene is read after a frame, so a load that the launcher merely requests has had its
    // turn.
    w.engine->RunFrame();
    EXPECT_EQ(w.engine->scenes().activeSceneName(), "Game");
  }
}

// With three teams and an even draw, 300 rounds give about 100 each with a standard deviation near
// 8. The floor of 60 therefore lies almost five deviations below the mean, which keeps chance
// failures very rare.
TEST(Launchers, ExhibitionDrawsEveryPrebuiltTeamAndNothingElse) {
  ProfileWorld w;
  std::map<std::string, int> seen;
  for (int i = 0; i < 300; ++i) {
    w.hub->StartExhibitionGame();
    ASSERT_NE(w.hub->AITeam, nullptr);
    ++seen[w.hub->AITeam->name()];
  }
  EXPECT_EQ(seen.size(), 3u);
  for (auto& [name, count] : seen) EXPECT_GT(count, 60) << name;
  EXPECT_EQ(w.hub->gameType, GameType::Exhibition);
  EXPECT_EQ(w.hub->gameConfigToUse, w.hub->quickplayGameConfig);
}

TEST(Launchers, ExhibitionWithoutTeamsRefusesWithALogLine) {
  for (const char* table : {"No Teams", ""}) {
    ProfileWorld w;
    w.hub->allPrebuiltTeams = *table ? w.Get<TeamsDatabase>(table) : nullptr;
    // A value other than Exhibition, so that the check below can tell whether a refused launch
    // touched the game type.
    w.hub->gameType = GameType::SeasonMode;
    LogCapture logs;
    w.hub->StartExhibitionGame();
    EXPECT_TRUE(logs.Contains("No prebuilt teams")) << table;
    EXPECT_EQ(w.hub->AITeam, nullptr);
    EXPECT_EQ(w.hub->gameType, GameType::SeasonMode);
    // Without this frame a load requested in spite of the refusal could go unnoticed.
    w.engine->RunFrame();
    EXPECT_EQ(w.engine->scenes().activeSceneName(), "");
  }
}

// The season launcher takes its opponent from the season link, so a null there must end in a log
// line naming the game type, with no scene change even after a frame.
TEST(Launchers, NoOpponentMeansNoMatch) {
  ProfileWorld w;
  w.season.opponent = nullptr;
  LogCapture logs;
  w.hub->StartSeasonModeGame();
  EXPECT_TRUE(logs.Contains("No opponent team for a SeasonMode game"));
  w.engine->RunFrame();
  EXPECT_EQ(w.engine->scenes().activeSceneName(), "");
}

TEST(Saving, RefusedBeforeSignIn) {
  ProfileWorld w;
  // A record is in place, so the refusal comes from the missing sign-in and not from having
  // nothing to save.
  GameSave::current = std::make_shared<GameSave>();
  LogCapture logs;
  w.hub->SavePlayerProfile();
  EXPECT_TRUE(logs.Contains("Tried to save PP before initialized..."));
  EXPECT_FALSE(std::filesystem::exists(w.DeviceFile()));
  // The preferences key is a fixed prefix followed by the player id, here the fake backend's 1234.
  EXPECT_FALSE(w.prefs->HasKey("LOCAL_PLAYER_DATA1234"));
  w.hub->QuitGame();  // quitting unauthenticated saves nothing either
  EXPECT_FALSE(std::filesystem::exists(w.DeviceFile()));
  EXPECT_TRUE(w.engine->quitRequested());
}

TEST(QueuedEvents, ReplayInOrderOnceWhenTheMenuOpens) {
  ProfileWorld w;
  std::vector<std::string> heard;
  w.bus.AddListener<TouchdownScoredEvent>([&](const TouchdownScoredEvent&) { heard.push_back("touchdown"); });
  w.bus.AddListener<WinGameEvent>([&](const WinGameEvent&) { heard.push_back("win"); });
  w.bus.AddListener<GameOverEvent>([&](const GameOverEvent&) { heard.push_back("over"); });
  // Two equal events at the front check that duplicates are replayed one by one and not merged.
  w.hub->inGameEventsQueue = {std::make_shared<TouchdownScoredEvent>(), std::make_shared<TouchdownScoredEvent>(),
                              std::make_shared<WinGameEvent>(), std::make_shared<GameOverEvent>()};
  w.SetMainMenuOpen(true);
  // Set before the menu callback, so that the 7 in the first menu call proves the text was taken
  // from the profile.
  w.current->currentCredits = 7;
  w.hub->OnMainMenuSceneLoaded();
  EXPECT_EQ(heard, (std::vector<std::string>{"touchdown", "touchdown", "win", "over"}));
  EXPECT_TRUE(w.hub->inGameEventsQueue.empty());
  EXPECT_EQ(w.menu.calls[0], "SetCreditsTxt 7");
  // The queue is empty by now, so a second trigger must leave the count at four.
  w.hub->TriggerAllQueuedEvents();
  EXPECT_EQ(heard.size(), 4u);
}

TEST(Quests, FanOutAndSavingOnlyWithTheMenuOpen) {
  ProfileWorld w;
  w.monthly.progress = {{"mc_1", {{0, 3}}}};
  w.achievements.progress = {{"ach_1", {{1, 5}}}};
  GameSave::current = std::make_shared<GameSave>();
  GameSave::current->qD = {{"old", {}}};
  w.hub->SaveQuestData();  // menu closed: kept
  EXPECT_EQ(GameSave::current->qD.size(), 1u);
  w.SetMainMenuOpen(true);
  w.hub->SaveQuestData();
  // The fakes only append to the list they are given. Two entries therefore mean that "old" was
  // removed before the managers wrote; otherwise there would be three.
  ASSERT_EQ(GameSave::current->qD.size(), 2u);
  EXPECT_EQ(GameSave::current->qD[0].n, "mc_1");
  EXPECT_EQ(GameSave::current->qD[1].n, "ach_1");
  w.hub->ClearQuestData();
  EXPECT_EQ(Only(w.log.calls, "ClearQuestsProgress"),
            (std::vector<std::string>{"Monthly.ClearQuestsProgress", "Achievements.ClearQuestsProgress"}));
}

TEST(OnlineOpponents, SearchNeedsAVerifiedAccountAndAFoundMatchStarts) {
  ProfileWorld w;
  w.hub->StartMultiplayerSearch();
  EXPECT_EQ(w.backend.searches, 0);
  EXPECT_EQ(w.toasts.Count("You must be verified to compete online!"), 1u);
  w.backend.verified = true;
  w.hub->StartMultiplayerSearch();
  EXPECT_EQ(w.backend.searches, 1);

  // The sign-in state plays no part from here on: both callbacks build the opponent from this one
  // downloaded record and differ in the game type they start.
  auto r = std::make_shared<GameSave>();
  r->cs = "Rivals";
  GameSave::networkPlayerData = r;
  w.hub->OnNetworkFriendPlayerFound();
  EXPECT_EQ(w.hub->gameType, GameType::FriendlyChallenge);
  EXPECT_EQ(w.hub->AITeam->CitySchool, "Rivals");
  w.hub->OnMultiplayerMatchFound();
  EXPECT_EQ(w.hub->gameType, GameType::Multiplayer);
}

TEST(SessionHub, WakesOnceLoadsRegistriesAndAppliesVolumes) {
  ProfileWorld w;
  EXPECT_EQ(SessionManager::instance(), w.hub);
  ASSERT_NE(w.hub->j_srm, nullptr);
  EXPECT_EQ(w.hub->j_srm->GetItem("js_blue"), w.Get<JerseySet>("js_blue"));
  EXPECT_EQ(w.hub->p_rm->GetItem("d3"), w.Get<Play>("d3"));
  // A second hub while the first is alive must not take over the instance, nor load the volume
  // controls a second time.
  w.engine->CreateObject("Managers (2)")->AddComponent<SessionManager>();
  EXPECT_EQ(SessionManager::instance(), w.hub);
  w.engine->RunFrame();
  EXPECT_EQ(w.audio.loads, 1);

  // A later hub over the same content maps nothing twice.
  w.engine->Destroy(w.hub->gameObject());
  // The frame lets the destruction finish before the next hub wakes. From here on w.hub must not
  // be used.
  w.engine->RunFrame();
  LogCapture logs;
  SessionManager* next = w.engine->CreateObject("Managers (3)")->AddComponent<SessionManager>();
  EXPECT_EQ(SessionManager::instance(), next);
  // The registry is an asset of the database and outlives the hub, so it can still hold the
  // entries mapped by the first one.
  EXPECT_EQ(next->j_srm, w.Get<JerseySetResourceManager>("All Jersey Set Resource Manager"));
  EXPECT_FALSE(logs.Contains("Duplicate item found"));
}

TEST(NewAccounts, FirstRecordIsANewRecordWithTheStarterRoster) {
  ProfileWorld w;
  w.backend.id = "1111";
  w.SignIn(std::nullopt);
  ASSERT_EQ(w.uploader.uploads.size(), 1u);
  GameSave first;
  // Reads back the uploaded text and not the record in memory, since the text is what another
  // device would receive.
  ASSERT_TRUE(GameSaveFromJson(w.uploader.uploads.front(), &first));
  // What an opponent downloading this account would play against, and its start values.
  ASSERT_EQ(first.pDS.size(), 24u);
  EXPECT_EQ(first.pDS.front().n, "Default 0");
  EXPECT_EQ(first.ts, 1);
  EXPECT_EQ(first.lPG, "1/1/0001 12:00:00 AM");
  EXPECT_EQ(first.dcC, (std::vector<std::string>(3, "1/1/0001 12:00:00 AM")));
  EXPECT_EQ(w.current->trainingSlots, 1);
}

TEST(NewAccounts, EachStartsFromTheDefaultProfile) {
  ProfileWorld w;
  w.backend.id = "1111";
  w.SignIn(std::nullopt);
  ASSERT_TRUE(w.hub->isPlayerAuthenticated);
  ASSERT_EQ(w.uploader.uploads.size(), 1u);  // the first record is uploaded
  // Changes a number, a list and a member of the nested team, so that a reset which misses one of
  // these kinds shows up after the second sign-in.
  w.current->IncrementCredits(900);
  w.current->AddNewJerseySetBundle("j_gold");
  w.current->playerTeam->CitySchool = "First Town";
  w.hub->SavePlayerProfile();

  w.backend.id = "2222";
  w.SignIn(std::nullopt);
  // The same profile object serves both accounts, so whatever the second sign-in fails to
  // overwrite would leak from the first account.
  PlayerProfile& p = *w.current;
  EXPECT_EQ(p.currentCredits, 0);
  EXPECT_EQ(p.allOwnedJerseySetBundles, (std::vector<std::string>{"j0"}));
  EXPECT_EQ(p.playerTeam->CitySchool, "Embertown");
  EXPECT_NE(GameSave::current, nullptr);
  EXPECT_EQ(GameSave::current->c, 0);
  // Device files are named by player id, so the second account must leave the first one's file in
  // place.
  EXPECT_TRUE(std::filesystem::exists(SaveLoad::Global().DeviceFilePath("1111")));
  EXPECT_TRUE(std::filesystem::exists(SaveLoad::Global().DeviceFilePath("2222")));

  // A device file for an existing account: no upload and no start.
  size_t uploads = w.uploader.uploads.size();
  int starts = w.login.starts;
  LogCapture logs;
  w.hub->CreateLocalSaveFileOnly();
  EXPECT_TRUE(logs.Contains("Creating local save file for existing account, new device..."));
  EXPECT_EQ(w.uploader.uploads.size(), uploads);
  EXPECT_EQ(w.login.starts, starts);
}

// Reads in binary so that the bytes compare exactly, without newline translation. A file that
// can't be opened gives an empty string, which is why the caller asserts its existence first.
std::string ReadFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(WholeSession, FromANewAccountThroughARestartAndANewMonth) {
  // Declared outside both blocks: it has to outlive the first world so that the second one finds
  // the same device file and preferences. Everything else must pass through the two strings, as
  // the statics are reset between worlds.
  TempDir app;
  std::string cloudText, deviceBytes;
  {
    ProfileWorld w(app.path());
    w.backend.verified = true;
    // No cloud file: a first record from the default profile.
    w.SignIn(std::nullopt);
    ASSERT_TRUE(w.hub->isPlayerAuthenticated);
    EXPECT_EQ(w.login.starts, 1);
    PlayerProfile& p = *w.current;
    EXPECT_EQ(p.playerTeam->CitySchool, "Embertown");
    EXPECT_EQ(p.playerTeam->playerDataSets.size(), 24u);
    EXPECT_EQ(p.allOwnedJerseySetBundles, (std::vector<std::string>{"j0"}));
    EXPECT_EQ(GameSave::current->sM, 7);  // the first start-up ran the monthly reset

    // A match pays out; the queued events wait for the main menu.
    p.AddExperience(70);
    p.IncrementCredits(500);
    p.IncrementTrophies(30);
    p.AddNewJerseySetBundle("j_gold");
    w.hub->inGameEventsQueue.push_back(std::make_shared<WinGameEvent>());
    size_t uploadsBefore = w.uploader.uploads.size();
    // Moves the device clock just before the save; the record's save time, checked below as 9:00
    // PM, comes from it.
    w.localNow = *DateTime::FromParts(2026, 7, 14, 21, 0, 0);
    w.hub->SavePlayerProfile();
    EXPECT_EQ(w.uploader.uploads.size(), uploadsBefore + 1);
    ASSERT_TRUE(std::filesystem::exists(w.DeviceFile()));
    cloudText = w.uploader.uploads.back();
    GameSave uploaded;
    ASSERT_TRUE(GameSaveFromJson(cloudText, &uploaded));
    EXPECT_EQ(uploaded.c, 500);
    EXPECT_EQ(uploaded.exp, 70);
    EXPECT_EQ(uploaded.sT, "7/14/2026 9:00:00 PM");
    EXPECT_EQ(uploaded.aOJS, (StringArray{std::vector<std::string>{"j0", "j_gold"}}));
    deviceBytes = ReadFile(w.DeviceFile());
  }
  {
    // Restart: the same text downloads, the same device file is found, and it is August.
    ProfileWorld w(app.path());
    w.backend.verified = true;
    w.backend.month = 8;
    w.localNow = *DateTime::FromParts(2026, 8, 2, 10, 0, 0);
    // Neither tearing down the first world nor building the second may touch the device file.
    EXPECT_EQ(ReadFile(w.DeviceFile()), deviceBytes);
    LogCapture logs;
    // Both copies come from the same save and carry the same time. The tie goes to the device, and
    // for a verified account that forces an upload.
    w.SignIn(cloudText);
    ASSERT_TRUE(w.hub->isPlayerAuthenticated);
    EXPECT_TRUE(logs.Contains("Using local data file instead of cloud for newest version...Forcing new upload"));
    EXPECT_TRUE(logs.Contains("Clearing Season Pass Data for reset...."));
    PlayerProfile& p = *w.current;
    EXPECT_EQ(p.currentCredits, 500);
    // 70 experience lies past the 60 needed to leave level 0.
    EXPECT_EQ(p.currentLevel, 1);
    EXPECT_EQ(p.currentTrophies, 30);
    EXPECT_EQ(p.allOwnedJerseySets.size(), 2u);
    EXPECT_EQ(GameSave::current->sM, 8);
    EXPECT_FALSE(w.uploader.uploads.empty());  // the forced upload and the reset's save

    // The main menu opens: queued match events reach their listeners in order.
    w.hub->inGameEventsQueue = {std::make_shared<WinGameEvent>(), std::make_shared<WinGameEvent>()};
    // Starts the count at 3, so the two queued wins are the fourth and the fifth. Credits rise by
    // 50 in total, so the fourth pays nothing.
    p.dailyWins = 3;
    w.SetMainMenuOpen(true);
    w.hub->TriggerAllQueuedEvents();
    EXPECT_EQ(p.dailyWins, 5);
    EXPECT_EQ(p.currentCredits, 500 + 50);  // the fifth win of the day, league Biddy
    EXPECT_TRUE(w.hub->inGameEventsQueue.empty());
  }
}

}  // namespace
}  // namespace kx::test
