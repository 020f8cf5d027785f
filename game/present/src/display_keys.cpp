/*
 * Drives the play-select cards from the stick, keys and action button, and keeps their marks, the
 * note and the box score button in step. Follow reads the input once, then handles offence (index
 * 0) and defence (index 1) alike, with focus, last pick and open state remembered per side between
 * calls.
 */
#include "game/present/display_keys.h"

#include <cmath>

#include "game/match/game_manager.h"

namespace kx {

// The first matching case wins, so a try hides the fourth-down note. Defence gets an empty text,
// which hides the note.
std::string PlaySelectNote(bool offense, bool extraPointTry, int down) {
  if (!offense) return {};
  if (extraPointTry) return "Try: the kick is called. Pick a play to go for two.";
  if (down == 4) return "4th down: pick a play to go for it.";
  return {};
}

void DisplayKeys::Follow() {
  if (!display || !referee) return;
  const bool offense = referee->GetWhoHasPossession() == referee->localPlayerTeam;
  const Handle<GameObject>* panels[2] = {&display->offensePlaySelectOverlay, &display->defensePlaySelectOverlay};
  const std::vector<Handle<PlaySelectButton>>* buttons[2] = {&display->offensePlaySelectButtons,
                                                             &display->defensePlaySelectButtons};
  const Play* selected[2] = {referee->GetSelectedOffensivePlay(), referee->GetSelectedDefensivePlay()};
  // Axis edges: one step per push of the stick, the arrows or WASD.
  const float axis = input ? input->GetAxis(kAxisHorizontal) : 0.f;
  // Going from 0.2 to 0.8 steps by 1; holding 0.8 gives 0 until the axis has been back at 0.5 or
  // less.
  const int step = (std::fabs(axis) > 0.5f && std::fabs(lastAxis_) <= 0.5f) ? (axis > 0 ? 1 : -1) : 0;
  // Stored even while both panels are closed, so a push already held when one opens does not move
  // the focus.
  lastAxis_ = axis;
  const bool action = input && input->GetButtonDown(kButtonAction);
  for (int side = 0; side < 2; ++side) {
    const GameObject* panel = panels[side]->Get();
    const bool open = panel && panel->activeInHierarchy();
    const int n = static_cast<int>(buttons[side]->size());
    if (open && !wasOpen_[side]) {
      // A new selection starts on the card of the play that stands.
      focus_[side] = 0;
      for (int i = 0; i < n; ++i)
        if (PlaySelectButton* b = (*buttons[side])[static_cast<std::size_t>(i)].Get();
            b && b->play && b->play == selected[side])
          focus_[side] = i;
    }
    wasOpen_[side] = open;
    if (open && n > 0) {
      // A card picked another way (a click) takes the focus with it.
      const Play* now = side == 0 ? referee->GetSelectedOffensivePlay() : referee->GetSelectedDefensivePlay();
      if (now != lastPick_[side])
        for (int i = 0; i < n; ++i)
          if (PlaySelectButton* b = (*buttons[side])[static_cast<std::size_t>(i)].Get(); b && b->play && b->play == now)
            focus_[side] = i;
      lastPick_[side] = now;
      // The second modulo wraps negatives: with 4 cards, focus 0 and step -1, it gives (-1 + 4) %
      // 4 = 3. It also brings an old focus back into range if there are fewer cards now.
      focus_[side] = ((focus_[side] + step) % n + n) % n;
      if (action)
        if (PlaySelectButton* b = (*buttons[side])[static_cast<std::size_t>(focus_[side])].Get()) b->SetPlay();
    }
    // The selection is read again here because SetPlay above may have changed it; `selected` still
    // holds the play from the start of the call. Mark lists may be shorter than the card list,
    // hence the size checks.
    for (int i = 0; i < n; ++i) {
      const PlaySelectButton* b = (*buttons[side])[static_cast<std::size_t>(i)].Get();
      const bool picked = open && b && b->play &&
                          b->play == (side == 0 ? referee->GetSelectedOffensivePlay() : referee->GetSelectedDefensivePlay());
      if (static_cast<std::size_t>(i) < pickedMarks[side].size())
        if (GameObject* m = pickedMarks[side][static_cast<std::size_t>(i)].Get(); m && m->activeSelf() != picked)
          m->SetActive(picked);
      // A picked card shows only its picked mark, even when it has the focus.
      const bool focused = open && i == focus_[side] && !picked;
      if (static_cast<std::size_t>(i) < focusMarks[side].size())
        if (GameObject* m = focusMarks[side][static_cast<std::size_t>(i)].Get(); m && m->activeSelf() != focused)
          m->SetActive(focused);
    }
  }
  if (ui::Text* t = note.Get()) {
    const GameObject* panel = panels[offense ? 0 : 1]->Get();
    const std::string text = panel && panel->activeInHierarchy()
                                 ? PlaySelectNote(offense, referee->GetExtraPointTry(), referee->GetCurrentDown())
                                 : "";
    t->text = text;
    if (t->gameObject()->activeSelf() != !text.empty()) t->gameObject()->SetActive(!text.empty());
  }
  if (ui::Button* b = boxScoreButton.Get(); b && action && b->IsInteractable()) b->onClick.Invoke();
}

}  // namespace kx
