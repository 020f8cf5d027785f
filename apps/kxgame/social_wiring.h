#pragma once
// The social pieces in the running game: the conference manager in the persistent root, and
// the main menu's "Leaderboards" and "Friends" windows (the conference window opens from the
// friends window).
namespace kx {

struct SceneFlowContent;

/// Adds the conference manager to the persistent managers and the three windows to the menu.
void AddSocialWindows(SceneFlowContent& content);

}  // namespace kx
