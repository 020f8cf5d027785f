/*
 * Unpacks incoming packets, with one handler for each kind, and passes their contents to the
 * static events of RealtimeNetworking. The typed handlers read an id and then a value, so a packet
 * must be at its id when it arrives here. The handshake goes to the client instead, and custom
 * packets are handed on unread for their subscribers to parse.
 */
#include "game/realtime/receiver.h"

#include "game/realtime/client.h"
#include "game/realtime/realtime_networking.h"

namespace kx::realtime {

using RN = RealtimeNetworking;

void Receiver::Initialization(Packet& packet) { Client::instance().Handshake(packet); }

void Receiver::ReceiveNull(Packet& packet) { RN::OnEmptyReceived.Raise(packet.ReadInt()); }

void Receiver::ReceiveCustom(Packet& packet) { RN::ReceivePacket(packet); }

namespace {

// Reads the id, then the value (in that order), and raises the typed event.
template <class T, T (Packet::*Read)(bool), auto& Raised>
void Typed(Packet& packet) {
  // Read in its own statement because C++ doesn't fix the order in which call arguments are
  // evaluated.
  const std::int32_t id = packet.ReadInt();
  Raised.Raise(id, (packet.*Read)(true));
}

}  // namespace

void Receiver::ReceiveString(Packet& p) { Typed<std::string, &Packet::ReadString, RN::OnStringReceived>(p); }
void Receiver::ReceiveInteger(Packet& p) { Typed<std::int32_t, &Packet::ReadInt, RN::OnIntegerReceived>(p); }
void Receiver::ReceiveBoolean(Packet& p) { Typed<bool, &Packet::ReadBool, RN::OnBooleanReceived>(p); }
void Receiver::ReceiveFloat(Packet& p) { Typed<float, &Packet::ReadFloat, RN::OnFloatReceived>(p); }
void Receiver::ReceiveShort(Packet& p) { Typed<std::int16_t, &Packet::ReadShort, RN::OnShortReceived>(p); }
void Receiver::ReceiveLong(Packet& p) { Typed<std::int64_t, &Packet::ReadLong, RN::OnLongReceived>(p); }
void Receiver::ReceiveVector3(Packet& p) {
  const std::int32_t id = p.ReadInt();
  // Doesn't use Typed because the vector must pass through ToEngine before it is raised.
  RN::OnVector3Received.Raise(id, ToEngine(p.ReadVector3()));
}
void Receiver::ReceiveQuaternion(Packet& p) { Typed<Quaternion, &Packet::ReadQuaternion, RN::OnQuaternionReceived>(p); }
void Receiver::ReceiveByte(Packet& p) { Typed<std::uint8_t, &Packet::ReadByte, RN::OnByteReceived>(p); }

void Receiver::ReceiveBytes(Packet& packet) {
  const std::int32_t id = packet.ReadInt();
  const std::int32_t count = packet.ReadInt();
  RN::OnByteArrayReceived.Raise(id, packet.ReadBytes(count));
}

}  // namespace kx::realtime
