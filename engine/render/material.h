#pragma once
// Materials: a shader program plus named texture, colour and float properties.
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/color.h"
#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace kx {

class Material {
 public:
  /// A material of `shader` (the default sprite program when null) with its declared defaults.
  explicit Material(const Shader* shader = nullptr);
  static std::shared_ptr<Material> Create(const Shader* shader = nullptr) { return std::make_shared<Material>(shader); }
  /// A new material with the same program and property values.
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

  const Shader& GetShader() const { return *shader_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  void SetTexture(std::string_view name, TexturePtr texture);
  /// The texture property, or null when not set.
  const TexturePtr& GetTexture(std::string_view name) const;
  void SetColor(std::string_view name, Color c);
  /// The colour property, or `fallback` when not set.
  Color GetColor(std::string_view name, Color fallback = Color::Clear()) const;
  void SetFloat(std::string_view name, float v);
  /// The float property, or `fallback` when not set.
  float GetFloat(std::string_view name, float fallback = 0.f) const;
  /// True when a property of any kind has that name.
  bool HasProperty(std::string_view name) const;

  const Texture* FindTexture(std::string_view name) const;
  const Color* FindColor(std::string_view name) const;
  const float* FindFloat(std::string_view name) const;

 private:
  const Shader* shader_;
  std::string name_;
  std::vector<std::pair<std::string, TexturePtr>> textures_;
  std::vector<std::pair<std::string, Color>> colors_;
  std::vector<std::pair<std::string, float>> floats_;
};

using MaterialPtr = std::shared_ptr<Material>;

}  // namespace kx
