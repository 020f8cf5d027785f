/*
 * Runs player trainings that last real time. StartTrainingPlayer fixes an end time, keeps an entry
 * in playersInTraining and writes the end into the roster, so ContinueTrainingPlayer can rebuild
 * the entry after a restart. A routine calls TimeCheck at intervals, which completes what has run
 * out by the server clock; completion raises the level through TeamManager, removes the entry and
 * saves. The list and the roster's stored end times describe the same trainings and must change
 * together.
 */
#include "game/career/training_manager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "game/career/team_manager.h"
#include "game/core/content_names.h"
#include "game/core/event_manager.h"
#include "game/core/game_events.h"
#include "game/core/registries.h"
#include "career_support.h"

namespace kx {

namespace {
constexpr double kClockRetrySeconds = 2;
constexpr const char* kCheckRoutine = "TimeCheckRoutine";
constexpr const char* kRestartRoutine = "DelayedRestart";

/// The server clock when known, else the device's UTC clock.
DateTime ClockNow() {
  DateTime now;
  return career::ServerNow(now) ? now : DateTime::NowUtc();
}

Color ColorOf(const std::array<float, 4>& c) { return Color{c[0], c[1], c[2], c[3]}; }
}  // namespace

// The three parts simply add up, so 1 day, 2 hours and 30 minutes make 26.5 hours, and values such
// as 90 minutes are fine.
TimeSpan UpgradeTime::Duration() const {
  return std::chrono::days(Days) + std::chrono::hours(Hours) + std::chrono::minutes(Minutes);
}

void RegisterTrainingAssetTypes(AssetDatabase& db) {
  db.Register<UpgradeTimeDatabase>("UpgradeTimeDatabase", [](AssetReader& r, UpgradeTimeDatabase& a) {
    r.List("upgradeTimes", a.upgradeTimes, [](AssetReader& e, UpgradeTime& t) {
      e.Field("Days", t.Days);
      e.Field("Hours", t.Hours);
      e.Field("Minutes", t.Minutes);
      if (t.Days < 0) e.Fail("Days", "a training cannot last a negative time");
      if (t.Hours < 0) e.Fail("Hours", "a training cannot last a negative time");
      if (t.Minutes < 0) e.Fail("Minutes", "a training cannot last a negative time");
    });
  });
  db.Register<TrainingSettings>("TrainingSettings", [](AssetReader& r, TrainingSettings& a) {
    r.Ref("utdb", a.utdb);
    std::array<float, 4> c{};
    // A color is taken over only when the field was read; otherwise the default in the settings
    // stays.
    if (r.Field("notTrainingColor", c)) a.notTrainingColor = ColorOf(c);
    if (r.Field("trainingColor", c)) a.trainingColor = ColorOf(c);
  });
}

// Missing assets return at once because the later checks read through them. Problems within the
// tables are collected, so several can be reported together.
std::vector<AssetError> CheckTrainingContent(const AssetDatabase& db) {
  std::vector<AssetError> errors;
  const TrainingSettings* s = db.Get<TrainingSettings>(kTrainingSettingsAsset);
  if (!s) return {{"", "", std::string("missing the training settings \"") + kTrainingSettingsAsset + "\""}};
  if (!s->utdb) return {{s->name(), "utdb", "names no training durations"}};
  const PlayerUpgradeCostDatabase* costs = db.Get<PlayerUpgradeCostDatabase>(kPlayerUpgradeCostsName);
  if (!costs) return {{"", "", "missing the training-cost table"}};
  // The window charges the cost of a level and the manager needs that level's duration: both
  // tables describe the same levels.
  if (s->utdb->upgradeTimes.size() != costs->values.size())
    errors.push_back({s->utdb->name(), "upgradeTimes",
                      fmt::format("{} durations for {} training costs in \"{}\"", s->utdb->upgradeTimes.size(),
                                  costs->values.size(), costs->name())});
  for (size_t i = 0; i < costs->values.size(); ++i)
    if (costs->values[i] < 0)
      errors.push_back({costs->name(), fmt::format("values[{}]", i), "a training cannot cost a negative amount"});
  return errors;
}

void TrainingManager::Configure(const TrainingSettings& s) {
  utdb = s.utdb.get();
  notTrainingColor = s.notTrainingColor;
  trainingColor = s.trainingColor;
}

void TrainingManager::Init() {
  // Every profile start-up starts over: the slots are read again (slots bought since the last
  // start count from now) and the check routine restarts.
  PlayerProfile* profile = career::CurrentProfile();
  // Without a profile there is one slot.
  numTrainingSlots = profile ? profile->GetTrainingSlotCount() : 1;
  // Also ends a pending restart, so two check loops never run side by side.
  routines().StopAll();
  isInit = false;
  routines().Start(kCheckRoutine, [this] { return CheckLoop(); });
}

// Empties only the active list. The end times in the roster stay, and TeamManager::Init refills
// the list from them.
void TrainingManager::ClearTrainings() { playersInTraining.clear(); }

// Checks the trainings, then sleeps for minutesForTimeCheck; a value of 2 means 120 seconds. When
// the server clock is unknown it clears isInit and schedules a restart, and the loop leaves at its
// next turn unless that restart has stopped it earlier.
Routine TrainingManager::CheckLoop() {
  isInit = true;
  for (;;) {
    if (!isInit) co_return;
    if (GetIsTraining()) {
      DateTime now;
      if (career::ServerNow(now)) {
        TimeCheck();
        if (TrainingWindowLink* w = trainingWindow; w && w->IsOpen()) w->UpdateTrainingTimeText();
      } else {
        isInit = false;
        // Avoids starting a second restart while one is still waiting.
        if (!routines().IsRunning(kRestartRoutine))
          routines().Start(kRestartRoutine, [this] { return DelayedRestart(); });
      }
    }
    co_await WaitSeconds(minutesForTimeCheck * 60.0);
  }
}

// Waits briefly, then goes through Init, which starts a new check loop and so asks for the server
// time again.
Routine TrainingManager::DelayedRestart() {
  co_await WaitSeconds(kClockRetrySeconds);
  Init();
}

// Starts the training that takes a player from the current level to the next. The level is the
// index into the duration table: with 10 entries, levels 0 to 9 can train and level 10 cannot. All
// refusals come before the first change, so a false result leaves the list and roster untouched.
bool TrainingManager::StartTrainingPlayer(const PlayerData& pd) {
  if (!CanTrainNewPlayer()) {
    LogError("Error: too many players in training...");
    return false;
  }
  // A player at the top of the table cannot train.
  if (!utdb || pd.lvl < 0 || pd.lvl >= static_cast<int32_t>(utdb->upgradeTimes.size())) return false;
  TeamManager* team = TeamManager::instance();
  if (!team || !team->FindPlayer(pd.p)) {
    LogError("KX: no roster player to train at " + std::string(EnumName(pd.p)));
    return false;
  }
  const TimeSpan duration = utdb->upgradeTimes[static_cast<size_t>(pd.lvl)].Duration();
  timeRemainingSpan = duration;
  const double seconds = std::chrono::duration<double>(duration).count();
  // The end is an absolute time, so the training goes on while the game is closed.
  const DateTime end = ClockNow().AddSeconds(seconds);
  playersInTraining.push_back({pd, end});
  // The notification is timed by the local clock, separately from the stored end. Its level
  // matches the single step OnCompleteTraining adds.
  if (NotificationLink* n = SessionLinks::Get().notifications)
    n->SendExplicitDelayedNotification(
        "Training Complete!", fmt::format("Your {0} has finished training, now level {1}!", EnumName(pd.p), pd.lvl + 1),
        career::LocalNow().AddSeconds(seconds), trainingNotificationID);
  // Must come before the save below, or the stored roster would not know about the training.
  team->OnStartTraining(pd.p, end.ToString());
  if (EventManager* bus = EventManager::Instance()) bus->QueueEvent(PlayerStartedTrainingEvent(pd.p));
  career::SaveProfile();
  return true;
}

// Re-enters a training from the roster's stored end time, without a new duration, notification or
// save.
void TrainingManager::ContinueTrainingPlayer(const PlayerData& pd) {
  const std::optional<DateTime> end = DateTime::Parse(pd.tts);
  if (!end) {
    // Not a training end: left as stored rather than completed for free.
    LogError("KX: unreadable training end of " + std::string(EnumName(pd.p)) + ": \"" + pd.tts + "\"");
    return;
  }
  if (IsPlayerInTraining(pd.p)) return;  // one entry per position
  playersInTraining.push_back({pd, *end});
  // Completes the training right away if its end passed while the game was closed.
  TimeCheck();
}

// Uses the server clock only; while it is unknown, nothing completes. An end exactly equal to now
// waits for the next check.
void TrainingManager::TimeCheck() {
  DateTime now;
  if (!career::ServerNow(now)) return;
  // Finished entries are copied out first, because CompleteTraining erases from playersInTraining
  // and would break a loop running over it.
  std::vector<TrainingInfo> ended;
  for (const TrainingInfo& t : playersInTraining)
    if (Between(now, t.endTime) < TimeSpan::zero()) ended.push_back(t);
  for (const TrainingInfo& t : ended) CompleteTraining(t);
}

void TrainingManager::CompleteTraining(const TrainingInfo& trainee) {
  // Copied before the entry is erased, so the position stays valid even if trainee refers to a
  // list element.
  const Position p = trainee.playerData.p;
  TeamManager* team = TeamManager::instance();
  const bool found = team && team->OnCompleteTraining(p);
  if (SessionLinks::Get().mainMenu) {
    if (found)
      career::Toast("Congrats! Your " + TeamManager::GetFullPlayerPositionName(static_cast<int32_t>(p)) + " finished training!",
                    AnnouncementColor::Green());
    else career::Toast("Error in the training manager!", AnnouncementColor::Red());
  }
  // Removed even when no roster player was found; otherwise each later check would try the same
  // entry again.
  RemovePlayerFromTrainingList(p);
  if (EventManager* bus = EventManager::Instance()) bus->QueueEvent(PlayerCompletedTrainingEvent(p));
  career::SaveProfile();
  if (TrainingWindowLink* w = trainingWindow; w && w->IsOpen()) w->CloseWindow();
}

// Removes the first entry for the position and does nothing when there is none.
void TrainingManager::RemovePlayerFromTrainingList(Position p) {
  auto it = std::find_if(playersInTraining.begin(), playersInTraining.end(),
                         [p](const TrainingInfo& t) { return t.playerData.p == p; });
  if (it != playersInTraining.end()) playersInTraining.erase(it);
}

bool TrainingManager::IsPlayerInTraining(Position p) const {
  return std::any_of(playersInTraining.begin(), playersInTraining.end(),
                     [p](const TrainingInfo& t) { return t.playerData.p == p; });
}

// One unit per full ten minutes left, at least one, plus one more: 95 minutes give 9 + 1 = 10,
// while 5 minutes or an end already passed give 1 + 1 = 2. A position that is not training gets
// the fixed value kNotTrainingFinishNowCost.
int32_t TrainingManager::GetFinishNowCost(Position p) const {
  for (const TrainingInfo& t : playersInTraining) {
    if (t.playerData.p != p) continue;
    const double minutes = std::chrono::duration<double, std::ratio<60>>(Between(ClockNow(), t.endTime)).count();
    // Computed wide and clamped: a far end must not wrap into a small or negative price.
    const double cost = std::trunc(std::max(minutes / 10.0, 1.0)) + 1.0;
    return cost >= static_cast<double>(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                            : static_cast<int32_t>(cost);
  }
  return kNotTrainingFinishNowCost;
}

}  // namespace kx
