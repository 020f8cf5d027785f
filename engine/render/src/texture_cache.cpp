/*
 * Loads an image file once for as long as someone holds its texture; the cache keeps weak
 * references under the canonical path, so it keeps no texture alive.
 */
#include "engine/render/texture_cache.h"

#include <map>

#include "engine/render/image_io.h"

namespace kx {

TexturePtr LoadSharedTexture(const std::filesystem::path& path, std::string* error) {
  static std::map<std::string, std::weak_ptr<Texture>> cache;
  std::error_code ec;
  const std::string key = std::filesystem::weakly_canonical(path, ec).string();
  auto it = cache.find(key);
  if (it != cache.end()) {
    if (TexturePtr live = it->second.lock()) return live;
  }
  TexturePtr t = LoadImageFile(path, error);
  // Failures are not remembered, so the next call tries the file again.
  if (t) cache[key] = t;
  return t;
}

}  // namespace kx
