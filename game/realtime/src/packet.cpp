/*
 * Builds and reads binary messages in one byte buffer, with numbers stored lowest byte first.
 * Writes append at the end, while reads start at readPos_ and throw PacketError when too few bytes
 * remain. No type tags are stored, so values must be read in the order they were written. Values
 * that belong in front, such as the length, are inserted once the contents they precede are in
 * place.
 */
#include "game/realtime/packet.h"

#include <algorithm>
#include <bit>
#include <type_traits>

namespace kx::realtime {
namespace {

// U must be unsigned so that the shifts bring in zeros. For example, 666 is 0x29A and is stored as
// 9A 02 00 00.
template <class U>
void AppendLittle(std::vector<std::uint8_t>& out, U value) {
  const std::size_t at = out.size();
  out.resize(at + sizeof(U));
  for (std::size_t i = 0; i < sizeof(U); ++i) out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The caller must have checked that sizeof(U) bytes are available. Each byte is widened to U
// before the shift, since a 64-bit value needs shifts beyond the width of int.
template <class U>
U LoadLittle(const std::uint8_t* bytes) {
  U value = 0;
  for (std::size_t i = 0; i < sizeof(U); ++i) value |= static_cast<U>(static_cast<U>(bytes[i]) << (8 * i));
  return value;
}

// Unsigned twin of a wire type (floats travel as their bit pattern).
template <class T>
using Bits =
    std::conditional_t<sizeof(T) == 1, std::uint8_t,
                       std::conditional_t<sizeof(T) == 2, std::uint16_t, std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;

// Appends one byte per UTF-16 unit of the UTF-8 `text`: ASCII as is, everything else "?".
// A malformed UTF-8 byte counts as one unit, as its replacement character would.
void AppendWireText(std::vector<std::uint8_t>& out, std::string_view text) {
  // The output never outgrows the input: a four-byte sequence yields two marks, and every other
  // step yields one byte for at least one consumed.
  out.reserve(out.size() + text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // Stray continuation bytes and leads that UTF-8 never uses, such as C0 or F5, get 0 and are
    // then handled as single malformed bytes.
    std::size_t length = lead >= 0xF0 && lead <= 0xF4  ? 4
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                                                       : 0;
    if (length == 0 || i + length > text.size()) length = 1;
    // A bad continuation byte cuts length to 1, which also ends this loop. Scanning resumes right
    // after the lead, so C3 41 becomes "?A" and the letter survives.
    for (std::size_t k = 1; k < length; ++k)
      if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) length = 1;
    out.push_back('?');
    if (length == 4) out.push_back('?');  // outside the basic plane: a surrogate pair
    i += length;
  }
}

}  // namespace

Packet::Packet(std::int32_t first) { Write(first); }

Packet::Packet(std::span<const std::uint8_t> bytes) { SetBytes(bytes); }

// Appends to what is already held and leaves readPos_ alone, so unread data stays readable ahead
// of the new bytes.
void Packet::SetBytes(std::span<const std::uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

// Shifts the whole buffer up by four bytes, so its cost grows with the packet size.
void Packet::InsertFront(std::int32_t value) {
  std::uint8_t word[4];
  for (int i = 0; i < 4; ++i) word[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
  buffer_.insert(buffer_.begin(), word, word + 4);
}

void Packet::InsertInt(std::int32_t value) { InsertFront(value); }

// Length() is evaluated before the insertion, so the prefix does not count its own four bytes.
// Anything inserted in front earlier is counted.
void Packet::WriteLength() { InsertFront(Length()); }

void Packet::Reset(bool clear) {
  if (clear) {
    buffer_.clear();
    readPos_ = 0;
  } else {
    // Steps back over one 32-bit integer so it can be read again, stopping at the start: 4 becomes
    // 0, and so does 2.
    readPos_ = std::max(0, readPos_ - 4);
  }
}

void Packet::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  // Swapping with an empty vector releases the storage, whereas clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(buffer_);
  readPos_ = 0;
}

void Packet::Write(std::uint8_t value) { buffer_.push_back(value); }
// No count is stored, so the reader must know the length to pass to ReadBytes.
void Packet::Write(std::span<const std::uint8_t> bytes) { buffer_.insert(buffer_.end(), bytes.begin(), bytes.end()); }
void Packet::Write(std::int16_t value) { AppendLittle(buffer_, static_cast<std::uint16_t>(value)); }
void Packet::Write(std::int32_t value) { AppendLittle(buffer_, static_cast<std::uint32_t>(value)); }
void Packet::Write(std::int64_t value) { AppendLittle(buffer_, static_cast<std::uint64_t>(value)); }
void Packet::Write(float value) { AppendLittle(buffer_, std::bit_cast<std::uint32_t>(value)); }
void Packet::Write(double value) { AppendLittle(buffer_, std::bit_cast<std::uint64_t>(value)); }
void Packet::Write(bool value) { buffer_.push_back(value ? 1 : 0); }

void Packet::Write(std::string_view text) {
  // Kept as an index because appending may reallocate the buffer. The count is known only after
  // conversion, so a zero holds its place: "é!" is three bytes of UTF-8 but is stored as "?!" with
  // count 2.
  const std::size_t countAt = buffer_.size();
  AppendLittle(buffer_, std::uint32_t{0});
  AppendWireText(buffer_, text);
  const auto count = static_cast<std::uint32_t>(buffer_.size() - countAt - 4);
  for (int i = 0; i < 4; ++i) buffer_[countAt + i] = static_cast<std::uint8_t>(count >> (8 * i));
}

void Packet::Write(const Vector3& value) {
  Write(value.x);
  Write(value.y);
  Write(value.z);
}

void Packet::Write(const Quaternion& value) {
  Write(value.x);
  Write(value.y);
  Write(value.z);
  Write(value.w);
}

// The size check comes before any load, so a failed read leaves the cursor where it was. With move
// false the value is only peeked at, and the next read returns the same bytes.
template <class T>
T Packet::ReadFixed(const char* failure, bool move) {
  if (UnreadLength() < static_cast<std::int32_t>(sizeof(T))) throw PacketError(failure);
  const auto bits = LoadLittle<Bits<T>>(buffer_.data() + readPos_);
  if (move) readPos_ += static_cast<std::int32_t>(sizeof(T));
  return std::bit_cast<T>(bits);
}

std::uint8_t Packet::ReadByte(bool move) {
  return ReadFixed<std::uint8_t>("Could not read value of type 'byte'!", move);
}
std::int16_t Packet::ReadShort(bool move) {
  return ReadFixed<std::int16_t>("Could not read value of type 'short'!", move);
}
std::int32_t Packet::ReadInt(bool move) { return ReadFixed<std::int32_t>("Could not read value of type 'int'!", move); }
std::int64_t Packet::ReadLong(bool move) {
  return ReadFixed<std::int64_t>("Could not read value of type 'long'!", move);
}
float Packet::ReadFloat(bool move) { return ReadFixed<float>("Could not read value of type 'float'!", move); }
double Packet::ReadDouble(bool move) { return ReadFixed<double>("Could not read value of type 'double'!", move); }
// Read as a byte because any nonzero value counts as true, while a bool may only hold the patterns
// for 0 and 1.
bool Packet::ReadBool(bool move) { return ReadFixed<std::uint8_t>("Could not read value of type 'bool'!", move) != 0; }

std::vector<std::uint8_t> Packet::ReadBytes(std::int32_t length, bool move) {
  // A length of zero passes and gives an empty vector.
  if (length < 0 || length > UnreadLength()) throw PacketError("Could not read value of type 'byte[]'!");
  const auto first = buffer_.begin() + readPos_;
  std::vector<std::uint8_t> bytes(first, first + length);
  if (move) readPos_ += length;
  return bytes;
}

std::string Packet::ReadString(bool move) {
  constexpr const char* failure = "Could not read value of type 'string'!";
  if (UnreadLength() < 4) throw PacketError(failure);
  const std::int32_t count = LoadInt32(buffer_.data() + readPos_);
  // The prefix is subtracted from the unread side because count + 4 could overflow for a huge
  // count.
  if (count < 0 || count > UnreadLength() - 4) throw PacketError(failure);
  readPos_ += 4;
  std::string text(buffer_.begin() + readPos_, buffer_.begin() + readPos_ + count);
  // Replaces byte for byte, so the text keeps exactly count characters.
  for (char& c : text)
    if (static_cast<std::uint8_t>(c) >= 0x80) c = '?';
  if (move) readPos_ += count;
  return text;
}

Vector3 Packet::ReadVector3(bool move) {
  // Checking all twelve bytes first means a short packet throws before any component has moved the
  // cursor.
  if (UnreadLength() < 12) throw PacketError("Could not read value of type 'float'!");
  const std::int32_t start = readPos_;
  // Braces guarantee left-to-right evaluation, which keeps x, y and z in wire order; constructor
  // parentheses would not.
  Vector3 v{ReadFloat(), ReadFloat(), ReadFloat()};
  if (!move) readPos_ = start;
  return v;
}

Quaternion Packet::ReadQuaternion(bool move) {
  if (UnreadLength() < 16) throw PacketError("Could not read value of type 'float'!");
  const std::int32_t start = readPos_;
  Quaternion q{ReadFloat(), ReadFloat(), ReadFloat(), ReadFloat()};
  // The component reads advance the cursor, so a peek has to put it back.
  if (!move) readPos_ = start;
  return q;
}

}  // namespace kx::realtime
