#pragma once
// The main menu's team window ("Team"): the team's city or school, mascot, location and head
// coach (edited through the shared text-entry dialog), the current jersey set as large home
// and away samples, the current logo, one picker button per owned jersey set and per owned
// logo (picking one changes the team at once), and the playbook editor. Its close control
// runs the menu's save action.
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/singleton.h"
#include "engine/ui/build.h"
#include "engine/ui/controls.h"
#include "game/core/content.h"
#include "game/shell/main_menu.h"

namespace kx {

class TeamManager;

/// One jersey picker button.
class JerseySelectButtonHandler : public Component {
 public:
  JerseySet* jerseySet = nullptr;
  Handle<ui::Image> homeSpriteHolder, awaySpriteHolder;
  const ShellArt* art = nullptr;  ///< where the samples' pictures come from

  /// Shows `set` (absent: logged, the default profile's team's set).
  void ButtonSetup(JerseySet* set);
  /// The team wears the set; the window shows it.
  void OnClickSetJerseySet();
};

/// One logo picker button.
class LogoSelectButtonHandler : public Component {
 public:
  Handle<ui::Image> spriteHolder;
  SpriteAsset* logoToSet = nullptr;
  const ShellArt* art = nullptr;

  /// Shows `logo`.
  void ButtonSetup(SpriteAsset* logo);
  /// The team takes the logo; the window shows it.
  void OnClickSetLogo();
};

/// The team window (first live copy wins; later copies destroy their object).
class UI_TeamInfoManager : public Singleton<UI_TeamInfoManager, SingletonPolicy::KeepFirst> {
 public:
  TeamManager* tm = nullptr;  ///< taken from TeamManager::instance() at the first Init when not set
  Handle<ui::Text> schoolCity_txt, mascot_txt, location_txt, HC_txt;
  Handle<ui::Image> homeSample, awaySample, currentLogo;
  Handle<GameObject> jerseySelectPanelParent, logoSelectPanelParent;
  ui::Template jerseySelectButtonTemplate;      ///< root with a JerseySelectButtonHandler and a ui::Button
  ui::Template logoSelectBtnTemplate;           ///< root with a LogoSelectButtonHandler and a ui::Button
  std::vector<JerseySet*> jerseySelectButtons;  ///< sets that have a picker button
  std::vector<SpriteAsset*> logoSelectButtons;  ///< logos that have a picker button
  const ShellArt* art = nullptr;

  /// Fills the window: texts, samples, logo, and buttons for goods owned since the last Init.
  void Init();
  void SetSchoolCityText(const std::string& t);
  void SetMascotText(const std::string& t);
  void SetLocationText(const std::string& t);
  void SetHCText(const std::string& t);
  /// The large home and away samples of `set`.
  void SetJerseySet(JerseySet* set);
  void SetLogoSprite(SpriteAsset* logo);
  void InitializeSelectJerseySetPanel();
  void InitializeSelectLogoPanel();
  /// A picker button for `set` (absent: none).
  void CreateJerseySetBtn(JerseySet* set);
  /// A picker button for `logo` (absent: none).
  void CreateLogoSelectBtn(SpriteAsset* logo);
};

/// "Team": the team window with the playbook editor it opens.
MainMenuWindow TeamInfoWindow();

}  // namespace kx
