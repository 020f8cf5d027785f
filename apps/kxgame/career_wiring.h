#pragma once
// The career's pieces in the running game: the five quest managers live in the persistent root
// of "Authentication" and join the session hub's quest managers.
namespace kx {

class AssetDatabase;
struct SceneFlowContent;

/// Adds the quest managers (built from the authored quest lists) to the persistent managers.
void AddCareerManagers(SceneFlowContent& content, const AssetDatabase& db);

}  // namespace kx
