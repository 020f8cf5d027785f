/*
 * Stores a material's textures, colours and floats by name, starting from the shader's defaults.
 * Each kind has its own list of name and value pairs, searched linearly, and the setters and
 * lookups share the same helpers. Get methods substitute a fallback for a missing name, while Find
 * methods return null.
 */
#include "engine/render/material.h"

namespace kx {
namespace {

template <class V>
V* FindIn(std::vector<std::pair<std::string, V>>& list, std::string_view name) {
  for (auto& [k, v] : list)
    if (k == name) return &v;
  return nullptr;
}
template <class V>
const V* FindIn(const std::vector<std::pair<std::string, V>>& list, std::string_view name) {
  for (const auto& [k, v] : list)
    if (k == name) return &v;
  return nullptr;
}
template <class V>
void SetIn(std::vector<std::pair<std::string, V>>& list, std::string_view name, V value) {
  if (V* slot = FindIn(list, name)) {
    *slot = std::move(value);
  } else {
    // Appending may reallocate the list, invalidating pointers from FindColor or FindFloat;
    // overwriting an existing name leaves them valid.
    list.emplace_back(std::string(name), std::move(value));
  }
}

}  // namespace

Material::Material(const Shader* shader) : shader_(shader ? shader : FindShader(kSpriteDefaultShader)) {
  const ShaderDef& def = shader_->Def();
  colors_ = def.colors;
  floats_ = def.floats;
  // Declared textures start as null entries, so HasProperty is true for them before any
  // SetTexture.
  for (const auto& t : def.textures) textures_.emplace_back(t, nullptr);
  name_ = def.name;
}

void Material::SetTexture(std::string_view name, TexturePtr texture) { SetIn(textures_, name, std::move(texture)); }

const TexturePtr& Material::GetTexture(std::string_view name) const {
  // The result is a reference, so a missing name needs an empty pointer that outlives the call.
  static const TexturePtr kNone;
  const TexturePtr* t = FindIn(textures_, name);
  return t ? *t : kNone;
}

void Material::SetColor(std::string_view name, Color c) { SetIn(colors_, name, c); }

Color Material::GetColor(std::string_view name, Color fallback) const {
  const Color* c = FindIn(colors_, name);
  return c ? *c : fallback;
}

void Material::SetFloat(std::string_view name, float v) { SetIn(floats_, name, v); }

float Material::GetFloat(std::string_view name, float fallback) const {
  const float* f = FindIn(floats_, name);
  return f ? *f : fallback;
}

bool Material::HasProperty(std::string_view name) const {
  return FindIn(textures_, name) || FindIn(colors_, name) || FindIn(floats_, name);
}

const Texture* Material::FindTexture(std::string_view name) const {
  const TexturePtr* t = FindIn(textures_, name);
  // Null means either an unknown name or a slot without a texture; HasProperty tells them apart.
  return t ? t->get() : nullptr;
}
const Color* Material::FindColor(std::string_view name) const { return FindIn(colors_, name); }
const float* Material::FindFloat(std::string_view name) const { return FindIn(floats_, name); }

}  // namespace kx
