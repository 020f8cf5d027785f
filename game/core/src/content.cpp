/*
 * Behaviour of the content types and the readers that fill them from asset data.
 * RegisterContentTypes gives the asset database one callback for each type, and these copy keyed
 * values and references into the members the methods then work on. A playbook turns its loaded
 * list of plays into a name lookup through Init, which has to run before plays can be found by
 * name. A team keeps two rosters: lookups by position read one, saving returns the other, and Init
 * copies the first over the second. Statistics are loaded and cleared through one shared table of
 * member pointers.
 */
#include "game/core/content.h"

#include "engine/core/log.h"
#include "game/core/asset_enums.h"

namespace kx {

// Returns the first entry for the position, or null when the play has none. The pointer aims into
// the positions vector, so it goes stale once that vector grows or is replaced.
const PlayData* Play::FindPosition(Position p) const {
  for (const PlayData& d : positions)
    if (d.position == p) return &d;
  return nullptr;
}

void Playbook::Init() {
  for (const AssetRef<Play>& play : offensivePlays) {
    // An empty slot in the list is skipped, since its name could not be read.
    if (!play) continue;
    // emplace leaves an existing key alone, so of two plays with the same name the first stays
    // reachable and the second only causes the warning. The dictionary is not cleared beforehand,
    // so a repeated Init keeps the old entries and warns for each play already in it.
    if (!offensivePlayDict.emplace(play->name(), play.get()).second)
      LogWarning("Duplicate item found creating dictionary for " + name());
  }
}

namespace {
// The transparent comparator std::less<> lets find take the string_view directly, without building
// a std::string. An empty or unknown name gives null.
Play* FindIn(const std::map<std::string, Play*, std::less<>>& dict, std::string_view name) {
  if (name.empty()) return nullptr;
  auto it = dict.find(name);
  return it == dict.end() ? nullptr : it->second;
}
}  // namespace

Play* Playbook::GetOffensivePlay(std::string_view name) const { return FindIn(offensivePlayDict, name); }
Play* Playbook::GetDefensivePlay(std::string_view name) const { return FindIn(defensivePlayDict, name); }

// Hands the caller its own copy of the play, so changing the copy's position list leaves the
// shared asset as loaded. An unknown name gives an empty pointer, which the caller must test.
std::unique_ptr<Play> Playbook::GetNewOffensePlayInstance(std::string_view name) const {
  Play* p = GetOffensivePlay(name);
  return p ? std::make_unique<Play>(*p) : nullptr;
}

namespace {
// Every integer figure of a statistics container, by its asset key.
using StatField = std::pair<const char*, int32_t GameStatsContainer::*>;
// Both the asset reader and ClearStats walk this table, so an integer figure added to the struct
// but not here would be neither loaded nor reset.
constexpr StatField kStatFields[] = {
    {"score", &GameStatsContainer::score},
    {"pointsFor", &GameStatsContainer::pointsFor},
    {"totalOffensiveYardsGained", &GameStatsContainer::totalOffensiveYardsGained},
    {"passAttempts", &GameStatsContainer::passAttempts},
    {"passesCompleted", &GameStatsContainer::passesCompleted},
    {"passingYards", &GameStatsContainer::passingYards},
    {"passingTouchdowns", &GameStatsContainer::passingTouchdowns},
    {"interceptionsThrown", &GameStatsContainer::interceptionsThrown},
    {"rushingAttempts", &GameStatsContainer::rushingAttempts},
    {"rushingYards", &GameStatsContainer::rushingYards},
    {"rushingTouchdowns", &GameStatsContainer::rushingTouchdowns},
    {"specialTeamsTouchdowns", &GameStatsContainer::specialTeamsTouchdowns},
    {"fgMade", &GameStatsContainer::fgMade},
    {"fgAttempt", &GameStatsContainer::fgAttempt},
    {"longFG", &GameStatsContainer::longFG},
    {"xpMade", &GameStatsContainer::xpMade},
    {"xpAttempt", &GameStatsContainer::xpAttempt},
    {"firstDowns", &GameStatsContainer::firstDowns},
    {"punts", &GameStatsContainer::punts},
    {"puntYards", &GameStatsContainer::puntYards},
    {"turnovers", &GameStatsContainer::turnovers},
    {"pointsAllowed", &GameStatsContainer::pointsAllowed},
    {"tacklesForLoss", &GameStatsContainer::tacklesForLoss},
    {"qbSacks", &GameStatsContainer::qbSacks},
    {"interceptions", &GameStatsContainer::interceptions},
    {"penalties", &GameStatsContainer::penalties},
    {"penaltyYards", &GameStatsContainer::penaltyYards},
};
}  // namespace

// Zeroes the table's figures except pointsFor and pointsAllowed, which carry over. A container
// with score 21, pointsFor 140 and pointsAllowed 98 comes out with 0, 140 and 98.
void GameStatsContainer::ClearStats() {
  for (const auto& [key, field] : kStatFields)
    if (field != &GameStatsContainer::pointsFor && field != &GameStatsContainer::pointsAllowed) this->*field = 0;
  // Not part of the table, so it needs its own reset here and its own read in
  // RegisterContentTypes.
  timeOfPosession = 0;
}

// Overwrites the roster that SavePlayerData returns with a copy of the one GetPlayerData reads;
// later changes to either do not reach the other.
void Team::Init() { playerDataArray = playerDataSets; }

// Replaces only the roster used for lookups. playerDataArray keeps its contents, so SavePlayerData
// does not return the network roster unless Init runs afterwards.
void Team::InitForNetworkGame(const std::vector<PlayerData>& roster) { playerDataSets = roster; }

// Searches from the back, so when a position is listed twice the later entry wins. A position with
// no entry gives a default PlayerData, not an error, and the result is a copy: editing it does not
// change the team.
PlayerData Team::GetPlayerData(Position p) const {
  for (auto it = playerDataSets.rbegin(); it != playerDataSets.rend(); ++it)
    if (it->p == p) return *it;
  return PlayerData{};
}

std::vector<PlayerData> Team::SavePlayerData() const { return playerDataArray; }

namespace {

// Shared by both roster lists of a team, so the two always have the same keys.
void ReadPlayerData(AssetReader& r, PlayerData& d) {
  ReadEnum(r, "p", d.p);
  r.Field("lvl", d.lvl);
  r.Field("n", d.n);
  ReadEnum(r, "c", d.c);
  r.Field("tts", d.tts);
}

void ReadVector2(AssetReader& r, std::string_view key, Vector2& v) {
  // The pair starts from the vector's present value, and v is written only when the read reports
  // success, so a failed read leaves it as it was.
  std::array<float, 2> xy{v.x, v.y};
  if (r.Field(key, xy)) v = Vector2{xy[0], xy[1]};
}

}  // namespace

void RegisterContentTypes(AssetDatabase& db) {
  db.Register<Formation>("Formation", [](AssetReader& r, Formation& f) {
    ReadEnum(r, "sideOfBall", f.sideOfBall);
    // The inner callback reads from e, the reader of one list element; using r there would look
    // the keys up on the formation instead.
    r.List("positionsList", f.positionsList, [](AssetReader& e, PositionInfo& p) {
      ReadEnum(e, "position", p.position);
      ReadVector2(e, "presnapLocation", p.presnapLocation);
    });
  });
  db.Register<Play>("Play", [](AssetReader& r, Play& p) {
    r.Field("playName", p.playName);
    ReadEnum(r, "sideOfBall", p.sideOfBall);
    ReadEnum(r, "playType", p.playType);
    r.Ref("formation", p.formation);
    r.Ref("uiImage", p.uiImage);
    r.List("positions", p.positions, [](AssetReader& e, PlayData& d) {
      ReadEnum(e, "position", d.position);
      ReadEnum(e, "playerToBlock", d.playerToBlock);
      e.Ref("presnapState", d.presnapState);
      e.Ref("initialPlayState", d.initialPlayState);
    });
  });
  db.Register<Playbook>("Playbook", [](AssetReader& r, Playbook& b) {
    r.RefList("offensivePlays", b.offensivePlays);
    r.RefList("defensivePlays", b.defensivePlays);
    r.Ref("kickoff", b.kickoff);
    r.Ref("kickReturn", b.kickReturn);
    r.Ref("punt", b.punt);
    r.Ref("puntReturn", b.puntReturn);
    r.Ref("fieldGoal", b.fieldGoal);
    r.Ref("fieldGoalBlock", b.fieldGoalBlock);
  });
  db.Register<JerseySet>("JerseySet", [](AssetReader& r, JerseySet& j) {
    r.Ref("homeSample", j.homeSample);
    r.Ref("awaySample", j.awaySample);
    r.Ref("bigHomeSample", j.bigHomeSample);
    r.Ref("bigAwaySample", j.bigAwaySample);
    r.Ref("homePalette", j.homePalette);
    r.Ref("awayPalette", j.awayPalette);
    r.Ref("bigHomePalette", j.bigHomePalette);
    r.Ref("bigAwayPalette", j.bigAwayPalette);
    r.Ref("helmetSprite", j.helmetSprite);
    r.Field("textColor", j.textColor);
  });
  db.Register<GameStatsContainer>("GameStatsContainer", [](AssetReader& r, GameStatsContainer& s) {
    // Each key of the table is read into the member its pointer names, so a new integer figure
    // needs no line here.
    for (const auto& [key, field] : kStatFields) r.Field(key, s.*field);
    r.Field("timeOfPosession", s.timeOfPosession);
  });
  db.Register<Team>("Team", [](AssetReader& r, Team& t) {
    r.Field("CitySchool", t.CitySchool);
    r.Field("teamMascot", t.teamMascot);
    r.Field("teamLocation", t.teamLocation);
    r.Field("headCoachName", t.headCoachName);
    r.Ref("teamLogoSprite", t.teamLogoSprite);
    r.Ref("jerseySet", t.jerseySet);
    r.Ref("playbook", t.playbook);
    r.Ref("gameStatsContainer", t.gameStatsContainer);
    ReadEnum(r, "controller", t.controller);
    r.List("playerDataSets", t.playerDataSets, ReadPlayerData);
    // Loaded on its own, but Team::Init replaces it with playerDataSets.
    r.List("playerDataArray", t.playerDataArray, ReadPlayerData);
    ReadEnum(r, "direction", t.direction);
    r.Field("passingPercentage", t.passingPercentage);
  });
  db.Register<GameConfiguration>("GameConfiguration", [](AssetReader& r, GameConfiguration& g) {
    r.Field("quarterLength", g.quarterLength);
    r.Field("playClockTime", g.playClockTime);
    r.Field("runningClock", g.runningClock);
    r.Field("endOfQuarterDelay", g.endOfQuarterDelay);
    r.Field("presnapDelay", g.presnapDelay);
    r.Field("playSelectTimer", g.playSelectTimer);
    r.Field("windSpeed", g.windSpeed);
    r.Field("kickoffLOS", g.kickoffLOS);
    r.Field("touchdownValue", g.touchdownValue);
    r.Field("fieldGoalValue", g.fieldGoalValue);
    r.Field("twoPointTryValue", g.twoPointTryValue);
    ReadEnum(r, "windDirection", g.windDirection);
    r.Field("winExp", g.winExp);
    r.Field("losingExp", g.losingExp);
    r.Field("winCredits", g.winCredits);
    r.Field("loseCredits", g.loseCredits);
    r.Field("winTrophies", g.winTrophies);
    r.Field("loseTrophies", g.loseTrophies);
    r.Field("aiPlayerLevels", g.aiPlayerLevels);
    r.Field("speedBoostPowerUpVal", g.speedBoostPowerUpVal);
    r.Field("speedBoostTimer", g.speedBoostTimer);
    r.Field("plowtruckTimer", g.plowtruckTimer);
  });
}

}  // namespace kx
