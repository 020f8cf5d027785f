#include "apps/kxgame/social_wiring.h"

#include "game/backend/conference_manager.h"
#include "game/shell/main_menu.h"
#include "game/shell/scene_flow.h"
#include "game/social/social_windows.h"

namespace kx {

void AddSocialWindows(SceneFlowContent& content) {
  content.persistentManagers.push_back([](Engine&, GameObject& root) { root.AddComponent<ConferenceManager>(); });
  content.mainMenuWindows.push_back(
      {"Leaderboards", [](MainMenuWindowContext& c) { return BuildLeaderboardWindow(c.windowLayer, c.art); }});
  content.mainMenuWindows.push_back(
      {"Friends", [](MainMenuWindowContext& c) { return BuildFriendsWindow(c.windowLayer, c.art, c.menu); }});
  content.mainMenuWindows.push_back(
      {"Conference", [](MainMenuWindowContext& c) { return BuildConferenceWindow(c.windowLayer, c.art); }});
}

}  // namespace kx
