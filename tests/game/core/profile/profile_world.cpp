/*
 * Builds a self-contained game session for profile tests: it writes a small content tree to a
 * temporary folder, loads it, and connects fakes for toasts, backend, season and other services.
 * The constructor depends on its order: clear the globals, write and load the data, configure
 * saving, set the links, then create the engine and its managers. Tests then act on the public
 * members or use SignIn to run a new-player or returning-player start. The destructor takes the
 * engine down before it clears the globals, because these outlive any one world.
 */
#include "profile_world.h"

#include <atomic>
#include <fstream>

#include <gtest/gtest.h>
#include <unistd.h>

#include "game/career/career_assets.h"
#include "game/core/registries.h"

namespace kx::test {
namespace {

// Parent folders are created first, since opening an output file does not create them. The stream
// is a temporary, so the file is flushed and closed when the statement ends and can be read at
// once.
void Write(const std::filesystem::path& root, const std::string& relative, const std::string& text) {
  std::filesystem::path p = root / relative;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// Builds a JSON array of strings, for example ["a", "b"], or [] for no names. Nothing is escaped,
// so a name must not hold a quote or a backslash.
std::string Quoted(const std::vector<std::string>& names) {
  std::string out = "[";
  for (size_t i = 0; i < names.size(); ++i) out += (i ? ", \"" : "\"") + names[i] + "\"";
  return out + "]";
}

// Gives eight consecutive names as a JSON array: Plays('o', 1) yields "o1" to "o8".
std::string Plays(char side, int first) {
  std::vector<std::string> names;
  for (int i = first; i < first + 8; ++i) names.push_back(std::string(1, side) + std::to_string(i));
  return Quoted(names);
}

std::string Roster(const std::string& prefix) {
  std::string out = "[";
  // Makes 24 entries numbered 0 to 23, the same range as the Position enum. Names are the prefix
  // plus the number, such as "Default 0", and "c" alternates between 0 and 1.
  for (int p = 0; p < 24; ++p)
    out += (p ? ", " : "") + std::string("{\"p\": ") + std::to_string(p) + ", \"lvl\": 1, \"n\": \"" + prefix +
           std::to_string(p) + "\", \"c\": " + std::to_string(p % 2) + "}";
  return out + "]";
}

}  // namespace

size_t FakeToasts::Count(const std::string& text) const {
  size_t n = 0;
  // The comparison adds 1 or 0. Only an exact match of the whole text counts.
  for (const Toast& t : shown) n += t.text == text;
  return n;
}

void FakeBackend::FirstServerTime(int32_t serverMonth) {
  // Clock and month are set before the callbacks run, so a listener that reads them already sees
  // the server's values.
  clockKnown = true;
  month = serverMonth;
  for (auto& l : timeFirstSaved) l();
}

TempDir::TempDir() {
  // The process id keeps parallel test processes apart, and the counter separates several folders
  // within one process. The folder is removed before it is created in case an earlier process with
  // the same id left one behind.
  static std::atomic<int> counter{0};
  path_ = std::filesystem::temp_directory_path() /
          ("kx_profile_" + std::to_string(getpid()) + "_" + std::to_string(counter++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The overload with an error code keeps a failed deletion from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteWorldData(const std::filesystem::path& root) {
  // Holds just the three letters, not image data; the logo assets below all name this one file.
  Write(root, "img/logo.png", "png");
  for (const char* logo : {"logo_red", "logo_blue", "logo_green", "logo_gold"})
    Write(root, std::string("logos/") + logo + ".json",
          std::string(R"({"type": "Image", "name": ")") + logo + R"(", "file": "img/logo.png"})");
  for (const char* set : {"js_red", "js_blue", "js_green", "js_gold"})
    Write(root, std::string("jerseys/") + set + ".json", std::string(R"({"type": "JerseySet", "name": ")") + set + R"("})");
  Write(root, "registries/jerseys.json",
        R"({"type": "JerseySetResourceManager", "name": "All Jersey Set Resource Manager",
            "allItems": ["js_red", "js_blue", "js_green", "js_gold"]})");
  Write(root, "registries/logos.json",
        R"({"type": "SpriteSetResourceManager", "name": "All Logo Set Resource Manager",
            "allItems": ["logo_red", "logo_blue", "logo_green", "logo_gold"]})");
  Write(root, "bundles/j0.json", R"({"type": "StringDatabase", "name": "j0", "allItems": ["js_red"]})");
  // One set the registry does not know: skipped.
  Write(root, "bundles/j_pack.json",
        R"({"type": "StringDatabase", "name": "j_pack", "allItems": ["js_red", "js_blue", "js_missing", "js_green"]})");
  Write(root, "bundles/j_gold.json", R"({"type": "StringDatabase", "name": "j_gold", "allItems": ["js_gold"]})");
  Write(root, "bundles/l0.json", R"({"type": "SpriteBundle", "name": "l0", "allItems": ["logo_red"]})");
  Write(root, "bundles/l_pack.json", R"({"type": "SpriteBundle", "name": "l_pack", "allItems": ["logo_red", "logo_blue"]})");

  // Registers 32 plays, o1 to o16 and d1 to d16, while the playbooks below take only the first
  // eight of each side. That leaves plays that exist but belong to no playbook.
  std::vector<std::string> all;
  for (char side : {'o', 'd'})
    for (int i = 1; i <= 16; ++i) {
      std::string n = std::string(1, side) + std::to_string(i);
      all.push_back(n);
      Write(root, "plays/" + n + ".json",
            R"({"type": "Play", "name": ")" + n + R"(", "playName": ")" + n + R"(", "sideOfBall": )" +
                (side == 'o' ? "0" : "1") + "}");
    }
  // Written after the loop because the registry lists the names collected there.
  Write(root, "registries/plays.json",
        R"({"type": "PlayResourceManager", "name": "All Plays Resource Manager", "allItems": )" + Quoted(all) + "}");
  for (const char* book : {"pb_current", "pb_default", "pb_network"})
    Write(root, std::string("playbooks/") + book + ".json",
          std::string(R"({"type": "Playbook", "name": ")") + book + R"(", "offensivePlays": )" + Plays('o', 1) +
              R"(, "defensivePlays": )" + Plays('d', 1) + "}");

  // The current and network teams carry nothing but a name; only the default team below has a
  // city, mascot, logo, jersey, playbook and roster.
  Write(root, "teams/team_current.json", R"({"type": "Team", "name": "team_current"})");
  Write(root, "teams/team_network.json", R"({"type": "Team", "name": "team_network"})");
  Write(root, "teams/team_default.json",
        R"({"type": "Team", "name": "team_default", "CitySchool": "Embertown", "teamMascot": "Lanterns",
            "teamLogoSprite": "logo_red", "jerseySet": "js_red", "playbook": "pb_default",
            "playerDataSets": )" +
            Roster("Default ") + "}");
  for (const char* ai : {"ai_1", "ai_2", "ai_3"})
    Write(root, std::string("teams/") + ai + ".json",
          std::string(R"({"type": "Team", "name": ")") + ai + R"(", "CitySchool": ")" + ai + R"("})");
  Write(root, "teams/prebuilt.json",
        R"({"type": "TeamsDatabase", "name": "Prebuilt Teams", "teamsList": ["ai_1", "ai_2", "ai_3"]})");
  // Has no teamsList at all, which gives tests a database without teams.
  Write(root, "teams/none.json", R"({"type": "TeamsDatabase", "name": "No Teams"})");
  for (const char* rules : {"Default Rules", "Quick Play Rules", "Multiplayer Rules", "Season Rules"})
    Write(root, std::string("rules/") + rules + ".json",
          std::string(R"({"type": "GameConfiguration", "name": ")") + rules + R"("})");

  // The profileType numbers follow the ProfileType enum: 0 is Local, 1 is Network and 2 is
  // Default. Each profile has its own team and playbook, so a change to one does not show up in
  // another.
  Write(root, "profiles/current.json",
        R"({"type": "PlayerProfile", "name": "Current Player Profile", "profileType": 0,
            "playerTeam": "team_current", "myPlaybook": "pb_current"})");
  Write(root, "profiles/default.json",
        R"({"type": "PlayerProfile", "name": "Default Player Profile", "profileType": 2,
            "playerTeam": "team_default", "myPlaybook": "pb_default",
            "allOwnedJerseySetBundles": ["j0"], "allOwnedLogoBundles": ["l0"],
            "allOwnedPlayBundles": ["pb_default"]})");
  Write(root, "profiles/network.json",
        R"({"type": "PlayerProfile", "name": "Network Player Profile", "profileType": 1,
            "playerTeam": "team_network", "myPlaybook": "pb_network"})");
  // The level tests rely on this maximum when they step from 99 to 100 and expect to stay there.
  Write(root, "career/level_system.json", R"({"type": "LevelSystemSettings", "name": "Level System", "MAX_LEVEL": 100})");
}

// These globals outlive a world and partly point into it. It runs both when a world is built and
// when it ends, so neither an earlier test's state nor a pointer to a destroyed member reaches the
// next one.
void ProfileWorld::ResetStatics() {
  GameSave::current.reset();
  GameSave::currentLocal.reset();
  GameSave::networkPlayerData.reset();
  LocalSaveData::current.reset();
  SessionLinks::Get() = SessionLinks();
  EventManager::SetInstance(nullptr);
  AssetDatabase::SetCurrent(nullptr);
}

// A folder passed in belongs to the caller and can outlast this world, so a second world built on
// it finds the saves and preferences of the first, like a restart of the game. The content data
// always goes to the world's own temporary folder.
ProfileWorld::ProfileWorld(std::optional<std::filesystem::path> dataFolder)
    : folder(dataFolder ? *dataFolder : appFolder.path()), db(data.path()) {
  ResetStatics();
  WriteWorldData(data.path());
  // The types are registered before LoadAll, which has to turn the "type" text of each file into
  // an object.
  RegisterContentTypes(db);
  RegisterRegistryTypes(db);
  RegisterPlayerProfileType(db);
  RegisterCareerAssetTypes(db);
  LoadReport report = db.LoadAll();
  // Uses EXPECT because the ASSERT macros return from the function and cannot be used in a
  // constructor. The rest of the setup therefore still runs after a failed load.
  EXPECT_TRUE(report.ok()) << report.ToString();
  AssetDatabase::SetCurrent(&db);
  EventManager::SetInstance(&bus);

  prefs = std::make_unique<Preferences>(folder / "prefs.json");
  SaveLoadServices services;
  services.preferences = prefs.get();
  services.data_folder = folder;
  services.uploader = &uploader;
  // The lambdas read the id and the time when they are called, so a test can change backend.id or
  // localNow after construction. They capture this, so they are valid only while the world exists.
  services.player_id = [this] { return backend.id; };
  services.local_now = [this] { return localNow; };
  SaveLoad::Global().Configure(services);

  // The fakes write to one shared log, so a test can check the order of calls across them; the
  // labels tell the two quest managers apart.
  roster.log = &log;
  monthly.log = &log;
  monthly.label = "Monthly";
  achievements.log = &log;
  achievements.label = "Achievements";
  SessionLinks& links = SessionLinks::Get();
  links.toasts = &toasts;
  links.backend = &backend;
  links.season = &season;
  links.roster = &roster;
  links.effects = &effects;
  links.realtime = &realtime;
  links.loginScreen = &login;
  links.audio = &audio;
  links.localNow = [this] { return localNow; };

  // Assets are found by the "name" in their JSON, not by file name: this one comes from
  // profiles/current.json.
  current = db.Get<PlayerProfile>("Current Player Profile");
  defaults = db.Get<PlayerProfile>("Default Player Profile");
  network = db.Get<PlayerProfile>("Network Player Profile");

  engine = std::make_unique<Engine>();
  // The scenes have empty builders, so both names are known to the engine without bringing in any
  // content.
  engine->scenes().Register("Game", [](Engine&) {});
  engine->scenes().Register("Main Menu", [](Engine&) {});
  {
    // The inner block sets the batch's lifetime: it covers all three managers and the assignment
    // of every hub field, and ends only after that.
    Engine::AwakeBatch batch(*engine);
    GameObject* root = engine->CreateObject("Managers");
    hub = root->AddComponent<SessionManager>();
    hub->currentPlayerProfile = current;
    hub->defaultPlayerProfile = defaults;
    hub->networkPlayerProfile = network;
    hub->defaultConfig = db.Get<GameConfiguration>("Default Rules");
    hub->quickplayGameConfig = db.Get<GameConfiguration>("Quick Play Rules");
    hub->multiplayerGameConfig = db.Get<GameConfiguration>("Multiplayer Rules");
    hub->seasonModeConfig = db.Get<GameConfiguration>("Season Rules");
    hub->allPrebuiltTeams = db.Get<TeamsDatabase>("Prebuilt Teams");
    hub->activeQuestManagers = {&monthly, &achievements};
    levels = root->AddComponent<LevelSystem>(db.Get<LevelSystemSettings>("Level System")->curve);
    leagues = root->AddComponent<LeagueManager>();
  }
}

ProfileWorld::~ProfileWorld() {
  // Destroyed explicitly while the links, the bus and the asset database are still set, so
  // components can use them during teardown. Left to the member destructors, it would go only
  // after ResetStatics.
  engine.reset();
  ResetStatics();
}

// An open menu is simply a link that is not null; closing it clears the link and leaves the fake
// with its recorded calls.
void ProfileWorld::SetMainMenuOpen(bool open) { SessionLinks::Get().mainMenu = open ? &menu : nullptr; }

// Depends on the backend's current id, so changing the id also changes the path.
std::filesystem::path ProfileWorld::DeviceFile() const { return SaveLoad::Global().DeviceFilePath(backend.id); }

// Without cloud text it takes the path of a new player and creates the first save. With text it
// follows a returning player: cloud save first, then the older local data, then the device file,
// and the hub is told last, when everything is loaded.
void ProfileWorld::SignIn(const std::optional<std::string>& cloudText) {
  if (!cloudText) {
    hub->CreateInitialGameSave();
    return;
  }
  std::string error;
  // A failed load is reported with its error text but does not stop the steps below.
  EXPECT_TRUE(SaveLoad::Global().LoadCloudSavedGame(*cloudText, &error)) << error;
  SaveLoad::Global().LoadOldLocalSavedData();
  SaveLoad::Global().LoadLocalDataFile(backend.id);
  hub->OnPlayerAuthenticatedAndFilesDownloaded();
}

}  // namespace kx::test
