#pragma once
// The realtime session in the game: the session object with the long-lived managers, the server
// manager in the login scene (it connects at start-up), and the main menu's "Clans" and "Chat"
// windows.
#include <string>

namespace kx {

class AppStorage;
class AssetDatabase;
struct SceneFlowContent;

/// `server` is "" (the settings asset's address), "off" (no connection) or "IP:PORT".
void AddRealtimeSession(SceneFlowContent& content, const AssetDatabase& db, AppStorage* storage, const std::string& server);

}  // namespace kx
