/*
 * Runs the playbook editor: it fills the slot buttons from the player's playbook, builds a
 * selection button for each offensive or defensive play in the registry, and passes a choice to
 * the team manager. Opening a slot remembers it in activePlaySelectButton, and SetSelectedPlay
 * later uses that to find which position to replace. Init adds selection buttons without removing
 * earlier ones, so ClosePlaybookWindow should run before the next Init.
 */
#include "game/career/playbook_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/career/team_manager.h"
#include "game/core/player_profile.h"
#include "game/core/registries.h"
#include "game/core/session_manager.h"

namespace kx {

namespace {

void Red(const std::string& m) {
  if (ToastLink* t = SessionLinks::Get().toasts) t->DisplayAnnouncement(m, 1, 0, 0, 1);
}

void Show(const Handle<GameObject>& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}

// Compares addresses, so a play counts as held only when the list refers to the same object.
bool Holds(const std::vector<AssetRef<Play>>& list, const Play* p) {
  return std::any_of(list.begin(), list.end(), [p](const AssetRef<Play>& r) { return r.get() == p; });
}

int IndexOf(const std::vector<Handle<PlaySelectButton>>& list, const PlaySelectButton* b) {
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].Get() == b) return static_cast<int>(i);
  return -1;
}

void Fill(const std::vector<Handle<PlaySelectButton>>& buttons, const std::vector<AssetRef<Play>>& plays, const char* side) {
  // The buttons set the count: plays beyond the last slot are ignored, and a slot without a play
  // keeps its present look.
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    PlaySelectButton* b = buttons[i].Get();
    if (!b) continue;
    if (i < plays.size() && plays[i]) {
      b->SetUpPlay(*plays[i]);
    } else {
      // The player's playbook holds a play per slot: a shorter one is a content fault.
      LogError(std::string("KX: the playbook has no ") + side + " play for slot " + std::to_string(i));
    }
  }
}

}  // namespace

void PlaybookManager::Init() {
  SessionManager* hub = SessionManager::instance();
  Team* team = hub ? hub->GetPlayerTeam() : nullptr;
  // This is a borrowed pointer into the team's playbook, so the team must keep that playbook alive
  // until the window closes.
  activePlaybook = team ? team->playbook.get() : nullptr;
  PopulatePlaybookButtonsFromPlaybook();
  PopulatePlaySelectWindows();
}

void PlaybookManager::PopulatePlaybookButtonsFromPlaybook() {
  if (!activePlaybook) return;
  Fill(offensePlaySelectButtons, activePlaybook->offensivePlays, "offensive");
  Fill(defensePlaySelectButtons, activePlaybook->defensivePlays, "defensive");
}

void PlaybookManager::PopulatePlaySelectWindows() {
  SessionManager* hub = SessionManager::instance();
  if (!hub || !hub->p_rm) return;
  // Special plays are skipped here, which lets CreatePlaySelectButton treat whatever is not
  // offense as defense.
  for (const AssetRef<Play>& ref : hub->p_rm->GetAllItems())
    if (Play* p = ref.get(); p && p->sideOfBall != SideOfBall::Special) CreatePlaySelectButton(*p);
}

void PlaybookManager::CreatePlaySelectButton(Play& p) {
  GameObject* parent = (p.sideOfBall == SideOfBall::Offense ? offensePlaySelectParent : defensePlaySelectParent).Get();
  if (!parent) return;
  GameObject* made = ui::Instantiate(playSelectButtonTemplate, parent);
  if (!made) return;
  made->SetName(p.name());
  if (PlaySelectButton* b = made->GetComponent<PlaySelectButton>()) {
    b->SetUpPlay(p);
    b->isDefense = p.sideOfBall == SideOfBall::Defense;
    // Choosing goes to the open editor (none: nothing happens).
    b->onSelect = [play = &p](const Play&, bool) {
      if (PlaybookManager* m = PlaybookManager::instance()) m->SetSelectedPlay(*play);
    };
  }
  allPlaySelectBtns.emplace_back(made);
}

bool PlaybookManager::CheckIfSelectable(const PlaySelectButton& button) const {
  if (!button.play || !activePlaybook) return false;
  // A play used on either side is refused, which keeps the same play from filling two slots.
  return !Holds(activePlaybook->offensivePlays, button.play) && !Holds(activePlaybook->defensivePlays, button.play);
}

void PlaybookManager::OpenPlaySelectPanel(PlaySelectButton* selectedPlay) {
  if (!selectedPlay) {
    Red("Oops! Missing Play Data...");
    return;
  }
  activePlaySelectButton = selectedPlay;
  const Play* current = selectedPlay->play;
  // The side of the slot's current play picks the window; a slot with no play shows neither.
  Show(offensePlaySelectWindow, current && current->sideOfBall == SideOfBall::Offense);
  Show(defensePlaySelectWindow, current && current->sideOfBall == SideOfBall::Defense);
  for (const Handle<GameObject>& h : allPlaySelectBtns) {
    GameObject* g = h.Get();
    if (!g) continue;
    PlaySelectButton* b = g->GetComponent<PlaySelectButton>();
    if (!b) {
      Red("Error Handling Playbook Manager...");
      continue;
    }
    // Selectability is worked out afresh at each opening, because an earlier choice may have
    // changed which plays are in the playbook.
    const bool selectable = CheckIfSelectable(*b);
    if (ui::Button* control = g->GetComponent<ui::Button>()) control->interactable = selectable;
    // A play already in the playbook shows faded.
    if (ui::Image* picture = b->playImage.Get()) picture->color = selectable ? Color::White() : Color{1, 1, 1, 0.35f};
  }
  Show(playSelectPanel, true);
}

void PlaybookManager::SetSelectedPlay(Play& selectedPlay) {
  PlaySelectButton* slot = activePlaySelectButton.Get();
  const auto& slots = selectedPlay.sideOfBall == SideOfBall::Offense ? offensePlaySelectButtons : defensePlaySelectButtons;
  // A slot of the other side (or none) gives -1, which the team manager refuses.
  const int index = IndexOf(slots, slot);
  TeamManager* team = TeamManager::instance();
  // The slot is redrawn only after the team manager accepts the change, so a refused play leaves
  // the old one showing. The panel closes either way.
  if (team && team->SetPlay(selectedPlay, index) && slot) slot->SetUpPlay(selectedPlay);
  Show(playSelectPanel, false);
}

void PlaybookManager::ClosePlaybookWindow() {
  for (const Handle<GameObject>& h : allPlaySelectBtns)
    if (GameObject* g = h.Get()) Destroy(g);
  // The handles are dropped together with their objects, and clearing activePlaybook makes
  // CheckIfSelectable refuse every play until Init finds a playbook again.
  allPlaySelectBtns.clear();
  activePlaySelectButton.reset();
  activePlaybook = nullptr;
}

}  // namespace kx
