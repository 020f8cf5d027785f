/*
 * Ties one player's name label to the team roster and to the training events. Init finds the
 * player's roster index by position, writes name and level into the text fields and picks the name
 * colour; after that the two event handlers recolour the name. The index set by LoadPlayerData is
 * shared state: Record turns it into a roster entry for the methods that read one, so loading has
 * to come first.
 */
#include "game/career/player_manager.h"

#include "engine/core/log.h"
#include "game/career/team_manager.h"
#include "game/career/training_manager.h"
#include "game/core/event_manager.h"

namespace kx {

void PlayerManager::Start() {
  if (EventManager* bus = EventManager::Instance()) {
    bus->AddListener(this, &PlayerManager::OnPlayerStartedTraining);
    bus->AddListener(this, &PlayerManager::OnPlayerCompletedTraining);
  }
}

void PlayerManager::OnDestroy() {
  if (EventManager* bus = EventManager::Instance()) {
    bus->RemoveListener(this, &PlayerManager::OnPlayerStartedTraining);
    bus->RemoveListener(this, &PlayerManager::OnPlayerCompletedTraining);
  }
}

// The order matters: LoadPlayerData sets the index that the label and Record() rely on, and isinit
// is set last because the event handlers ignore events until then.
void PlayerManager::Init() {
  LoadPlayerData();
  UpdatePlayerNameUI();
  const TrainingManager* training = TrainingManager::instance();
  if (training) {
    // A roster entry with a non-empty tts gets the training colour; an empty tts or a missing
    // entry gets the other one.
    const PlayerData* pd = Record();
    SetNameColor(pd && !pd->tts.empty() ? training->trainingColor : training->notTrainingColor);
  }
  isinit = true;
}

void PlayerManager::LoadPlayerData() {
  dataArrayIndex = -1;
  TeamManager* team = TeamManager::instance();
  if (team && team->myTeam) {
    const std::vector<PlayerData>& roster = team->myTeam->playerDataArray;
    // The search runs to the end, so of several entries with the same position the last one wins.
    // Without a match the index stays -1 and Record() returns null.
    for (size_t i = 0; i < roster.size(); ++i)
      if (roster[i].p == playerData.p) dataArrayIndex = static_cast<int32_t>(i);
  }
  if (playerData.lvl == 0) playerData.lvl = 1;
}

// The pointer aims into the roster vector, so a change of the roster's size can invalidate it.
// Fetch it anew for each use instead of keeping it.
PlayerData* PlayerManager::Record() const {
  TeamManager* team = TeamManager::instance();
  if (!team || !team->myTeam) return nullptr;
  std::vector<PlayerData>& roster = team->myTeam->playerDataArray;
  // Below 0 is as far outside the roster as past its end.
  if (dataArrayIndex < 0 || dataArrayIndex >= static_cast<int32_t>(roster.size())) return nullptr;
  return &roster[static_cast<size_t>(dataArrayIndex)];
}

void PlayerManager::UpdatePlayerNameUI() {
  const PlayerData* pd = Record();
  if (!pd) {
    LogError("KX: Index out of range in playermanager: " + fullPlayerPosition);
    return;
  }
  if (ui::Text* t = playerNameValTxt.Get()) t->text = pd->n;
  if (ui::Text* t = playerLevelValTxt.Get()) t->text = std::to_string(pd->lvl);
}

// Returns 0 when there is no roster entry.
int32_t PlayerManager::GetCurrentLevel() const {
  const PlayerData* pd = Record();
  return pd ? pd->lvl : 0;
}

void PlayerManager::SetNameColor(Color c) {
  if (ui::Text* t = playerNameValTxt.Get()) t->color = c;
}

void PlayerManager::OnPlayerStartedTraining(const PlayerStartedTrainingEvent& e) {
  // The event names a position, and only the one equal to playerData.p concerns this label.
  if (!isinit || e.positionThatCompletedTraining != playerData.p) return;
  if (const TrainingManager* training = TrainingManager::instance()) SetNameColor(training->trainingColor);
}

void PlayerManager::OnPlayerCompletedTraining(const PlayerCompletedTrainingEvent& e) {
  if (!isinit || e.positionThatCompletedTraining != playerData.p) return;
  if (const TrainingManager* training = TrainingManager::instance()) SetNameColor(training->notTrainingColor);
}

}  // namespace kx
