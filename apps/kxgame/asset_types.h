#pragma once
// Every asset type the game loads. A module with new asset types adds its registration here.
namespace kx {
class AssetDatabase;
void RegisterGameAssetTypes(AssetDatabase& db);
}  // namespace kx
