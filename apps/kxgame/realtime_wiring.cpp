/*
 * Sets up the realtime session and registers its parts in the scene flow's content. The user
 * services, the enabled flag and the server address are set immediately, while the user component,
 * the server manager and the windows are created later, when the callbacks stored in `content`
 * run. The window callbacks keep a pointer to the style asset, so that asset must outlive them.
 */
#include "apps/kxgame/realtime_wiring.h"

#include "apps/kxgame/options.h"

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/platform/app_services.h"
#include "engine/storage/app_storage.h"
#include "game/backend/backend_login.h"
#include "game/realtime/realtime_windows.h"
#include "game/realtime/server_manager.h"
#include "game/realtime/ui_chat.h"
#include "game/realtime/ui_clan.h"
#include "game/realtime/user.h"
#include "game/shell/main_menu.h"
#include "game/shell/scene_flow.h"

namespace kx {

void AddRealtimeSession(SceneFlowContent& content, const AssetDatabase& db, AppStorage* storage, const std::string& server) {
  realtime::UserServices services;
  if (storage) {
    services.preferences = &storage->Prefs();
    services.credentials = &storage->Credentials();
    services.deviceID = DeviceUniqueIdentifier(storage->DataFolder());
  }
  // The account the backend client signed in with; a guest or games-services sign-in has no
  // backend password, so its account is not migrated.
  services.backendAccount = []() -> std::optional<realtime::BackendAccount> {
    // The login is looked up each time the callback is called, so the result follows the sign-in
    // of that moment; with no login object there is no account at all.
    const BackEndLogin* login = BackEndLogin::instance();
    if (!login) return std::nullopt;
    realtime::BackendAccount account{login->userEmail, std::nullopt};
    if (!login->isAnonymous && !login->isLoggedInWithPlatform && !login->userPassword.empty())
      account.password = login->userPassword;
    return account;
  };
  realtime::User::Configure(std::move(services));
  realtime::ServerManager::SetEnabled(server != "off");
  std::string ip;
  int port = 0;
  // An empty or unparsable address ends in the nullopt branch, as does "off", so an address set by
  // an earlier call does not linger.
  if (server != "off" && ParseRealtimeServer(server, &ip, &port))
    realtime::ServerManager::SetAddress(std::make_pair(ip, port));
  else realtime::ServerManager::SetAddress(std::nullopt);

  content.persistentManagers.push_back([](Engine&, GameObject& root) { root.AddComponent<realtime::User>(); });
  content.sceneObjects[kAuthenticationScene].push_back(
      [](Engine& engine) { engine.CreateObject("Server Manager")->AddComponent<realtime::ServerManager>(); });
  const auto* style = db.Get<realtime::RealtimeWindowStyle>(realtime::kRealtimeWindowStyleName);
  // This return comes after the user and server manager were registered, so a missing style costs
  // only the two windows, not the session.
  if (!style) {
    LogError("KX: no realtime window style is loaded; the clan and chat windows are left out");
    return;
  }
  content.mainMenuWindows.push_back({"Clans", [style](MainMenuWindowContext& c) {
                                       realtime::UI_Clan* clan = realtime::BuildClanWindow(c.windowLayer, *style);
                                       // The returned action keeps a handle instead of a raw
                                       // pointer and does nothing once the handle yields null, so
                                       // it may be called after the window is gone.
                                       return std::function<void()>([h = Handle<realtime::UI_Clan>(clan)] {
                                         if (realtime::UI_Clan* w = h.Get()) w->Open();
                                       });
                                     }});
  content.mainMenuWindows.push_back({"Chat", [style](MainMenuWindowContext& c) {
                                       realtime::UI_Chat* chat = realtime::BuildChatWindow(c.windowLayer, *style);
                                       return std::function<void()>([h = Handle<realtime::UI_Chat>(chat)] {
                                         if (realtime::UI_Chat* w = h.Get()) w->Open();
                                       });
                                     }});
}

}  // namespace kx
