#pragma once
// The main menu's windows of the player's own team and records ("Team" with the playbook
// editor, "Profile" for the career statistics, "Inventory"), and the screenshot key of
// developer builds.
#include <filesystem>

namespace kx {

struct SceneFlowContent;

/// Registers the windows above with the main menu.
void AddTeamAndProfileWindows(SceneFlowContent& content);
/// In developer builds: the screenshot key, writing into `dataFolder`, under the persistent
/// root. Nothing in release builds.
void AddDeveloperTools(SceneFlowContent& content, const std::filesystem::path& dataFolder);

}  // namespace kx
