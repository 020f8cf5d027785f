/*
 * Tries out the connection: it hooks three networking events, connects, and on success sends a
 * text message followed by a packet of mixed values. Disconnects are logged, incoming packets are
 * ignored, and teardown removes the same three subscriptions.
 */
#include "game/realtime/demo.h"

#include <unistd.h>

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "game/realtime/realtime_networking.h"
#include "game/realtime/sender.h"

namespace kx::realtime {

namespace {
std::string DeviceName() {
  // The zeroed array and the one byte held back keep the name terminated even if gethostname
  // truncates it.
  char name[256] = {};
  return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("this device");
}
}  // namespace

// Handlers are subscribed before Connect, so a result raised during that call still reaches
// ConnectionResponse.
void Demo::Start() {
  RealtimeNetworking::OnDisconnectedFromServer.Subscribe(this, &Demo::Disconnected);
  RealtimeNetworking::OnConnectingToServerResult.Subscribe(this, &Demo::ConnectionResponse);
  RealtimeNetworking::OnPacketReceived.Subscribe(this, &Demo::ReceivedPacket);
  RealtimeNetworking::Connect();
}

void Demo::OnDestroy() {
  RealtimeNetworking::OnDisconnectedFromServer.Unsubscribe(this, &Demo::Disconnected);
  RealtimeNetworking::OnConnectingToServerResult.Unsubscribe(this, &Demo::ConnectionResponse);
  RealtimeNetworking::OnPacketReceived.Unsubscribe(this, &Demo::ReceivedPacket);
}

void Demo::Disconnected() { LogInfo("Disconnected from server."); }

void Demo::ReceivedPacket(Packet&) {}

void Demo::ConnectionResponse(bool successful) {
  if (!successful) {
    LogInfo("Failed to connect the server.");
    return;
  }
  LogInfo("Connected to server successfully.");
  Sender::TCP_Send(123, "Hello world from " + DeviceName());
  Packet p;
  p.Write(std::int32_t{666});
  p.Write("Foo Bar");
  p.Write(3.14f);
  // The object's turn about z (degrees) as a rotation quaternion.
  const double half = transform().localRotation * 3.14159265358979323846 / 360.0;
  // A turn of 90 degrees makes half about 0.785 radians, so z and w are both about 0.707.
  p.Write(Quaternion{0, 0, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half))});
  p.Write(false);
  Sender::TCP_Send(p);
}

}  // namespace kx::realtime
