#pragma once
// PNG and JPEG reading and writing for textures.
//
// Files hold their top row first; textures hold their bottom row first, so rows are
// flipped on the way in and out.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "engine/render/texture.h"

namespace kx {

/// Largest width or height accepted when decoding, in pixels; bigger images are refused.
inline constexpr int kMaxImageSide = 16384;
/// Most pixels an image may have (64 MiB of texels): a few header bytes must not make the
/// decoder allocate gigabytes.
inline constexpr long kMaxImagePixels = 16L << 20;

/// Decodes PNG or JPEG bytes into a new, uploaded, point-filtered texture. On failure
/// returns null and sets `error` (when given) to a short reason.
TexturePtr DecodeImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr);
/// Reads and decodes an image file; the error names the file.
TexturePtr LoadImageFile(const std::filesystem::path& path, std::string* error = nullptr);

/// The readable copy of `texture` as PNG bytes (RGBA, top row first). Empty for an empty texture.
std::vector<std::uint8_t> EncodeToPNG(const Texture& texture);
/// The readable copy as baseline JPEG bytes (alpha dropped); `quality` 1-100.
std::vector<std::uint8_t> EncodeToJPG(const Texture& texture, int quality = 75);

}  // namespace kx
