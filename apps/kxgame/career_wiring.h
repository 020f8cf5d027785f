#pragma once
// The career's and the ads' pieces in the running game: the five quest managers, the season
// manager and the ads controller (over the local stand-in provider) live in the persistent root
// of "Authentication".
namespace kx {

class AssetDatabase;
class Preferences;
struct SceneFlowContent;

/// Adds the quest managers (built from the authored quest lists), the season manager ("Season
/// Settings") and the ads controller ("Ad Settings") to the persistent managers.
void AddCareerManagers(SceneFlowContent& content, const AssetDatabase& db);
/// Adds the main menu's "Quests", "Shop" and "Gifts" windows; `preferences` keeps the daily
/// gift's and the rewarded ad's cycles.
void AddCareerMenuWindows(SceneFlowContent& content, Preferences* preferences);

}  // namespace kx
