#pragma once
// The roster's pieces in the running game: the team and training managers live in the
// persistent root of "Authentication"; the main menu's "Roster" button opens the roster list,
// whose rows open the training window, and the play choices' "Recover" button the recovery
// window.
namespace kx {

class AssetDatabase;
struct SceneFlowContent;

/// Adds the team manager (the session's roster link) and the training manager ("Training
/// Settings") to the persistent managers.
void AddRosterManagers(SceneFlowContent& content, const AssetDatabase& db);
/// Registers the "Roster" window (with the training and recovery windows) in the main menu.
void AddRosterMenuWindows(SceneFlowContent& content);

}  // namespace kx
