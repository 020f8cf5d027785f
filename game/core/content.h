#pragma once
// The shared content model: teams, playbooks, plays, formations, jersey sets, match rules and
// per-team match statistics. All are authored assets (data/), identified by asset name; code
// reads them and changes only a few fields of the player's own team and playbook at run time.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"
#include "game/core/enums.h"
#include "game/core/player_data.h"

namespace kx {

/// Sprites and palette textures are image assets; the renderer decodes them.
using SpriteAsset = ImageAsset;
using PaletteTexture = ImageAsset;

/// Red, green, blue, alpha, each 0..1.
using ColorRGBA = std::array<float, 4>;

/// Field units, relative to the team's group on the field.
struct Vector2 {
  float x = 0;
  float y = 0;
  bool operator==(const Vector2&) const = default;
};

/// One position's spot in a formation.
struct PositionInfo {
  Position position = Position::LT;
  Vector2 presnapLocation;
};

class Formation : public Asset {
 public:
  Formation() : positionsList(11) {}
  SideOfBall sideOfBall = SideOfBall::Offense;
  std::vector<PositionInfo> positionsList;  ///< 11 entries in a new formation
};

/// One position's orders in a play. The two states are player-state assets (type "State",
/// built by the match); an empty pre-snap state means the match's default one.
struct PlayData {
  Position position = Position::LT;
  Position playerToBlock = Position::LT;  ///< the opposing position blocked or covered
  AssetRef<Asset> presnapState;
  AssetRef<Asset> initialPlayState;
};

class Play : public Asset {
 public:
  Play() : positions(11) {}
  std::string playName;  ///< shown on the play-select button
  SideOfBall sideOfBall = SideOfBall::Offense;
  PlayType playType = PlayType::Run;
  AssetRef<Formation> formation;
  AssetRef<SpriteAsset> uiImage;
  std::vector<PlayData> positions;  ///< 11 entries in a new play

  /// The entry of `p` (the first whose position matches), or null.
  const PlayData* FindPosition(Position p) const;
};

class Playbook : public Asset {
 public:
  std::vector<AssetRef<Play>> offensivePlays;                   ///< the player's playbook has 8 slots
  std::map<std::string, Play*, std::less<>> offensivePlayDict;  ///< filled only by Init
  std::vector<AssetRef<Play>> defensivePlays;                   ///< 8 slots for the player's playbook
  std::map<std::string, Play*, std::less<>> defensivePlayDict;  ///< declared; nothing fills it
  AssetRef<Play> kickoff, kickReturn, punt, puntReturn, fieldGoal, fieldGoalBlock;

  /// Fills `offensivePlayDict` by asset name; a repeated name keeps the first and logs.
  void Init();
  /// The play of that asset name in the map; null for an empty name or one not in the map.
  Play* GetOffensivePlay(std::string_view name) const;
  Play* GetDefensivePlay(std::string_view name) const;
  /// A new copy of GetOffensivePlay(name) carrying its asset name; null when there is none.
  std::unique_ptr<Play> GetNewOffensePlayInstance(std::string_view name) const;
};

class JerseySet : public Asset {
 public:
  AssetRef<SpriteAsset> homeSample, awaySample;
  AssetRef<SpriteAsset> bigHomeSample, bigAwaySample;       ///< shown in the team and shop windows
  AssetRef<PaletteTexture> homePalette, awayPalette;        ///< field players' target palettes
  AssetRef<PaletteTexture> bigHomePalette, bigAwayPalette;  ///< overlay figures' palettes
  AssetRef<SpriteAsset> helmetSprite;
  ColorRGBA textColor{1, 1, 1, 1};
};

/// One team's statistics of the match in progress (the match owns one per side).
class GameStatsContainer : public Asset {
 public:
  int32_t score = 0, pointsFor = 0, totalOffensiveYardsGained = 0;
  int32_t passAttempts = 0, passesCompleted = 0, passingYards = 0, passingTouchdowns = 0, interceptionsThrown = 0;
  int32_t rushingAttempts = 0, rushingYards = 0, rushingTouchdowns = 0;
  int32_t specialTeamsTouchdowns = 0;
  int32_t fgMade = 0, fgAttempt = 0, longFG = 0;  ///< longFG in yards
  int32_t xpMade = 0, xpAttempt = 0;
  int32_t firstDowns = 0;
  int32_t punts = 0, puntYards = 0;
  int32_t turnovers = 0;
  int32_t pointsAllowed = 0;
  int32_t tacklesForLoss = 0, qbSacks = 0, interceptions = 0;
  int32_t penalties = 0, penaltyYards = 0;
  float timeOfPosession = 0;

  /// Every figure to zero except pointsFor and pointsAllowed (the match sets those at the end).
  void ClearStats();
};

class Team : public Asset {
 public:
  std::string CitySchool = "default";  ///< shown as the team's name
  std::string teamMascot = "default";
  std::string teamLocation = "default";
  std::string headCoachName = "default";
  AssetRef<SpriteAsset> teamLogoSprite;  ///< identified by the sprite's name
  AssetRef<JerseySet> jerseySet;
  AssetRef<Playbook> playbook;
  AssetRef<GameStatsContainer> gameStatsContainer;  ///< assigned by the match
  Controller controller = Controller::Player1;
  std::vector<PlayerData> playerDataSets;              ///< the roster as stored, one entry per position
  std::vector<PlayerData> playerDataArray;             ///< the working copy, read and changed by index
  FacingDirection direction = FacingDirection::Right;  ///< set by the match each half
  int32_t passingPercentage = 50;                      ///< percent threshold for the computer calling a pass

  /// playerDataArray = a copy of playerDataSets in list order.
  void Init();
  /// playerDataSets = the downloaded opponent's roster.
  void InitForNetworkGame(const std::vector<PlayerData>& roster);
  /// The last entry of playerDataSets whose position is `p`; an all-zero entry when none.
  PlayerData GetPlayerData(Position p) const;
  /// A new list copying playerDataArray in order (the roster written into the save record).
  std::vector<PlayerData> SavePlayerData() const;
};

/// The rules of one kind of match.
class GameConfiguration : public Asset {
 public:
  float quarterLength = 3;    ///< minutes per quarter
  int32_t playClockTime = 5;  ///< seconds
  bool runningClock = true;
  int32_t endOfQuarterDelay = 3;  ///< seconds
  float presnapDelay = 1.5f;      ///< seconds
  float playSelectTimer = 5;      ///< seconds
  float windSpeed = 0;
  float kickoffLOS = 15;  ///< yard line in the kicking team's half
  int32_t touchdownValue = 6;
  int32_t fieldGoalValue = 3;
  int32_t twoPointTryValue = 2;
  FacingDirection windDirection = FacingDirection::Right;
  int32_t winExp = 15;
  int32_t losingExp = 5;
  int32_t winCredits = 10;
  int32_t loseCredits = 5;
  int32_t winTrophies = 30;
  int32_t loseTrophies = -15;
  int32_t aiPlayerLevels = 3;
  float speedBoostPowerUpVal = 1.5f;
  float speedBoostTimer = 1;  ///< seconds
  float plowtruckTimer = 1;   ///< seconds
};

/// Registers the loaders of every type above with `db` (type names are the class names).
void RegisterContentTypes(AssetDatabase& db);

}  // namespace kx
