#pragma once
// Cuts the TCP byte stream into frames: int32 length (bytes after it), then that many
// bytes holding the int32 packet type and the body.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kx::realtime {

class FrameAssembler {
 public:
  /// Default largest frame length accepted (bytes after the length word).
  static constexpr std::int32_t kMaxFrameLength = 8 << 20;
  /// Smallest frame length: the packet-type word.
  static constexpr std::int32_t kMinFrameLength = 4;

  /// `maxFrameLength`: a longer frame is a protocol error.
  explicit FrameAssembler(std::int32_t maxFrameLength = kMaxFrameLength) : maxFrameLength_(maxFrameLength) {}

  enum class Result { Ok, BadLength };

  /// Called with each complete frame (packet type and body, without the length word).
  using FrameSink = std::function<void(std::vector<std::uint8_t>&& frame)>;

  /// Appends the bytes of one read and hands over every frame now complete, in order.
  /// A length word of 0 or below empties the buffer (the rest of this read with it) and the
  /// stream goes on. BadLength: a length of 1 to 3 or above the cap; everything buffered is
  /// dropped and the stream cannot be trusted further (the caller disconnects).
  Result Feed(std::span<const std::uint8_t> bytes, const FrameSink& sink);

  /// Bytes held back for a frame not yet complete (at most one frame plus one read).
  std::size_t Buffered() const { return buffer_.size(); }
  void Clear() { buffer_.clear(); }

 private:
  std::int32_t maxFrameLength_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace kx::realtime
