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
  if (!stbi_info_from_memory(data, len, &w, &h, &channels)) {
    SetError(error, std::string("not a PNG or JPEG image: ") + stbi_failure_reason());
    return nullptr;
  }
  if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
    SetError(error, "image size " + std::to_string(w) + "x" + std::to_string(h) + " out of range");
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
    std::memcpy(texels.data() + static_cast<std::size_t>(h - 1 - y) * w,
                pixels + static_cast<std::size_t>(y) * w * 4, static_cast<std::size_t>(w) * 4);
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
  if (!stbi_write_png_to_func(AppendBytes, &out, texture.Width(), texture.Height(), 4, rgba.data(),
                              texture.Width() * 4)) {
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
