#pragma once
// Image files decoded once per run and shared, like imported texture assets.
#include <filesystem>
#include <string>

#include "engine/render/texture.h"

namespace kx {

/// The texture of an image file, decoded on first use and shared while anyone holds it.
/// Edits through one holder are seen by all (it is one asset). Null with `error` on failure.
TexturePtr LoadSharedTexture(const std::filesystem::path& path, std::string* error = nullptr);

}  // namespace kx
