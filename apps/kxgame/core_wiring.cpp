/*
 * Queues the event bus, the icon holder and the toast layer for the persistent root, and bridges
 * the realtime disconnect event to the main thread. The queued callbacks look up their assets only
 * when they run.
 */
#include "apps/kxgame/core_wiring.h"

#include "engine/assets/asset_database.h"
#include "game/core/event_manager.h"
#include "game/core/global_sprites.h"
#include "game/core/ui_announcement.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/threading.h"
#include "game/shell/scene_flow.h"

namespace kx {

namespace {

// The notice is raised on whichever thread noticed the drop; the handler runs on the main
// thread, from the realtime dispatcher's queue.
class RealtimeDisconnectNotice : public DisconnectNotice {
 public:
  // The outer lambda runs where the event is raised and only enqueues; the dispatcher then runs
  // the handler itself.
  void Subscribe(std::function<void()> onMainThread) override {
    realtime::RealtimeNetworking::OnDisconnectedFromServer.Subscribe(
        [onMainThread] { realtime::ThreadDispatcher::Enqueue(onMainThread); });
  }
};

}  // namespace

void AddCoreManagers(SceneFlowContent& content, const AssetDatabase& db) {
  content.persistentManagers.push_back([](Engine&, GameObject& root) { root.AddComponent<EventManagerComponent>(); });
  content.persistentManagers.push_back([&db](Engine&, GameObject& root) {
    auto* icons = root.AddComponent<GlobalSprites>();
    if (const GlobalSpriteSet* set = db.Get<GlobalSpriteSet>(kGlobalSpritesName)) icons->Apply(*set);
  });
  content.persistentManagers.push_back([&db](Engine& engine, GameObject&) {
    const AnnouncementStyle* style = db.Get<AnnouncementStyle>(kAnnouncementStyleName);
    // A missing style asset falls back to a default-constructed style, so the toast layer is
    // created either way.
    CreateAnnouncementLayer(engine, style ? *style : AnnouncementStyle());
  });
}

void ConnectDisconnectNotice() {
  // Static because SetCurrent receives its address, which must stay valid after this function
  // returns.
  static RealtimeDisconnectNotice notice;
  DisconnectNotice::SetCurrent(&notice);
}

}  // namespace kx
