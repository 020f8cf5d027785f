#pragma once
// The main menu's social windows built from code with the shell's art: the leaderboard window
// (eight board buttons and the rows), the friends window (add a friend; rows that remove or
// challenge) and the conference window. Each is built hidden under a full-screen layer; its
// manager sits on an always-active node there, so it registers with the backend client while
// the menu lives. Each builder returns the action that opens its window.
#include <functional>

#include "engine/core/object.h"

namespace kx {

class MainMenuUIManager;
class ShellArt;

/// The leaderboard window; opening it shows the global trophies board.
std::function<void()> BuildLeaderboardWindow(GameObject& layer, const ShellArt& art);
/// The friends window; opening it lists the friends. Its add button opens the menu's
/// text-entry dialog in friend mode; its "Conference" button runs `openConference` (when set).
std::function<void()> BuildFriendsWindow(GameObject& layer, const ShellArt& art, MainMenuUIManager& menu,
                                         std::function<void()> openConference = {});
/// The conference window; opening it lists the player's conferences and shows the view that fits.
std::function<void()> BuildConferenceWindow(GameObject& layer, const ShellArt& art);

}  // namespace kx
