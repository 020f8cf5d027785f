#pragma once
// Builds the "Main Menu" scene: the menu with its displays and buttons, the play choices, the
// quick-play options, the settings window, the shared dialogs, the information panels and
// the windows registered for its buttons.
#include <vector>

#include "game/shell/main_menu.h"

namespace kx {

class AppStorage;
class Engine;

struct MainMenuSceneConfig {
  const AssetDatabase* db = nullptr;
  AppStorage* storage = nullptr;  ///< volumes and logout's erase; may be null
  const std::vector<MainMenuWindow>* windows = nullptr;
};

/// The menu (null when the content lacks what it needs; logged).
MainMenuUIManager* BuildMainMenuScene(Engine& engine, const MainMenuSceneConfig& config);

}  // namespace kx
