#pragma once
// The device services' authored settings types.
namespace kx {

class AssetDatabase;

/// Registers every settings type of game/device ("PushSettings", ...).
void RegisterDeviceAssetTypes(AssetDatabase& db);

}  // namespace kx
