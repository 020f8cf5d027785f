#include "game/realtime/frame_assembler.h"

#include "game/realtime/packet.h"

namespace kx::realtime {

FrameAssembler::Result FrameAssembler::Feed(std::span<const std::uint8_t> bytes, const FrameSink& sink) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  std::size_t pos = 0;
  while (buffer_.size() - pos >= 4) {
    const std::int32_t length = LoadInt32(buffer_.data() + pos);
    if (length <= 0) {  // the server's way to discard what it sent so far
      buffer_.clear();
      return Result::Ok;
    }
    if (length < kMinFrameLength || length > maxFrameLength_) {
      buffer_.clear();
      return Result::BadLength;
    }
    if (buffer_.size() - pos - 4 < static_cast<std::size_t>(length)) break;
    const auto first = buffer_.begin() + static_cast<std::ptrdiff_t>(pos + 4);
    sink(std::vector<std::uint8_t>(first, first + length));
    pos += 4 + static_cast<std::size_t>(length);
  }
  // Only the unfinished tail is kept, so the buffer never grows with traffic.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(pos));
  return Result::Ok;
}

}  // namespace kx::realtime
