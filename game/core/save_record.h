#pragma once
// The player's one save record and the device-only companion record. The short field names
// are the JSON keys of the cloud text and the member names of the device file, in
// declaration order: renaming, retyping or reordering a field breaks existing saves.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/player_data.h"
#include "game/core/quest_data.h"
#include "game/core/season_data.h"

namespace kx {

/// Date-time text of the minimum date, which stands for "never".
inline constexpr const char* kNeverText = "1/1/0001 12:00:00 AM";

/// A string array that a record may hold no array in at all (null), which differs from an
/// empty one in the device file. Readers treat a missing array as empty.
using StringArray = std::optional<std::vector<std::string>>;

/// Bounds every reader enforces on outside input (opponents' and friends' records included)
/// before a record is handed out.
struct SaveLimits {
  static constexpr std::size_t kMaxTextBytes = 4u << 20;  ///< cloud text and device file
  static constexpr std::size_t kMaxStringBytes = 1024;    ///< any one string
  static constexpr std::size_t kMaxArrayEntries = 1024;   ///< any string array
  static constexpr std::size_t kMaxRosterEntries = 256;   ///< `pDS`
  static constexpr std::size_t kMaxQuestEntries = 1024;   ///< `qD`
  static constexpr std::size_t kMaxGoalEntries = 64;      ///< `qgd` of one quest
};

struct GameSave {
  std::string cJS;                                            ///< jersey set asset name (empty: the default profile's)
  std::string cL;                                             ///< logo sprite name (empty: the default profile's)
  std::string cs;                                             ///< city or school (empty: "Embertown")
  std::string m;                                              ///< mascot (empty: "Lanterns")
  StringArray aOJS = std::vector<std::string>{"j0"};          ///< owned jersey bundles
  StringArray aOL = std::vector<std::string>{"l0"};           ///< owned logo bundles
  StringArray aOP = std::vector<std::string>{""};             ///< owned playbooks; written, never read back
  StringArray offP = std::vector<std::string>(8);             ///< the eight offensive playbook slots
  StringArray defP = std::vector<std::string>(8);             ///< the eight defensive playbook slots
  std::string lPG = kNeverText;                               ///< last online match's coin toss (server clock)
  int32_t rJC = 0;                                            ///< recovery juices
  StringArray cA;                                             ///< achievements completed, not claimed
  StringArray cSC;                                            ///< monthly challenges completed this month
  StringArray cSR;                                            ///< season-pass rewards reached, not claimed
  StringArray fA;                                             ///< achievements claimed
  StringArray fSR;                                            ///< season-pass rewards claimed this month
  StringArray dcC = std::vector<std::string>(3, kNeverText);  ///< daily-challenge completion times
  int32_t ts = 1;                                             ///< training slots
  int32_t exp = 0;                                            ///< experience points
  int32_t sExp = 0;                                           ///< season-pass experience this month
  int32_t lvl = 1;                                            ///< level; written, never read back
  int32_t c = 0;                                              ///< credits
  int32_t d = 0;                                              ///< diamonds
  int32_t t = 0;                                              ///< trophies
  int32_t l = 0;                                              ///< laurels
  int32_t lGP = 0;                                            ///< quick-play matches played
  int32_t lGW = 0;                                            ///< quick-play matches won
  int32_t oGP = 0;                                            ///< online matches played
  int32_t oGW = 0;                                            ///< online matches won
  int32_t cW = 0;                                             ///< championships won
  int32_t pF = 0;                                             ///< career points for
  int32_t pA = 0;                                             ///< career points allowed
  int32_t tS = 0;                                             ///< career touchdowns
  int32_t fGM = 0;                                            ///< career field goals made
  int32_t fGA = 0;                                            ///< career field goals attempted
  int32_t iG = 0;                                             ///< career interceptions gained
  int32_t iT = 0;                                             ///< career interceptions thrown
  int32_t lFG = 0;                                            ///< longest field goal, yards
  int32_t mPY = 0;                                            ///< most passing yards in one match
  int32_t mRY = 0;                                            ///< most rushing yards in one match
  int32_t mP = 0;                                             ///< most points in one match
  bool sI = false;                                            ///< this month's challenges are set up
  int32_t sM = 0;               ///< month (1 to 12) of the last season-pass reset; 0: none yet
  std::vector<PlayerData> pDS;  ///< the roster
  std::vector<QuestData> qD;    ///< progress of unfinished monthly challenges and achievements
  SeasonData::Stats sD;         ///< the current season
  int32_t sMWI = 0;             ///< always 0; carried along by the realtime copy
  bool AV = false;              ///< the account is verified; only verified accounts upload
  std::string sT = kNeverText;  ///< time of the last save (device clock)
  int32_t dW = 0;               ///< matches won today

  bool operator==(const GameSave&) const = default;

  void SetAllOwnedJerseySets(std::vector<std::string> names) { aOJS = std::move(names); }
  void SetAllOwnedLogos(std::vector<std::string> names) { aOL = std::move(names); }
  /// Owned playbooks are not taken from here; kept for the record's interface.
  void SetAllOwnedPlaybooks(const std::vector<std::string>&) {}

  /// The record in use; null until one is downloaded or created (the game's records' slot).
  static std::shared_ptr<GameSave>& current;
  /// The device copy (after the first save, the same object as `current`).
  static std::shared_ptr<GameSave>& currentLocal;
  /// The last downloaded record of another player.
  static std::shared_ptr<GameSave>& networkPlayerData;
};

/// The device-only record, kept in the preferences store.
struct LocalSaveData {
  std::string teamLocation = "Embertown";
  std::string headCoachName = "Coach Ember";
  bool showWelcomeKX = true;  ///< show the main menu's welcome screen

  bool operator==(const LocalSaveData&) const = default;

  /// The record in use (the game's records' slot).
  static std::shared_ptr<LocalSaveData>& current;
};

/// The records in use: the one the profile maps to and from, the device copy, the last
/// downloaded record of another player and the device-only record. The game keeps one set,
/// `Global()`, whose slots `GameSave::current` and its peers name; a test may keep its own.
struct SaveRecords {
  std::shared_ptr<GameSave> current;
  std::shared_ptr<GameSave> currentLocal;
  std::shared_ptr<GameSave> networkPlayerData;
  std::shared_ptr<LocalSaveData> localSaveData;

  /// The game's records.
  static SaveRecords& Global();
};

namespace save_detail {
// Constant-initialised, so the references below are bound before any code runs.
inline constinit SaveRecords gGameRecords{};
}  // namespace save_detail

inline SaveRecords& SaveRecords::Global() { return save_detail::gGameRecords; }
inline std::shared_ptr<GameSave>& GameSave::current = save_detail::gGameRecords.current;
inline std::shared_ptr<GameSave>& GameSave::currentLocal = save_detail::gGameRecords.currentLocal;
inline std::shared_ptr<GameSave>& GameSave::networkPlayerData = save_detail::gGameRecords.networkPlayerData;
inline std::shared_ptr<LocalSaveData>& LocalSaveData::current = save_detail::gGameRecords.localSaveData;

}  // namespace kx
