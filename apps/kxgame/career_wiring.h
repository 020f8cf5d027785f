#pragma once
// The career's and the ads' pieces in the running game: the five quest managers and the ads
// controller (over the local stand-in provider) live in the persistent root of "Authentication".
namespace kx {

class AssetDatabase;
struct SceneFlowContent;

/// Adds the quest managers (built from the authored quest lists) and the ads controller
/// ("Ad Settings") to the persistent managers.
void AddCareerManagers(SceneFlowContent& content, const AssetDatabase& db);

}  // namespace kx
