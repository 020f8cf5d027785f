/*
 * Gives access to the signed-in player's team: roster, playbook, names and looks, plus the
 * recovery wait between games. Init takes the team from the current profile and must run again
 * when the profile changes, since nearly everything else works through myTeam and does nothing or
 * returns an empty value without it. Training is shared with TrainingManager: this class stores
 * the end time and level in the roster, the other keeps the list of active trainings and decides
 * when one is over. The setters do not save the profile.
 */
#include "game/career/team_manager.h"

#include <array>

#include "engine/core/log.h"
#include "game/career/training_manager.h"
#include "career_support.h"

namespace kx {

namespace {
// Indexed by the numeric value of Position, so the order must follow that enum: index 10 is the
// quarterback. The size is fixed at 24; a removed name would leave a null pointer at the end,
// which cannot be turned into a string.
constexpr std::array<const char*, 24> kPositionNames = {"Left Tackle",
                                                        "Left Guard",
                                                        "Center",
                                                        "Right Guard",
                                                        "Right Tackle",
                                                        "Tight End",
                                                        "Running Back",
                                                        "Wide Receiver 1",
                                                        "Wide Receiver 2",
                                                        "Wide Receiver 3",
                                                        "Quarterback",
                                                        "Left Defensive End",
                                                        "Left Defensive Tackle",
                                                        "Right Defensive Tackle",
                                                        "Right Defensive End",
                                                        "Left Linebacker",
                                                        "Middle Lineback",
                                                        "Right Linebacker",
                                                        "Left Corner",
                                                        "Left Safety",
                                                        "Right Safety",
                                                        "Right Corner",
                                                        "Kicker",
                                                        "Kick Returner"};
}  // namespace

void TeamManager::Awake() { SessionLinks::Get().roster = this; }

// Leaves the link alone when another manager has already taken it over.
void TeamManager::OnDestroy() {
  if (SessionLinks::Get().roster == this) SessionLinks::Get().roster = nullptr;
}

// The order matters: the old training list is cleared before the new roster's trainings are
// entered, because an entry left from before would block the same position. Without a profile, the
// team is null and the list stays empty.
void TeamManager::Init() {
  PlayerProfile* profile = career::CurrentProfile();
  myTeam = profile ? profile->playerTeam.get() : nullptr;
  lastPlayedGame = profile ? profile->lastPlayedGame : std::string();
  // The trainings are rebuilt from this profile's roster alone: nothing of an earlier
  // sign-in's list survives.
  if (TrainingManager* training = TrainingManager::instance()) training->ClearTrainings();
  HandlePlayersInTraining();
}

void TeamManager::TrainingManagerInit() {
  if (TrainingManager* training = TrainingManager::instance()) training->Init();
}

// A non-empty tts marks a player whose training has not been completed yet. Trainings that ran out
// while the game was closed are finished from here as well, if the server time is known.
void TeamManager::HandlePlayersInTraining() {
  TrainingManager* training = TrainingManager::instance();
  if (!myTeam || !training) return;
  // A copy: completing a training changes the roster while the loop runs.
  const std::vector<PlayerData> roster = myTeam->playerDataArray;
  for (const PlayerData& pd : roster)
    if (!pd.tts.empty()) training->ContinueTrainingPlayer(pd);
}

// Works out whether the team has rested long enough. The wait is a quarter of the summed player
// levels, in minutes and rounded down: 24 players at level 5 give 120 / 4 = 30 minutes. A team
// with no stored game may play at once.
void TeamManager::HandleRecoveryTime() {
  PlayerProfile* profile = career::CurrentProfile();
  const std::string stored = profile ? profile->lastPlayedGame : std::string();
  if (stored.empty()) {
    lastPlayedGame = DateTime::MinValue().ToString();
    canPlay = true;
    return;
  }
  lastPlayedGame = stored;
  int64_t levels = 0;
  if (myTeam)
    for (const PlayerData& pd : myTeam->playerDataArray) levels += pd.lvl;
  recoveryTime = static_cast<int32_t>(levels / 4);
  // Strictly below zero: at the exact end of the wait the team is still locked.
  canPlay = GetRecoveryTimeRemaining() < TimeSpan::zero();
}

// Time left until the team may play, negative once the wait is over. With a game at 12:00 and a
// recoveryTime of 30, a call at 12:10 gives 20 minutes. It uses the recoveryTime last set by
// HandleRecoveryTime, so call that first after roster levels change.
TimeSpan TeamManager::GetRecoveryTimeRemaining() {
  // An empty text is a team that never played online (the minimum date), not a locked one.
  if (lastPlayedGame.empty()) lastPlayedGame = DateTime::MinValue().ToString();
  const std::optional<DateTime> played = DateTime::Parse(lastPlayedGame);
  if (!played) {
    LogError("Error parsing date time last played game");
    // An unreadable date counts as the longest possible wait, so it locks play instead of allowing
    // it.
    return TimeSpan::max();
  }
  const DateTime end = played->AddSeconds(static_cast<double>(recoveryTime) * 60.0);
  DateTime now;
  // Falls back to the device clock while the server time is unknown.
  if (!career::ServerNow(now)) now = DateTime::NowUtc();
  return Between(now, end);
}

// Replaces the play in an existing slot; the list never grows, so the slot must already be there.
// Special plays are refused without a log entry, a bad slot with one.
bool TeamManager::SetPlay(Play& newPlay, int32_t slot) {
  Playbook* book = GetPlaybook();
  if (!book || newPlay.sideOfBall == SideOfBall::Special) return false;
  std::vector<AssetRef<Play>>& list = newPlay.sideOfBall == SideOfBall::Offense ? book->offensivePlays : book->defensivePlays;
  if (slot < 0 || slot >= static_cast<int32_t>(list.size())) {
    LogError("KX: playbook slot out of range: " + std::to_string(slot));
    return false;
  }
  list[static_cast<size_t>(slot)] = AssetRef<Play>(&newPlay);
  return true;
}

// Returns the first player at the position as a pointer into the roster vector. Do not keep it
// across changes that add or remove players.
PlayerData* TeamManager::FindPlayer(Position p) {
  if (!myTeam) return nullptr;
  for (PlayerData& pd : myTeam->playerDataArray)
    if (pd.p == p) return &pd;
  return nullptr;
}

// Stores the end time as text, which ContinueTrainingPlayer parses again after the next sign-in.
// The caller saves the profile.
bool TeamManager::OnStartTraining(Position p, const std::string& time) {
  PlayerData* pd = FindPlayer(p);
  if (!pd) return false;
  pd->tts = time;
  return true;
}

// Raises the level and clears tts together. If the text stayed, the next Init would take the
// training up again and give a second level.
bool TeamManager::OnCompleteTraining(Position p) {
  PlayerData* pd = FindPlayer(p);
  if (!pd) return false;
  ++pd->lvl;
  pd->tts.clear();
  return true;
}

// Out-of-range values give an empty name instead of reading past the table.
std::string TeamManager::GetFullPlayerPositionName(int32_t p) {
  return p >= 0 && p < static_cast<int32_t>(kPositionNames.size()) ? kPositionNames[static_cast<size_t>(p)] : "";
}

// Without a team the new value is dropped silently, here and in the setters below.
void TeamManager::SetName(const std::string& t) {
  if (myTeam) myTeam->CitySchool = t;
}
std::string TeamManager::GetName() const { return myTeam ? myTeam->CitySchool : ""; }
void TeamManager::SetMascot(const std::string& t) {
  if (myTeam) myTeam->teamMascot = t;
}
std::string TeamManager::GetMascot() const { return myTeam ? myTeam->teamMascot : ""; }
void TeamManager::SetLocation(const std::string& t) {
  if (myTeam) myTeam->teamLocation = t;
}
std::string TeamManager::GetLocation() const { return myTeam ? myTeam->teamLocation : ""; }
void TeamManager::SetHeadCoachName(const std::string& t) {
  if (myTeam) myTeam->headCoachName = t;
}
std::string TeamManager::GetHCName() const { return myTeam ? myTeam->headCoachName : ""; }
// The display name belongs to the profile, not the team, so it works without a team and is also
// passed to the backend.
void TeamManager::SetDisplayName(const std::string& t) {
  if (PlayerProfile* p = career::CurrentProfile()) p->userDisplayName = t;
  if (BackendLink* backend = SessionLinks::Get().backend) backend->UpdateUserDisplayName(t);
}
std::string TeamManager::GetDisplayName() const {
  PlayerProfile* p = career::CurrentProfile();
  return p ? p->userDisplayName : "";
}
void TeamManager::SetLogoSprite(SpriteAsset* logo) {
  if (myTeam) myTeam->teamLogoSprite = AssetRef<SpriteAsset>(logo);
}
SpriteAsset* TeamManager::GetLogoSprite() const { return myTeam ? myTeam->teamLogoSprite.get() : nullptr; }
void TeamManager::SetJerseySet(JerseySet* set) {
  if (myTeam) myTeam->jerseySet = AssetRef<JerseySet>(set);
}
JerseySet* TeamManager::GetJerseySet() const { return myTeam ? myTeam->jerseySet.get() : nullptr; }
Playbook* TeamManager::GetPlaybook() const { return myTeam ? myTeam->playbook.get() : nullptr; }

}  // namespace kx
