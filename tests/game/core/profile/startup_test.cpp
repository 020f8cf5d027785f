// Start-up: the choice between the cloud and the device copy, load and save, the monthly
// reset, the daily-win reset and the opponent profile.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/storage/atomic_file.h"
#include "game/career/career_assets.h"
#include "game/core/registries.h"
#include "game/core/save_device_file.h"
#include "game/core/save_json.h"
#include "profile_world.h"

namespace kx::test {
namespace {

// Start-up shows this text as a toast, so the test looks for it among the fake toasts and not in
// the log.
constexpr const char* kNoRecord = "Could not load player profile data: GameSave not found!";

// Builds a record that differs from the defaults only in what the choice between copies looks at.
// The credits serve as a marker: after start-up they tell which copy the profile was loaded from.
std::shared_ptr<GameSave> Record(const std::string& savedAt, int32_t credits, bool verified) {
  auto r = std::make_shared<GameSave>();
  r->sT = savedAt;
  r->c = credits;
  r->AV = verified;
  r->sM = 7;  // the fake server's month: no monthly reset here
  return r;
}

TEST(CopyChoice, NewerSaveWinsAndATieGoesToTheDevice) {
  struct Case {
    const char* label;
    // A missing cloud time means that there is no cloud record at all, while an unreadable text is
    // a record with a bad save time. The device time must be set in each case, as it is
    // dereferenced without a check.
    std::optional<std::string> cloudTime, deviceTime;
    bool verified;
    int32_t credits;  // 100: the cloud copy, 200: the device copy
    // One upload is forced only when a cloud copy existed, lost to the device copy, and the
    // account is verified.
    size_t forcedUploads;
  };
  // An unreadable time ranks like the earliest possible one. "yesterday" therefore loses to a July
  // cloud save, while "not a time" against 1/1/0001 12:00:00 AM counts as a tie and goes to the
  // device.
  const Case cases[] = {
      {"equal times, verified", "7/1/2026 10:00:00 AM", "7/1/2026 10:00:00 AM", true, 200, 1},
      {"equal times, unverified", "7/1/2026 10:00:00 AM", "7/1/2026 10:00:00 AM", false, 200, 0},
      {"device newer", "7/1/2026 10:00:00 AM", "7/1/2026 10:00:01 AM", true, 200, 1},
      {"cloud newer", "7/1/2026 10:00:01 AM", "7/1/2026 10:00:00 AM", true, 100, 0},
      {"unreadable device time", "7/1/2026 10:00:00 AM", "yesterday", true, 100, 0},
      {"unreadable cloud time", "not a time", "1/1/0001 12:00:00 AM", true, 200, 1},
      {"no cloud copy", std::nullopt, "7/1/2026 10:00:00 AM", true, 200, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ProfileWorld w;
    w.backend.verified = c.verified;
    // The record's verified flag matches the backend's, so the extra upload for a newly verified
    // account can't mix into the counts.
    if (c.cloudTime) GameSave::current = Record(*c.cloudTime, 100, c.verified);
    GameSave::currentLocal = Record(*c.deviceTime, 200, c.verified);
    LogCapture logs;
    w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
    EXPECT_TRUE(w.hub->isPlayerAuthenticated);
    EXPECT_EQ(w.login.starts, 1);
    EXPECT_EQ(w.current->currentCredits, c.credits);
    // Whichever copy wins, start-up leaves both static pointers and the profile on one shared
    // record, so later changes can't drift apart.
    EXPECT_EQ(GameSave::current, GameSave::currentLocal);
    EXPECT_EQ(w.current->cloudGameData, GameSave::current);
    EXPECT_EQ(w.uploader.uploads.size(), c.forcedUploads);
    // The two messages compare a cloud with a device copy, so they are checked only when both
    // exist; the credits marker then says which one must appear.
    if (c.cloudTime) {
      EXPECT_EQ(logs.Contains("Using local data file instead of cloud for newest version...Forcing new upload"),
                c.credits == 200);
      EXPECT_EQ(logs.Contains("Using cloud data file instead of local for newest version...Forcing new local save"),
                c.credits == 100);
    }
    EXPECT_EQ(logs.Contains("Using local data file instead of cloud for unverified user..."), !c.verified);
  }
}

// With both records null there is nothing to load. Start-up must end with a toast, leave the
// player unauthenticated and not invent a record, because a save of such a record could overwrite
// a real one.
TEST(CopyChoice, NeitherCopyStopsTheStartUpAndWritesNothing) {
  ProfileWorld w;
  SaveLoad::Global().LoadLocalDataFile(w.backend.id);  // no device file: the device copy is null too
  ASSERT_EQ(GameSave::currentLocal, nullptr);
  w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
  EXPECT_FALSE(w.hub->isPlayerAuthenticated);
  EXPECT_EQ(w.login.starts, 0);
  EXPECT_EQ(w.toasts.Count(kNoRecord), 1u);
  EXPECT_EQ(GameSave::current, nullptr);
  EXPECT_FALSE(std::filesystem::exists(w.DeviceFile()));
  EXPECT_TRUE(w.uploader.uploads.empty());
  // Saves stay refused afterwards, directly and through the hub.
  w.current->SaveGameData();
  w.hub->SavePlayerProfile();
  EXPECT_FALSE(std::filesystem::exists(w.DeviceFile()));
  // The device-only record lives in the preferences, so a refused save must not create this file
  // either.
  EXPECT_FALSE(std::filesystem::exists(w.folder / "prefs.json"));
}

// A storage of its own: device files and preferences in its own folder, its own uploader.
struct OwnStorage {
  // The callbacks hold the world by reference, so the world must outlive this object. Both
  // storages report the same player id, which leaves the folder, the preferences and the records
  // as the things that keep them apart.
  explicit OwnStorage(const ProfileWorld& w) {
    saves.Configure({.preferences = &prefs,
                     .data_folder = folder.path(),
                     .uploader = &uploader,
                     .player_id = [&w] { return w.backend.id; },
                     .local_now = [&w] { return w.localNow; }});
  }
  // Decodes what was last saved to this storage's folder, under the fake backend's default id. The
  // checks don't stop the test: on failure they report the error and the caller goes on with the
  // record as it stands.
  GameSave DeviceFile() const {
    GameSave s;
    std::string bytes, error;
    EXPECT_EQ(ReadWholeFile(saves.DeviceFilePath("1234"), SaveLimits::kMaxTextBytes, &bytes, &error), ReadStatus::Ok) << error;
    EXPECT_TRUE(DecodeDeviceFile(bytes, &s, &error)) << error;
    return s;
  }
  // Members are built in this order and destroyed in reverse. The folder must come before the
  // preferences, which take their path from it, and the records before the storage that refers to
  // them.
  TempDir folder;
  Preferences prefs{folder.path() / "prefs.json"};
  FakeUploader uploader;
  SaveRecords records;
  SaveLoad saves{records};
};

TEST(Storage, TwoProfilesOnTheirOwnStoragesAtOnceNeverMeet) {
  ProfileWorld w;
  w.backend.verified = true;
  // A second local profile with a team of its own, from a second load of the same content.
  AssetDatabase db2(w.data.path());
  // The types have to be registered before LoadAll, which needs them to build the assets.
  RegisterContentTypes(db2);
  RegisterRegistryTypes(db2);
  RegisterPlayerProfileType(db2);
  RegisterCareerAssetTypes(db2);
  ASSERT_TRUE(db2.LoadAll().ok());
  PlayerProfile& a = *w.current;
  PlayerProfile& b = *db2.Get<PlayerProfile>(kCurrentPlayerProfileName);
  // If both profiles shared one team object, loading the second would overwrite the first one's
  // team and the separation below would prove nothing.
  ASSERT_NE(a.playerTeam.get(), b.playerTeam.get());

  OwnStorage sa(w), sb(w);
  // A: a cloud copy of this month with quest progress. B: only a device copy, last reset in
  // June, so its start-up runs the monthly reset and saves.
  sa.records.current = Record("7/1/2026 10:00:00 AM", 100, true);
  sa.records.current->qD = {{"mc_1", {{0, 3}}}};
  sb.records.currentLocal = Record("7/1/2026 10:00:00 AM", 200, true);
  sb.records.currentLocal->sM = 6;
  sb.records.currentLocal->qD = {{"mc_2", {{0, 5}}}};
  // The storage is chosen before Init, because Init reads the records from it and may already save
  // to it during the monthly reset. The hub is left out, as it drives only the world's own
  // profile.
  a.UseStorage(sa.saves);
  b.UseStorage(sb.saves);
  ASSERT_TRUE(a.Init());
  ASSERT_TRUE(b.Init());
  EXPECT_EQ(a.currentCredits, 100);
  EXPECT_EQ(b.currentCredits, 200);
  EXPECT_EQ(a.cloudGameData, sa.records.current);
  EXPECT_EQ(b.cloudGameData, sb.records.current);
  EXPECT_EQ(sa.records.current->qD.size(), 1u);  // A's month: kept
  EXPECT_TRUE(sb.records.current->qD.empty());   // B's reset cleared its own record only
  EXPECT_EQ(sb.records.current->sM, 7);
  ASSERT_EQ(sb.uploader.uploads.size(), 1u);  // the reset's save
  EXPECT_TRUE(sa.uploader.uploads.empty());

  // Both save with the main menu open: the quest managers write into each one's own record.
  w.SetMainMenuOpen(true);
  w.monthly.progress = {{"mc_9", {{1, 2}}}};
  a.IncrementCredits(5);
  b.IncrementCredits(7);
  a.SaveGameData();
  b.SaveGameData();
  // The managers' progress replaces the old list: A's earlier mc_1 entry is gone and only mc_9
  // remains.
  EXPECT_EQ(sa.records.current->qD, w.monthly.progress);
  EXPECT_EQ(sb.records.current->qD, w.monthly.progress);
  // Loaded 100 and added 5 for A, loaded 200 and added 7 for B. A mix-up of records or folders
  // would show another sum.
  EXPECT_EQ(sa.DeviceFile().c, 105);
  EXPECT_EQ(sb.DeviceFile().c, 207);
  // The latest upload is taken because B already has one from its reset, made before the credits
  // were added.
  GameSave uploadedA, uploadedB;
  ASSERT_TRUE(GameSaveFromJson(sa.uploader.uploads.back(), &uploadedA));
  ASSERT_TRUE(GameSaveFromJson(sb.uploader.uploads.back(), &uploadedB));
  EXPECT_EQ(uploadedA.c, 105);
  EXPECT_EQ(uploadedB.c, 207);
  // Both use the same key, as they share the player id; only the separate preferences objects keep
  // the entries from replacing each other.
  EXPECT_NE(sa.prefs.GetString("LOCAL_PLAYER_DATA1234"), "");
  EXPECT_NE(sb.prefs.GetString("LOCAL_PLAYER_DATA1234"), "");

  // The game's records and storage saw none of it.
  EXPECT_EQ(GameSave::current, nullptr);
  EXPECT_EQ(GameSave::currentLocal, nullptr);
  EXPECT_EQ(LocalSaveData::current, nullptr);
  EXPECT_TRUE(w.uploader.uploads.empty());
  EXPECT_FALSE(std::filesystem::exists(w.DeviceFile()));
  EXPECT_FALSE(std::filesystem::exists(w.folder / "prefs.json"));
}

// A record with every member away from its default and consistent with the world's content.
GameSave FullRecord(const ProfileWorld& w) {
  GameSave s;
  s.cJS = "js_blue";
  s.cL = "logo_green";
  s.cs = "Harbor City";
  s.m = "Gulls";
  s.aOJS = std::vector<std::string>{"j0", "j_pack"};
  s.aOL = std::vector<std::string>{"l0", "l_pack"};
  s.aOP = std::vector<std::string>{};  // written from the profile's authored play bundles (none)
  s.offP = std::vector<std::string>{"o9", "o10", "o11", "o12", "o13", "o14", "o15", "o16"};
  // Listed in descending order, so a save that sorts the plays or falls back to the playbook's own
  // order is noticed.
  s.defP = std::vector<std::string>{"d16", "d15", "d14", "d13", "d12", "d11", "d10", "d9"};
  s.lPG = "7/14/2026 8:15:00 PM";  // same day of the month as the device clock
  s.rJC = 4;
  s.cA = std::vector<std::string>{"ach_a"};
  s.cSC = std::vector<std::string>{"mc_1", "mc_2"};
  s.cSR = std::vector<std::string>{"tier_3"};
  s.fA = std::vector<std::string>{"ach_b"};
  s.fSR = std::vector<std::string>{"tier_1", "tier_2"};
  s.dcC = std::vector<std::string>{"7/14/2026 9:00:00 AM", kNeverText, "7/13/2026 11:59:59 PM"};
  s.ts = 3;
  s.exp = 1000;
  s.sExp = 450;
  // Asked from the level system and not written as a number, so that it stays in step with the
  // experience of 1000 above.
  s.lvl = w.levels->GetLevelForXP(1000);
  s.c = 12345;
  s.d = 67;
  s.t = 2600;
  s.l = 8;
  s.lGP = 11;
  s.lGW = 7;
  s.oGP = 5;
  s.oGW = 2;
  s.cW = 1;
  s.pF = 321;
  s.pA = 123;
  s.tS = 40;
  s.fGM = 9;
  s.fGA = 12;
  s.iG = 6;
  s.iT = 4;
  s.lFG = 52;
  s.mPY = 410;
  s.mRY = 190;
  s.mP = 56;
  s.sI = true;
  s.sM = 7;
  // One player for each of 24 positions. Player 23 has the random skin colour and player 10 a time
  // text, so the rarer values pass through the round trip as well.
  for (int p = 0; p < 24; ++p)
    s.pDS.push_back({static_cast<Position>(p), p + 2, "Player " + std::to_string(p),
                     p == 23 ? SkinColor::Random : SkinColor::Dark, p == 10 ? "7/15/2026 1:00:00 AM" : ""});
  s.qD = {{"mc_3", {{0, 4}, {1, 2}}}, {"ach_c", {{0, 9}}}};
  s.sD.currentWeek = 5;
  s.sD.wins = 3;
  s.sD.losses = 1;
  s.sD.passingYards = 900;
  s.sD.longFG = 44;
  s.sMWI = 0;
  s.AV = true;
  s.sT = "7/14/2026 9:00:00 AM";
  s.dW = 3;
  return s;
}

TEST(LoadAndSave, RoundTripKeepsEveryMember) {
  ProfileWorld w;
  w.backend.verified = true;
  GameSave original = FullRecord(w);
  // The start-up gets a copy, so the original stays unchanged for the comparisons at the end.
  GameSave::current = std::make_shared<GameSave>(original);
  // Both pointers name one record, so the choice between copies ends in a tie and can't affect the
  // result.
  GameSave::currentLocal = GameSave::current;
  w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
  ASSERT_TRUE(w.hub->isPlayerAuthenticated);

  PlayerProfile& p = *w.current;
  EXPECT_EQ(p.playerTeam->CitySchool, "Harbor City");
  EXPECT_EQ(p.playerTeam->jerseySet->name(), "js_blue");
  EXPECT_EQ(p.playerTeam->teamLogoSprite->name(), "logo_green");
  EXPECT_EQ(p.playerTeam->playbook->offensivePlays[0]->name(), "o9");
  EXPECT_EQ(p.allOwnedJerseySets.size(), 4u);  // j0: red; j_pack: red, blue, green
  EXPECT_EQ(p.currentLevel, 10);
  // Level 10 begins at 983 experience, so the record's 1000 lies inside it.
  EXPECT_EQ(p.baseLevelExperience, 983);
  EXPECT_EQ(p.nextLevelExperience, w.levels->GetXPforLevel(11));
  EXPECT_EQ(p.currentLeague, League::Semi_Pro);
  EXPECT_EQ(p.dailyWins, 3);  // same day of the month: kept
  EXPECT_EQ(w.season.season.stats.currentWeek, 5);

  // The main menu is closed here, so the save leaves the quest list as loaded; with the menu open
  // the fakes' empty progress would replace it.
  p.SaveGameData();
  GameSave saved = *GameSave::current;
  EXPECT_EQ(saved.sT, "7/14/2026 9:30:00 AM");  // stamped with the device clock
  // The save time is the one member that is meant to change. Putting the old value back lets a
  // single text comparison cover all the others.
  saved.sT = original.sT;
  EXPECT_EQ(GameSaveToJson(saved), GameSaveToJson(original));

  // The device file and the device-only record hold the same.
  SaveLoad::Global().LoadLocalDataFile(w.backend.id);
  ASSERT_NE(GameSave::currentLocal, nullptr);
  // Repeats the comparison on the record read back from disk, which also covers the encoding of
  // the device file.
  GameSave fromFile = *GameSave::currentLocal;
  fromFile.sT = original.sT;
  EXPECT_EQ(GameSaveToJson(fromFile), GameSaveToJson(original));
}

TEST(LoadAndSave, NewRecordDefaultsAndFallbacks) {
  ProfileWorld w;
  auto r = std::make_shared<GameSave>();
  r->ts = 0;
  // Three completion times are expected, so a list of two is dropped as a whole and replaced by
  // three empty entries.
  r->dcC = std::vector<std::string>{"a", "b"};
  // tier_2 stands in both the completed and the finished list. Loading keeps it as finished,
  // removes it from the completed ones and logs the conflict, leaving only tier_1 there.
  r->cSR = std::vector<std::string>{"tier_1", "tier_2"};
  r->fSR = std::vector<std::string>{"tier_2"};
  r->cJS = "js_unknown";
  // Both slots end up holding o2 for different reasons: slot 0 by name from the record, slot 1
  // because the unknown name leaves the play that was already there.
  r->offP = std::vector<std::string>{"o2", "no_such_play"};
  r->lPG = "0";
  r->sM = 7;
  GameSave::current = r;
  // Creates the device-only record before start-up, as the team's location below is taken from it.
  SaveLoad::Global().LoadOldLocalSavedData();
  LogCapture logs;
  w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
  PlayerProfile& p = *w.current;
  Team& team = *p.playerTeam;
  EXPECT_EQ(team.CitySchool, "Embertown");
  EXPECT_EQ(team.teamMascot, "Lanterns");
  EXPECT_EQ(team.teamLocation, "Embertown");    // from the new device-only record defaults
  EXPECT_EQ(team.jerseySet->name(), "js_red");  // unknown name: the default team's set
  EXPECT_EQ(team.teamLogoSprite->name(), "logo_red");
  EXPECT_EQ(team.playerDataSets.size(), 24u);  // the default team's roster
  EXPECT_EQ(team.playbook->offensivePlays[0]->name(), "o2");
  EXPECT_EQ(team.playbook->offensivePlays[1]->name(), "o2");  // unknown play keeps the slot
  EXPECT_TRUE(logs.Contains("Couldn't find no_such_play in prm..."));
  EXPECT_EQ(p.trainingSlots, 1);
  EXPECT_EQ(p.dailyChallengeCompletionTimes, std::vector<std::string>(3));
  EXPECT_EQ(p.completedSeasonRewards, (std::vector<std::string>{"tier_1"}));
  EXPECT_TRUE(logs.Contains("KX: Discrepency found in Season Reward Completed/Finished -  tier_2"));
  EXPECT_EQ(p.lastPlayedGame, kNeverText);
  EXPECT_EQ(w.season.season.stats.currentWeek, 1);  // week 0 of a new record fixed to 1
  EXPECT_TRUE(logs.Contains("Season data week 1 was 0..."));
  EXPECT_EQ(p.currentLevel, 0);
  EXPECT_EQ(p.baseLevelExperience, 0);
  // With no experience the profile sits at level 0, whose range runs from 0 up to the 60 needed
  // for the next level.
  EXPECT_EQ(p.nextLevelExperience, 60);
}

TEST(LoadAndSave, StartUpOrderAndListeners) {
  ProfileWorld w;
  GameSave::current = Record("7/1/2026 10:00:00 AM", 0, false);
  w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
  // Both quest managers are initialised before either is told that the profile is loaded, and the
  // roster managers follow last. Comparing the whole log also shows that no quest save took place.
  EXPECT_EQ(w.log.calls,
            (std::vector<std::string>{"Monthly.Init", "Achievements.Init", "Monthly.OnPlayerProfileLoaded",
                                      "Achievements.OnPlayerProfileLoaded", "TeamManager.Init", "TrainingManager.Init"}));
  EXPECT_EQ(w.season.newSeasons, 1);
  EXPECT_EQ(w.realtime.migrationChecks, 1);
  EXPECT_EQ(w.hub->gameConfigToUse, w.hub->quickplayGameConfig);
  // A second start-up in the same run does not subscribe the daily-win counter twice; without
  // a login screen the main menu is not loaded.
  SessionLinks::Get().loginScreen = nullptr;
  LogCapture logs;
  w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
  EXPECT_TRUE(logs.Contains("Start loading is null..."));
  EXPECT_EQ(w.login.starts, 1);
  // Start from zero so that the count reveals the number of subscriptions: one win gives 1 with a
  // single listener and would give 2 with a doubled one.
  w.current->dailyWins = 0;
  w.bus.TriggerEvent(WinGameEvent());
  EXPECT_EQ(w.current->dailyWins, 1);
}

TEST(LoadAndSave, VerifyingTheAccountUploadsOnce) {
  ProfileWorld w;
  w.backend.verified = true;
  // The backend reports a verified account while both records still say unverified, which is how
  // start-up recognises the first login after verifying. The cloud copy is an hour newer and wins,
  // a case that forces no upload by itself, so the one counted below belongs to the verification.
  GameSave::current = Record("7/1/2026 10:00:00 AM", 10, false);
  GameSave::currentLocal = Record("7/1/2026 9:00:00 AM", 20, false);
  LogCapture logs;
  w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
  EXPECT_TRUE(logs.Contains("User logged in for first time since verifying account... Handling it."));
  EXPECT_TRUE(GameSave::current->AV);
  ASSERT_EQ(w.uploader.uploads.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(w.DeviceFile()));
}

// The world's clock stands at July 14, and only the day number is compared. A game on June 14
// therefore counts as played today, while one on July 13 clears the wins.
TEST(DailyWins, ResetOnlyWhenTheDayOfTheMonthDiffers) {
  struct Case {
    const char* lastPlayed;
    int32_t after;
  };
  const Case cases[] = {
      {"7/14/2026 11:00:00 PM", 4},  // same day
      {"6/14/2026 8:00:00 AM", 4},   // another month, same day of the month: kept
      {"7/13/2026 11:59:59 PM", 0},
      {kNeverText, 0},  // day 1
      {"garbage", 4},   // unreadable: unchanged
  };
  for (const Case& c : cases) {
    ProfileWorld w;
    w.current->lastPlayedGame = c.lastPlayed;
    w.current->dailyWins = 4;
    // Called directly, without a start-up, so the two fields set above are not replaced by a
    // loaded record.
    w.current->DailyWinsSetup();
    EXPECT_EQ(w.current->dailyWins, c.after) << c.lastPlayed;
  }
}

TEST(MonthlyReset, Table) {
  struct Case {
    int32_t storedMonth, serverMonth, trophies;
    bool reset;
    int32_t trophiesAfter, laurelsAfter;
  };
  // In the third row 5300 trophies are 300 over the limit, so the laurels go from 2 to 302. The
  // last row stores December against January: any difference in month triggers the reset, not just
  // a higher number.
  const Case cases[] = {
      {0, 7, 100, true, 100, 2},      // a new record resets at its first start-up
      {7, 7, 5300, false, 5300, 2},   // same month: nothing
      {6, 7, 5300, true, 5000, 302},  // the excess over 5,000 becomes laurels
      {12, 1, 5000, true, 5000, 2},   // exactly 5,000 stays
  };
  for (const Case& c : cases) {
    // Packs both months into one number for the failure message, for example 1201 for a stored 12
    // and a server month of 1.
    SCOPED_TRACE(c.storedMonth * 100 + c.serverMonth);
    ProfileWorld w;
    w.backend.month = c.serverMonth;
    // The new month window and the replacement of the quest list both need an open main menu.
    w.SetMainMenuOpen(true);
    auto r = Record("7/1/2026 10:00:00 AM", 0, false);
    r->sM = c.storedMonth;
    r->t = c.trophies;
    r->l = 2;
    // This flag, the experience and the season lists start out filled, so a reset that skips one
    // of them is seen.
    r->sI = true;
    r->sExp = 900;
    r->cSC = std::vector<std::string>{"mc_1"};
    r->cSR = std::vector<std::string>{"tier_4"};
    r->fSR = std::vector<std::string>{"tier_1"};
    r->cA = std::vector<std::string>{"ach_1"};
    r->fA = std::vector<std::string>{"ach_2"};
    r->qD = {{"ach_3", {{0, 1}}}};
    GameSave::current = r;
    LogCapture logs;
    w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
    PlayerProfile& p = *w.current;
    EXPECT_EQ(logs.Contains("Clearing Season Pass Data for reset...."), c.reset);
    EXPECT_EQ(GameSave::current->sM, c.serverMonth);
    EXPECT_EQ(p.currentTrophies, c.trophiesAfter);
    EXPECT_EQ(p.currentLaurels, c.laurelsAfter);
    EXPECT_EQ(p.seasonInitialized, !c.reset);
    EXPECT_EQ(p.monthlyChallengeExperiencePoints, c.reset ? 0 : 900);
    EXPECT_EQ(p.completedSeasonChallenges.empty(), c.reset);
    EXPECT_EQ(p.finishedSeasonRewards.empty(), c.reset);
    // Achievements are not tied to the month, so both lists come through the reset unchanged.
    EXPECT_EQ(p.completedAchievements, (std::vector<std::string>{"ach_1"}));
    EXPECT_EQ(p.finishedAchievements, (std::vector<std::string>{"ach_2"}));
    EXPECT_EQ(std::count(w.menu.calls.begin(), w.menu.calls.end(), "ShowNewMonthWindow"), c.reset ? 1 : 0);
    // The records are unverified and no device copy exists, so nothing but the reset writes a
    // device file here.
    EXPECT_EQ(std::filesystem::exists(w.DeviceFile()), c.reset);  // the reset saves
    if (c.reset) {
      // The quest managers wrote their (empty) progress while the menu is open.
      EXPECT_TRUE(GameSave::current->qD.empty());
    }
    // The expected league comes from the trophies before the reset, so a player cut from 5300 to
    // 5000 keeps the league that belongs to 5300.
    EXPECT_EQ(p.currentLeague, LeagueManager::GetCurrentLeague(c.trophies));  // not recomputed
  }
}

TEST(MonthlyReset, WaitsForTheServerClock) {
  ProfileWorld w;
  // As long as the server clock is unknown the month can't be compared. Start-up then leaves the
  // season alone and subscribes to the first server time.
  w.backend.clockKnown = false;
  auto r = Record("7/1/2026 10:00:00 AM", 0, false);
  r->sM = 6;
  r->sI = true;
  GameSave::current = r;
  w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
  EXPECT_TRUE(w.current->seasonInitialized);
  EXPECT_EQ(GameSave::current->sM, 6);
  w.current->CheckSeasonChallengeStatus();  // still unknown: nothing
  EXPECT_EQ(GameSave::current->sM, 6);
  // A second start-up before the clock arrives does not subscribe again.
  w.hub->OnPlayerAuthenticatedAndFilesDownloaded();
  EXPECT_EQ(w.backend.timeFirstSaved.size(), 1u);
  // The record still says month 6, so the arrival of month 8 runs the postponed reset through the
  // listener.
  w.backend.FirstServerTime(8);
  EXPECT_FALSE(w.current->seasonInitialized);
  EXPECT_EQ(GameSave::current->sM, 8);
}

TEST(Opponent, LoadsTheDownloadedTeamWithFallbacks) {
  ProfileWorld w;
  auto r = std::make_shared<GameSave>();
  r->cJS = "js_green";
  // A roster of one is taken as it is; it is not filled up to 24 from the default team.
  r->pDS = {{Position::QB, 9, "Ace", SkinColor::Dark, ""}};
  r->offP = std::vector<std::string>{"o9", "o10", "o11", "o12", "o13", "o14", "o15", "o16"};
  // The first name replaces slot 0, while the unknown second one leaves d2 in slot 1.
  r->defP = std::vector<std::string>{"d9", "no_such_play"};
  GameSave::networkPlayerData = r;
  LogCapture logs;
  w.network->LoadNetworkPlayerData();
  Team& team = *w.network->playerTeam;
  EXPECT_EQ(w.network->userDisplayName, "Rival");
  EXPECT_EQ(team.CitySchool, "Network Default");
  EXPECT_EQ(team.teamMascot, "Emberators");
  EXPECT_EQ(team.jerseySet->name(), "js_green");
  EXPECT_EQ(team.teamLogoSprite->name(), "logo_red");  // empty: the default team's logo
  // The downloaded plays go into the network profile's own playbook, so the shared default one is
  // not what the team points to.
  EXPECT_EQ(team.playbook.get(), w.network->myPlaybook.get());
  EXPECT_EQ(team.playbook->offensivePlays[7]->name(), "o16");
  EXPECT_EQ(team.playbook->defensivePlays[0]->name(), "d9");
  EXPECT_EQ(team.playbook->defensivePlays[1]->name(), "d2");
  EXPECT_TRUE(logs.Contains("Couldn't find no_such_play in prm..."));
  EXPECT_EQ(team.playerDataSets, r->pDS);

  // Without slots the opponent plays the default team's playbook.
  r->offP.reset();
  // The static pointer still refers to the same record, so clearing the offence there is seen by
  // the second load. The defence is still set, which shows that missing offensive slots alone are
  // enough to fall back.
  w.network->LoadNetworkPlayerData();
  EXPECT_EQ(team.playbook.get(), w.Get<Playbook>("pb_default"));

  // Only the network profile loads an opponent.
  logs.Clear();
  // Remembered to show that the refused call leaves the current profile's team untouched.
  std::string before = w.current->playerTeam->CitySchool;
  w.current->LoadNetworkPlayerData();
  EXPECT_TRUE(logs.Contains("Tried to load player data on non-network profile..."));
  EXPECT_EQ(w.current->playerTeam->CitySchool, before);
}

// Receives the synced values member by member, so its names and types have to match those of the
// saved record. It needs no common base class with that record.
struct SaveCopy {
  std::string cJS, cL, cs, m;
  StringArray aOJS, aOL, aOP, dcC, offP, defP, cA;
  std::string lPG;
  int32_t rJC = 0, ts = 0, sExp = 0, lGP = 0, lGW = 0, oGP = 0, oGW = 0, cW = 0, pF = 0, pA = 0, tS = 0, fGM = 0,
          fGA = 0, dW = 0, iG = 0, iT = 0, lFG = 0, mP = 0, mPY = 0, mRY = 0, sM = 0, sMWI = 0;
  bool sI = false;
  std::vector<QuestData> qD;
};

TEST(Opponent, RealtimeCopyTakesTheNamedFields) {
  ProfileWorld w;
  // The copy is taken from the profile's record, so setting that record directly is enough and no
  // start-up is needed.
  w.current->cloudGameData = std::make_shared<GameSave>(FullRecord(w));
  SaveCopy copy;
  // Filled with a value the record doesn't have, so that an accidental copy of this member would
  // be noticed.
  copy.cA = std::vector<std::string>{"kept"};
  w.current->SaveForMyServerSync(copy);
  const GameSave& s = *w.current->cloudGameData;
  EXPECT_EQ(copy.cJS, s.cJS);
  EXPECT_EQ(copy.offP, s.offP);
  EXPECT_EQ(copy.qD, s.qD);
  EXPECT_EQ(copy.mRY, s.mRY);
  EXPECT_EQ(copy.sM, s.sM);
  EXPECT_EQ(copy.cA, (StringArray{std::vector<std::string>{"kept"}}));  // not a synced field
}

}  // namespace
}  // namespace kx::test
