// The one place that compiles stb's image code; its functions stay private to this file.
#include "engine/render/image_io.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#endif
#include <stb_image.h>
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace kx {
namespace {

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

// Rows of the readable copy, top row first, as packed RGBA bytes.
std::vector<std::uint8_t> TopFirstRgba(const Texture& t) {
  const int w = t.Width(), h = t.Height();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * h * 4);
  auto texels = t.Pixels32();
  for (int y = 0; y < h; ++y) {
    const Color32* src = texels.data() + static_cast<std::size_t>(h - 1 - y) * w;
    std::memcpy(out.data() + static_cast<std::size_t>(y) * w * 4, src, static_cast<std::size_t>(w) * 4);
  }
  return out;
}

void AppendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* p = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

// stb_image grows its buffer to whatever a PNG chunk's length field claims before it looks
// at the bytes there, so a few bytes could ask for gigabytes: every chunk of a PNG must
// fit in the data first. (Not a PNG: true, the decoder decides.)
bool PngChunksFit(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return true;
  std::size_t at = 8;
  while (bytes.size() - at >= 12) {
    const std::uint8_t* c = bytes.data() + at;
    const std::size_t length = (std::size_t{c[0]} << 24) | (std::size_t{c[1]} << 16) | (std::size_t{c[2]} << 8) | c[3];
    if (length > bytes.size() - at - 12) return false;
    if (std::memcmp(c + 4, "IEND", 4) == 0) return true;
    at += 12 + length;
  }
  return bytes.size() == at;  // a partial chunk header at the end is damage too
}

// stb_image fills a Huffman table of 256 codes with as many as a JPEG's table header counts
// (up to 16 x 255) and writes past its end: every table of every DHT segment, before and
// between scans, must hold at most 256 codes. (Not a JPEG: true, the decoder decides.)
bool JpegHuffmanTablesFit(std::span<const std::uint8_t> b) {
  // The decoder takes any run of 0xFF bytes before the start-of-image byte.
  std::size_t at = 0;
  while (at < b.size() && b[at] == 0xFF) ++at;
  if (at == 0 || at == b.size() || b[at] != 0xD8) return true;
  ++at;
  while (at + 1 < b.size()) {
    if (b[at] != 0xFF) {  // entropy-coded data of a scan: skip to the next marker
      ++at;
      continue;
    }
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF || marker == 0x00 || (marker >= 0xD0 && marker <= 0xD8) || marker == 0x01) {
      at += marker == 0xFF ? 1 : 2;  // fill byte, stuffed zero, restart and other markers without a length
      continue;
    }
    if (marker == 0xD9) return true;  // end of image
    if (at + 4 > b.size()) return true;
    const std::size_t length = (std::size_t{b[at + 2]} << 8) | b[at + 3];
    if (marker == 0xC4) {
      // As the decoder reads it: tables while the segment has bytes left, each taken whole
      // (past the segment's end, or the data's, if it says so) before any length check.
      long left = static_cast<long>(length) - 2;
      std::size_t t = at + 4;
      while (left > 0) {
        std::size_t codes = 0;
        for (std::size_t k = 1; k <= 16 && t + k < b.size(); ++k) codes += b[t + k];
        if (codes > 256) return false;
        t += 17 + codes;
        left -= static_cast<long>(17 + codes);
      }
      if (left != 0 || t > b.size()) return true;  // the decoder refuses the rest
      at = t;
      continue;
    }
    if (length < 2 || at + 2 + length > b.size()) return true;  // truncated: the decoder refuses it
    at += 2 + length;
  }
  return true;
}

}  // namespace

static_assert(sizeof(Color32) == 4, "texels are packed RGBA bytes");

TexturePtr DecodeImage(std::span<const std::uint8_t> bytes, std::string* error) {
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
    SetError(error, "empty or oversized image data");
    return nullptr;
  }
  const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
  const int len = static_cast<int>(bytes.size());
  int w = 0, h = 0, channels = 0;
  if (!PngChunksFit(bytes)) {
    SetError(error, "damaged PNG: a chunk runs past the end of the data");
    return nullptr;
  }
  if (!JpegHuffmanTablesFit(bytes)) {
    SetError(error, "damaged JPEG: a Huffman table holds more than 256 codes");
    return nullptr;
  }
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
    SetError(error, std::string("not a PNG or JPEG image: ") + stbi_failure_reason());
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    SetError(error, "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range");
    return nullptr;
  }
  if (static_cast<long>(w) * h > kMaxImagePixels) {
    SetError(error, "image size " + std::to_string(w) + "x" + std::to_string(h) + " is larger than " +
                        std::to_string(kMaxImagePixels) + " pixels");
    return nullptr;
  }
  stbi_uc* pixels = stbi_load_from_memory(data, len, &w, &h, &channels, 4);
  if (!pixels) {
    SetError(error, std::string("corrupt image: ") + stbi_failure_reason());
    return nullptr;
  }
  auto texture = Texture::Create(w, h);
  auto texels = texture->MutablePixels32();
  for (int y = 0; y < h; ++y) {
    std::memcpy(texels.data() + static_cast<std::size_t>(h - 1 - y) * w, pixels + static_cast<std::size_t>(y) * w * 4,
                static_cast<std::size_t>(w) * 4);
  }
  stbi_image_free(pixels);
  texture->Apply();
  return texture;
}

TexturePtr LoadImageFile(const std::filesystem::path& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    SetError(error, path.string() + ": cannot open");
    return nullptr;
  }
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string reason;
  TexturePtr t = DecodeImage(bytes, &reason);
  if (!t) {
    SetError(error, path.string() + ": " + reason);
    return nullptr;
  }
  t->SetName(path.stem().string());
  return t;
}

std::vector<std::uint8_t> EncodeToPNG(const Texture& texture) {
  std::vector<std::uint8_t> out;
  if (texture.Width() == 0 || texture.Height() == 0) return out;
  auto rgba = TopFirstRgba(texture);
  if (!stbi_write_png_to_func(AppendBytes, &out, texture.Width(), texture.Height(), 4, rgba.data(), texture.Width() * 4)) {
    out.clear();
  }
  return out;
}

std::vector<std::uint8_t> EncodeToJPG(const Texture& texture, int quality) {
  std::vector<std::uint8_t> out;
  if (texture.Width() == 0 || texture.Height() == 0) return out;
  auto rgba = TopFirstRgba(texture);
  if (!stbi_write_jpg_to_func(AppendBytes, &out, texture.Width(), texture.Height(), 4, rgba.data(),
                              std::clamp(quality, 1, 100))) {
    out.clear();
  }
  return out;
}

}  // namespace kx
