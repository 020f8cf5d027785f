#include "game/realtime/realtime_networking.h"

#include "game/realtime/client.h"

namespace kx::realtime {

void RealtimeNetworking::Connect() { Client::instance().ConnectToServer(); }

void RealtimeNetworking::ReceivePacket(Packet& packet) {
  const auto chain = OnPacketReceived.Snapshot();
  if (chain->empty()) return;
  // Each subscriber gets its own copy, so one that reads, resets or disposes the
  // packet leaves the body whole for the next.
  for (const auto& subscriber : *chain) {
    Packet copy = packet;
    subscriber.call(copy);
  }
}

void RealtimeNetworking::ClearAllSubscribers() {
  OnDisconnectedFromServer.Clear();
  OnConnectingToServerResult.Clear();
  OnPacketReceived.Clear();
  OnEmptyReceived.Clear();
  OnStringReceived.Clear();
  OnIntegerReceived.Clear();
  OnBooleanReceived.Clear();
  OnFloatReceived.Clear();
  OnShortReceived.Clear();
  OnLongReceived.Clear();
  OnVector3Received.Clear();
  OnQuaternionReceived.Clear();
  OnByteReceived.Clear();
  OnByteArrayReceived.Clear();
}

}  // namespace kx::realtime
