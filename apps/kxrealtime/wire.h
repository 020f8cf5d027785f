#pragma once
// The server's side of the realtime wire: little-endian values, strings as an int32 count of
// UTF-16 units followed by one byte per unit (7-bit; anything else travels as "?"), and TCP
// frames of an int32 length (counting what follows it), an int32 packet type and a body.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kx::rtserver {

/// Packet types of the frame header.
enum class PacketType : std::int32_t { Initialization = 1, Custom = 3 };

/// A body that ends early or holds a value out of its bounds.
class WireError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Builds one frame: the header is written by `Finish`.
class FrameWriter {
 public:
  /// Starts a frame of `type`.
  explicit FrameWriter(PacketType type);
  FrameWriter& Int32(std::int32_t v);
  FrameWriter& Int64(std::int64_t v);
  FrameWriter& Bool(bool v);
  /// UTF-8 `text` in the wire's 7-bit form (a character outside ASCII becomes "?", two for one
  /// outside the basic plane, so the count stays the UTF-16 length).
  FrameWriter& String(std::string_view text);
  /// The whole frame, length word first.
  std::string Finish() &&;

 private:
  void Raw(const void* bytes, std::size_t n);
  std::string bytes_;
};

/// Reads the values of one received frame (the bytes after its length word).
class FrameReader {
 public:
  explicit FrameReader(std::string_view frame) : frame_(frame) {}
  std::int32_t Int32();
  std::int64_t Int64();
  bool Bool();
  /// A string of at most `maxLength` bytes (a longer count is refused before any is read).
  std::string String(std::size_t maxLength);
  std::size_t Left() const { return frame_.size() - at_; }

 private:
  std::string_view Take(std::size_t n, const char* what);
  std::string_view frame_;
  std::size_t at_ = 0;
};

/// Cuts a received TCP stream into frames of 4 to `maxLength` bytes (type and body).
class FrameCutter {
 public:
  explicit FrameCutter(std::size_t maxLength) : max_(maxLength) {}
  /// Appends received bytes.
  void Feed(const char* bytes, std::size_t n);
  /// The next whole frame into `frame`; false when none is complete yet. Throws WireError for a
  /// length below 4 or past the bound: the stream cannot be trusted after it.
  bool Next(std::string& frame);
  /// Bytes held for frames not yet complete.
  std::size_t Buffered() const { return buffer_.size() - at_; }
  /// Changes the largest length accepted from the next frame on.
  void SetMaxLength(std::size_t maxLength) { max_ = maxLength; }

 private:
  std::size_t max_;
  std::string buffer_;
  std::size_t at_ = 0;
};

}  // namespace kx::rtserver
