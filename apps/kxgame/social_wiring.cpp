#include "apps/kxgame/social_wiring.h"

#include <memory>

#include "game/backend/conference_manager.h"
#include "game/shell/main_menu.h"
#include "game/shell/scene_flow.h"
#include "game/social/social_windows.h"

namespace kx {

void AddSocialWindows(SceneFlowContent& content) {
  content.persistentManagers.push_back([](Engine&, GameObject& root) { root.AddComponent<ConferenceManager>(); });
  content.mainMenuWindows.push_back(
      {"Leaderboards", [](MainMenuWindowContext& c) { return BuildLeaderboardWindow(c.windowLayer, c.art); }});
  // The conference window opens from the friends window (the menu's row of buttons is full).
  content.mainMenuWindows.push_back({"Friends", [](MainMenuWindowContext& c) {
                                       // Built after the friends window, so it shows above it.
                                       auto conference = std::make_shared<std::function<void()>>();
                                       std::function<void()> open = BuildFriendsWindow(c.windowLayer, c.art, c.menu, [conference] {
                                         if (*conference) (*conference)();
                                       });
                                       *conference = BuildConferenceWindow(c.windowLayer, c.art);
                                       return open;
                                     }});
}

}  // namespace kx
