#pragma once
// The one byte buffer every realtime message is built in and read from. Values are
// little-endian; a message is written body first and headed by front insertions.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace kx::realtime {

/// Plain three-float vector as it travels on the wire (x, y, z).
struct Vector3 {
  float x = 0, y = 0, z = 0;
  bool operator==(const Vector3&) const = default;
};

/// Plain four-float rotation as it travels on the wire (x, y, z, w).
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  bool operator==(const Quaternion&) const = default;
};

/// The engine's vector made from the wire form (the engine has no rotation type of three
/// dimensions, so `Quaternion` serves as both forms).
inline Vec3 ToEngine(const Vector3& v) { return Vec3(v.x, v.y, v.z); }

/// A read that runs past the bytes left, or a count from the peer that does not fit.
class PacketError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Packet {
 public:
  /// Packet types of the TCP and UDP frames (the int32 after the length word).
  enum class ID : std::int32_t {
    INITIALIZATION = 1,
    NULL_ = 2,  // "NULL" is taken by the C library
    CUSTOM = 3,
    STRING = 4,
    BOOLEAN = 5,
    FLOAT = 6,
    LONG = 7,
    SHORT = 8,
    VECTOR3 = 9,
    QUATERNION = 10,
    BYTE = 11,
    BYTES = 12,
    INTEGER = 13,
  };

  /// Empty packet, read position 0.
  Packet() = default;
  /// Packet starting with `first` (a packet type or a request id).
  explicit Packet(std::int32_t first);
  explicit Packet(ID type) : Packet(static_cast<std::int32_t>(type)) {}
  /// Packet holding `bytes`, ready to be read from the first byte.
  explicit Packet(std::span<const std::uint8_t> bytes);
  /// Packet taking over `bytes`, ready to be read from the first byte.
  explicit Packet(std::vector<std::uint8_t>&& bytes) : buffer_(std::move(bytes)) {}

  /// Appends `bytes` to the buffer; the read position stays where it is.
  void SetBytes(std::span<const std::uint8_t> bytes);
  /// Inserts `value` as an int32 at the front (the packet type).
  void SetID(std::int32_t value) { InsertInt(value); }
  /// Inserts `value` as an int32 at the front (the client id of an outgoing datagram).
  void InsertInt(std::int32_t value);
  /// Inserts, as an int32 at the front, the number of bytes held before the insertion.
  void WriteLength();
  /// The bytes to transmit.
  const std::vector<std::uint8_t>& ToArray() const { return buffer_; }
  /// Bytes held.
  std::int32_t Length() const { return static_cast<std::int32_t>(buffer_.size()); }
  /// Bytes held after the read position.
  std::int32_t UnreadLength() const { return Length() - readPos_; }
  /// Index of the next byte to read.
  std::int32_t ReadPos() const { return readPos_; }
  /// true: empties the packet. false: un-reads a 4-byte length prefix (never below 0).
  void Reset(bool clear = true);
  /// Releases the buffer once; later calls do nothing. A disposed packet is not used again.
  void Dispose();
  bool disposed() const { return disposed_; }

  void Write(std::uint8_t value);
  /// The bytes as they are, with no count in front.
  void Write(std::span<const std::uint8_t> bytes);
  void Write(const std::vector<std::uint8_t>& bytes) { Write(std::span<const std::uint8_t>(bytes)); }
  void Write(std::int16_t value);
  void Write(std::int32_t value);
  void Write(std::int64_t value);
  void Write(float value);
  void Write(double value);
  void Write(bool value);
  /// int32 count of UTF-16 units of the (UTF-8) text, then one byte per unit: the unit
  /// when below 128, else "?". A character outside the basic plane is two units, "??".
  void Write(std::string_view text);
  void Write(const char* text) { Write(std::string_view(text ? text : "")); }
  void Write(const std::string& text) { Write(std::string_view(text)); }
  void Write(const Vector3& value);
  /// The engine's vector, written as the wire form.
  void Write(const Vec3& value) { Write(Vector3{value.x, value.y, value.z}); }
  void Write(const Quaternion& value);

  // Reads take their value at the read position and advance past it when `move` is set.
  // Each checks that its whole width is unread, and a failing read moves nothing.
  std::uint8_t ReadByte(bool move = true);
  /// `length` bytes; a negative length or one past the end fails before anything is copied.
  std::vector<std::uint8_t> ReadBytes(std::int32_t length, bool move = true);
  std::int16_t ReadShort(bool move = true);
  std::int32_t ReadInt(bool move = true);
  std::int64_t ReadLong(bool move = true);
  float ReadFloat(bool move = true);
  double ReadDouble(bool move = true);
  /// Any non-zero byte is true.
  bool ReadBool(bool move = true);
  /// int32 count then count bytes of 7-bit text (a byte of 128 or more reads as "?").
  /// The count always advances; the text only when `move` is set.
  std::string ReadString(bool move = true);
  Vector3 ReadVector3(bool move = true);
  Quaternion ReadQuaternion(bool move = true);

 private:
  template <class T>
  T ReadFixed(const char* failure, bool move);
  void InsertFront(std::int32_t value);

  std::vector<std::uint8_t> buffer_;
  std::int32_t readPos_ = 0;
  bool disposed_ = false;
};

/// The int32 at `bytes[0..4)`, little-endian (callers check the width).
inline std::int32_t LoadInt32(const std::uint8_t* bytes) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
                                   static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24);
}

}  // namespace kx::realtime
