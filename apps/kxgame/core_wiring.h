#pragma once
// The core model's long-lived pieces in the running game: the event bus and the toast layer
// join the persistent managers of "Authentication", and the realtime client's disconnect
// notice reaches the toasts through the realtime main-thread queue.
namespace kx {

class AssetDatabase;
struct SceneFlowContent;

/// Adds the event bus, the icon holder ("Global Sprites") and the toast layer (style
/// "Announcement Style") to `content`.
void AddCoreManagers(SceneFlowContent& content, const AssetDatabase& db);
/// Routes the realtime disconnect notice to the toasts (call once, before the scenes start).
void ConnectDisconnectNotice();

}  // namespace kx
