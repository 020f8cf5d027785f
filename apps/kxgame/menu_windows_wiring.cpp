/*
 * Adds the team, profile and inventory windows to the main menu's list and, in developer builds,
 * queues the screenshot component for the persistent root.
 */
#include "apps/kxgame/menu_windows_wiring.h"

#include "game/shell/profile_windows.h"
#include "game/shell/scene_flow.h"
#include "game/shell/team_info_window.h"
#include "game/shell/testing_panel.h"

namespace kx {

void AddTeamAndProfileWindows(SceneFlowContent& content) {
  content.mainMenuWindows.push_back(TeamInfoWindow());
  content.mainMenuWindows.push_back(ProfileStatsWindow());
  content.mainMenuWindows.push_back(InventoryWindow());
}

void AddDeveloperTools(SceneFlowContent& content, const std::filesystem::path& dataFolder) {
#if KX_DEVELOPER_TOOLS
  // The folder is captured by value, because the callback runs after this call has returned.
  content.persistentManagers.push_back(
      [dataFolder](Engine&, GameObject& root) { root.AddComponent<ScreenShotter>()->dataFolder = dataFolder; });
#else
  (void)content;
  (void)dataFolder;
#endif
}

}  // namespace kx
