/*
 * Connects to the realtime server and routes its early events to callbacks. SetAddress and
 * SetEnabled fill file-wide state that Start reads, so they must be called before it to have an
 * effect. Start subscribes to packets and to the connection result, then connects; the first
 * result, good or bad, ends both subscriptions. The two listening flags tell OnDestroy what is
 * still subscribed.
 */
#include "game/realtime/server_manager.h"

#include <exception>

#include "engine/core/log.h"
#include "game/core/ui_announcement.h"
#include "game/realtime/client.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/requests.h"

namespace kx::realtime {

namespace {
// When empty, Start leaves the client's own settings as they are.
std::optional<std::pair<std::string, std::int32_t>> g_address;
bool g_enabled = true;
}  // namespace

void ServerManager::SetAddress(std::optional<std::pair<std::string, std::int32_t>> address) {
  g_address = std::move(address);
}

void ServerManager::SetEnabled(bool enabled) { g_enabled = enabled; }

void ServerManager::Start() {
  if (!g_enabled) {
    LogInfo("KX: the realtime server is turned off; conferences and chat are disabled");
    return;
  }
  // Subscribed before Connect, so a result that arrives quickly isn't missed.
  RealtimeNetworking::OnPacketReceived.Subscribe(this, &ServerManager::ReceivedPacket);
  RealtimeNetworking::OnConnectingToServerResult.Subscribe(this, &ServerManager::ConnectionResponse);
  listeningForPackets_ = listeningForResult_ = true;
  Client& client = Client::instance();
  // The address is replaced only while the client is idle. Other settings are kept, or take their
  // defaults if the client has none.
  if (g_address && !client.isConnected() && !client.isConnecting()) {
    Settings settings = client.settings().value_or(Settings());
    settings.set_ip(g_address->first);
    settings.set_port(g_address->second);
    client.SetSettings(settings);
  }
  RealtimeNetworking::Connect();
}

void ServerManager::OnDestroy() {
  if (listeningForPackets_) RealtimeNetworking::OnPacketReceived.Unsubscribe(this, &ServerManager::ReceivedPacket);
  // The result subscription must not outlive the manager either (its object is gone).
  if (listeningForResult_)
    RealtimeNetworking::OnConnectingToServerResult.Unsubscribe(this, &ServerManager::ConnectionResponse);
  listeningForPackets_ = listeningForResult_ = false;
}

void ServerManager::ConnectionResponse(bool successful) {
  RealtimeNetworking::OnConnectingToServerResult.Unsubscribe(this, &ServerManager::ConnectionResponse);
  RealtimeNetworking::OnPacketReceived.Unsubscribe(this, &ServerManager::ReceivedPacket);
  listeningForPackets_ = listeningForResult_ = false;
  // Runs for both outcomes and gets no argument; isConnectedToServer is set only afterwards.
  if (onConnectResponse) onConnectResponse();
  if (successful) {
    LogInfo("Successfully connected to the Server");
    isConnectedToServer = true;
  } else {
    LogInfo("Failed to connect to server. Please check you internet connection and try again.");
    if (UI_Announcement* toasts = UI_Announcement::instance())
      toasts->DisplayAnnouncement("Failed to connect to KX Servers... Conferences and Chat Disabled",
                                  AnnouncementColor::Red());
  }
}

void ServerManager::ReceivedPacket(Packet& packet) {
  try {
    // IDs other than the two recovery answers are ignored. The catch also covers the callbacks, so
    // a std::exception thrown by one is logged as the same warning and goes no further.
    const auto id = static_cast<RequestsID>(packet.ReadInt(true));
    if (id == RequestsID::SENDCODE) {
      const CodeSentAnswer sent = Requests::ReadCodeSentAnswer(packet);
      if (recoverySendResponse) recoverySendResponse(sent.result, sent.expirySeconds);
    } else if (id == RequestsID::CONFIRMCODE) {
      const CodeConfirmedAnswer confirmed = Requests::ReadCodeConfirmedAnswer(packet);
      if (recoveryConfirmResponse) recoveryConfirmResponse(confirmed.result, confirmed.password);
    }
  } catch (const std::exception&) {
    LogWarning("Error With Authentication Code");
  }
}

}  // namespace kx::realtime
