/*
 * Turns values into framed bytes and back. FrameWriter appends to one buffer and fills in the
 * length last, FrameCutter collects stream bytes and hands out whole frames without their length
 * word, and FrameReader walks such a frame with a cursor. The reader only views the frame, so its
 * bytes must outlive the reader. Malformed input surfaces as WireError.
 */
#include "apps/kxrealtime/wire.h"

#include <bit>
#include <cstring>

namespace kx::rtserver {

static_assert(std::endian::native == std::endian::little, "the wire is little-endian; this build assumes a little-endian host");

FrameWriter::FrameWriter(PacketType type) {
  bytes_.assign(4, '\0');  // the length, filled by Finish
  Int32(static_cast<std::int32_t>(type));
}

void FrameWriter::Raw(const void* bytes, std::size_t n) { bytes_.append(static_cast<const char*>(bytes), n); }

FrameWriter& FrameWriter::Int32(std::int32_t v) { return Raw(&v, 4), *this; }
FrameWriter& FrameWriter::Int64(std::int64_t v) { return Raw(&v, 8), *this; }
FrameWriter& FrameWriter::Bool(bool v) { return bytes_.push_back(v ? 1 : 0), *this; }

FrameWriter& FrameWriter::String(std::string_view text) {
  std::string units;
  units.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t width = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    // A sequence cut off by the end of the text is taken byte by byte, one "?" each, so the index
    // never passes the end.
    if (i + width > text.size()) width = 1;
    if (lead < 0x80) units.push_back(static_cast<char>(lead));
    else units.append(width == 4 ? 2 : 1, '?');  // a surrogate pair is two units
    i += width;
  }
  Int32(static_cast<std::int32_t>(units.size()));
  bytes_ += units;
  return *this;
}

std::string FrameWriter::Finish() && {
  // The length leaves out its own 4 bytes: a type and one Int32 make 12 bytes here, so 8 is
  // written.
  const auto length = static_cast<std::int32_t>(bytes_.size() - 4);
  std::memcpy(bytes_.data(), &length, 4);
  return std::move(bytes_);
}

std::string_view FrameReader::Take(std::size_t n, const char* what) {
  // The check precedes the move, so a failed read leaves the cursor where it was.
  if (Left() < n) throw WireError(std::string("the request ends inside a value of type ") + what);
  auto out = frame_.substr(at_, n);
  at_ += n;
  return out;
}

std::int32_t FrameReader::Int32() {
  std::int32_t v;
  std::memcpy(&v, Take(4, "int").data(), 4);
  return v;
}

std::int64_t FrameReader::Int64() {
  std::int64_t v;
  std::memcpy(&v, Take(8, "long").data(), 8);
  return v;
}

bool FrameReader::Bool() { return Take(1, "bool")[0] != 0; }

std::string FrameReader::String(std::size_t maxLength) {
  const std::int32_t count = Int32();
  if (count < 0) throw WireError("a string with a negative length");
  if (static_cast<std::size_t>(count) > maxLength) throw WireError("a string longer than its bound");
  std::string text(Take(static_cast<std::size_t>(count), "string"));
  for (char& c : text)
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  return text;
}

void FrameCutter::Feed(const char* bytes, std::size_t n) {
  if (at_ > 0 && at_ == buffer_.size()) buffer_.clear(), at_ = 0;
  // Erasing only once the consumed part exceeds both 64 KiB and half the buffer means fewer bytes
  // are shifted than dropped: 100000 consumed of 150000 moves 50000.
  if (at_ > 64 * 1024 && at_ * 2 > buffer_.size()) buffer_.erase(0, at_), at_ = 0;
  buffer_.append(bytes, n);
}

bool FrameCutter::Next(std::string& frame) {
  if (Buffered() < 4) return false;
  std::int32_t length;
  std::memcpy(&length, buffer_.data() + at_, 4);
  if (length < 4 || static_cast<std::size_t>(length) > max_) throw WireError("a frame length out of bounds");
  // The cursor has not moved yet, so the same length is read again after more bytes arrive.
  if (Buffered() < 4 + static_cast<std::size_t>(length)) return false;
  frame.assign(buffer_, at_ + 4, static_cast<std::size_t>(length));
  at_ += 4 + static_cast<std::size_t>(length);
  return true;
}

}  // namespace kx::rtserver
