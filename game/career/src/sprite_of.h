#pragma once
// The picture of an authored image asset as a whole-texture sprite for interface images.
#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture_cache.h"

namespace kx::career {

/// Null (logged) when the picture cannot be read; null without a database or image.
inline SpritePtr SpriteOf(const ImageAsset* image) {
  const AssetDatabase* db = AssetDatabase::Current();
  if (!image || !db) return nullptr;
  std::string error;
  TexturePtr t = LoadSharedTexture(db->root() / image->file_path, &error);
  if (!t) {
    LogWarning("KX: picture '" + image->name() + "' could not be read: " + error);
    return nullptr;
  }
  return Sprite::FromTexture(t);
}

}  // namespace kx::career
