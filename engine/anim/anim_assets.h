#pragma once
// Registration of the animation asset types, without pulling in their headers.
namespace kx {

class AssetDatabase;

/// Registers "SpriteClip" and "AnimatorController" with the database (once; repeat calls do nothing).
void RegisterAnimAssets(AssetDatabase& db);

}  // namespace kx
