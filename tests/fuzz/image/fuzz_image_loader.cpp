// Any bytes as an image file: a texture of the declared size within the side limit, or a
// refusal, never a crash.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/render/image_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto texture = kx::DecodeImage(std::span<const std::uint8_t>(data, size), &error);
  if (!texture) return 0;
  if (texture->Width() < 1 || texture->Height() < 1 || texture->Width() > kx::kMaxImageSide || texture->Height() > kx::kMaxImageSide)
    std::abort();
  return 0;
}
