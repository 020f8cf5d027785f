#pragma once
// The playbook editor of the main menu: the player's eight offensive and eight defensive
// playbook slots, a choice panel of every play of the slot's side (the special-teams plays
// never among them, plays already in the playbook shown but not selectable), and the chosen
// play put into the slot through the team manager. The editor does not save: the playbook
// reaches the save record with the profile's next save.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/ui/build.h"
#include "game/core/content.h"
#include "game/present/ui_manager.h"

namespace kx {

/// The editor (first copy to wake stays; a later copy removes its object).
class PlaybookManager : public Singleton<PlaybookManager, SingletonPolicy::KeepFirst> {
 public:
  /// The slot buttons; a button's place in its list is its slot index.
  std::vector<Handle<PlaySelectButton>> offensePlaySelectButtons, defensePlaySelectButtons;
  Handle<GameObject> offensePlaySelectParent, offensePlaySelectWindow;
  Handle<GameObject> defensePlaySelectParent, defensePlaySelectWindow;
  Handle<GameObject> playSelectPanel;
  /// The choice button: a root with a PlaySelectButton (and the ui::Button that chooses).
  ui::Template playSelectButtonTemplate;
  Handle<PlaySelectButton> activePlaySelectButton;    ///< the slot being edited
  Playbook* activePlaybook = nullptr;                 ///< the playbook being edited
  std::vector<Handle<GameObject>> allPlaySelectBtns;  ///< the choice buttons of the open editor

  /// Opens the editor on the current profile's team playbook.
  void Init();
  /// Opens the choice panel for a slot button (null: a red toast, nothing else).
  void OpenPlaySelectPanel(PlaySelectButton* selectedPlay);
  /// Puts `selectedPlay` into the active slot of its side and hides the choice panel.
  void SetSelectedPlay(Play& selectedPlay);
  /// Destroys the choice buttons and forgets the slot and the playbook.
  void ClosePlaybookWindow();

  /// Slot i of each side shows play i of the active playbook.
  void PopulatePlaybookButtonsFromPlaybook();
  /// A choice button per offensive and defensive play of the session's play registry.
  void PopulatePlaySelectWindows();
  /// A choice button for `p` under its side's parent (none without one).
  void CreatePlaySelectButton(Play& p);
  /// Whether `button`'s play may be chosen now: in neither list of the active playbook.
  bool CheckIfSelectable(const PlaySelectButton& button) const;
};

}  // namespace kx
