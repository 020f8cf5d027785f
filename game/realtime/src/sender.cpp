/*
 * Turns a value and a packet ID into a typed packet and hands it to the client's TCP or UDP
 * transport. The public overloads come from one macro, which picks the Packet::ID for the value's
 * type and calls a helper above with the transport function as an argument. The helpers build the
 * content as type, packetID, then value; the transport function then calls WriteLength and passes
 * the packet to the Client singleton. Packets made here are disposed here, while a packet passed
 * in by a caller is not.
 */
#include "game/realtime/sender.h"

#include "game/realtime/client.h"

namespace kx::realtime {
namespace {

using SendFn = void (*)(Packet&);

// Common path for single-value sends. For example, TCP_Send(7, true) makes a BOOLEAN packet
// holding 7 and then true. T decides which Packet::Write overload runs, so it has to agree with
// the type ID passed beside it.
template <class T>
void SendTyped(SendFn send, Packet::ID type, std::int32_t packetID, const T& value) {
  Packet packet(type);
  packet.Write(packetID);
  packet.Write(value);
  send(packet);
  // The packet is a local that ends here, so a transport must take what it needs before send
  // returns and keep no reference to it.
  packet.Dispose();
}

// For packets the caller filled in. The ID is set to CUSTOM and the length is written on the
// caller's own object, so it comes back changed, and disposing of it stays with the caller.
void SendFree(SendFn send, Packet& packet) {
  packet.SetID(static_cast<std::int32_t>(Packet::ID::CUSTOM));
  send(packet);
}

// Sends a packetID with no value; the NULL_ type tells the receiver that nothing follows it.
void SendNull(SendFn send, std::int32_t packetID) {
  Packet packet(Packet::ID::NULL_);
  packet.Write(packetID);
  send(packet);
  packet.Dispose();
}

void SendBytes(SendFn send, std::int32_t packetID, std::span<const std::uint8_t> value) {
  Packet packet(Packet::ID::BYTES);
  packet.Write(packetID);
  // The count goes before the raw bytes so the reader knows how many to take. Three bytes under
  // packetID 7 are written as 7, 3 and then the bytes; an empty span gives a count of 0.
  packet.Write(static_cast<std::int32_t>(value.size()));
  packet.Write(value);
  send(packet);
  packet.Dispose();
}

}  // namespace

void Sender::SendTCPData(Packet& packet) {
  // Has to come after the ID and all values are in, as the last change before the packet is handed
  // over.
  packet.WriteLength();
  Client::instance().tcp.SendData(packet);
}

void Sender::SendUDPData(Packet& packet) {
  packet.WriteLength();
  Client::instance().udp.SendData(packet);
}

// The TCP and UDP families differ only in the transport.
#define KX_DEFINE_SEND_FORMS(Name, Transport)                                                                          \
  void Sender::Name(Packet& packet) { SendFree(Transport, packet); }                                                   \
  void Sender::Name(std::int32_t packetID) { SendNull(Transport, packetID); }                                          \
  void Sender::Name(std::int32_t packetID, std::string_view value) {                                                   \
    SendTyped(Transport, Packet::ID::STRING, packetID, value);                                                         \
  }                                                                                                                    \
  void Sender::Name(std::int32_t packetID, const char* value) {                                                        \
    if (value) SendTyped(Transport, Packet::ID::STRING, packetID, std::string_view(value));                            \
  }                                                                                                                    \
  void Sender::Name(std::int32_t packetID, std::span<const std::uint8_t> value) {                                      \
    SendBytes(Transport, packetID, value);                                                                             \
  }                                                                                                                    \
  void Sender::Name(std::int32_t packetID, std::uint8_t value) {                                                       \
    SendTyped(Transport, Packet::ID::BYTE, packetID, value);                                                           \
  }                                                                                                                    \
  void Sender::Name(std::int32_t packetID, std::int32_t value) {                                                       \
    SendTyped(Transport, Packet::ID::INTEGER, packetID, value);                                                        \
  }                                                                                                                    \
  void Sender::Name(std::int32_t packetID, bool value) { SendTyped(Transport, Packet::ID::BOOLEAN, packetID, value); } \
  void Sender::Name(std::int32_t packetID, float value) { SendTyped(Transport, Packet::ID::FLOAT, packetID, value); }  \
  void Sender::Name(std::int32_t packetID, std::int16_t value) {                                                       \
    SendTyped(Transport, Packet::ID::SHORT, packetID, value);                                                          \
  }                                                                                                                    \
  void Sender::Name(std::int32_t packetID, std::int64_t value) {                                                       \
    SendTyped(Transport, Packet::ID::LONG, packetID, value);                                                           \
  }                                                                                                                    \
  void Sender::Name(std::int32_t packetID, const Vector3& value) {                                                     \
    SendTyped(Transport, Packet::ID::VECTOR3, packetID, value);                                                        \
  }                                                                                                                    \
  void Sender::Name(std::int32_t packetID, const Vec3& value) {                                                        \
    SendTyped(Transport, Packet::ID::VECTOR3, packetID, value);                                                        \
  }                                                                                                                    \
  void Sender::Name(std::int32_t packetID, const Quaternion& value) {                                                  \
    SendTyped(Transport, Packet::ID::QUATERNION, packetID, value);                                                     \
  }

// Overload choice matters here. Without the const char* form, a string literal would convert to
// bool ahead of std::string_view and go out as BOOLEAN. That form also sends nothing for a null
// pointer, whereas an empty string is still sent. Vector3 and Vec3 share the VECTOR3 type, so the
// receiver can't tell which one the sender used.
KX_DEFINE_SEND_FORMS(TCP_Send, &Sender::SendTCPData)
KX_DEFINE_SEND_FORMS(UDP_Send, &Sender::SendUDPData)
#undef KX_DEFINE_SEND_FORMS

}  // namespace kx::realtime
