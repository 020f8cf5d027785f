#pragma once
// Shader programs: C++ functions registered by name.
//
// The renderer point-samples a draw's main texture into a band of source texels, then calls
// the program once per band to turn them into output colours (straight alpha), then blends
// the output into the frame. A program reads its named properties once per call and maps
// each texel on its own: out[i] depends only on in[i] and the context, never on i or the
// band's size (the renderer runs a program once for rows that repeat, or for one texel of a
// plain colour rect).
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/render/color.h"
#include "engine/render/texture.h"

namespace kx {

class Material;

/// What a program sees for one draw.
struct ShaderContext {
  const Material* material = nullptr;    ///< never null inside a program
  Color vertexColor = Color::White();    ///< the renderer's (or image's) colour
  const Texture* mainTexture = nullptr;  ///< the sprite's texture; null for a plain colour rect

  /// A texture property of the material, or null when not set.
  const Texture* GetTexture(std::string_view name) const;
  /// A colour property, or `fallback` when not set.
  Color GetColor(std::string_view name, Color fallback = Color::White()) const;
  /// A float property, or `fallback` when not set.
  float GetFloat(std::string_view name, float fallback = 0.f) const;
};

/// in[i] is the source texel of output pixel i (white for a plain colour rect).
using ShaderFunction = void (*)(const ShaderContext& ctx, std::span<const Color32> in, std::span<Color32> out);

/// A program whose output is "the texel of a texture made from the main texture, times a
/// tint" may say so: it returns that texture (same size as the main texture, kept by the
/// program while its inputs are unchanged) and sets `tint`; the renderer then draws it as the
/// default program would (texel x tint, each channel rounded as MulByte) without running the
/// function. Null runs the function. Called once per draw, possibly from several threads.
using ShaderSource = std::shared_ptr<const Texture> (*)(const ShaderContext& ctx, Color32& tint);

/// Declared properties with their defaults; a new material starts with these.
struct ShaderDef {
  std::string name;
  ShaderFunction function = nullptr;
  ShaderSource source = nullptr;  ///< optional; must give exactly the bytes `function` gives
  std::vector<std::pair<std::string, Color>> colors;
  std::vector<std::pair<std::string, float>> floats;
  std::vector<std::string> textures;  ///< declared texture slots (start unset)
};

class Shader {
 public:
  explicit Shader(ShaderDef def) : def_(std::move(def)) {}
  const std::string& Name() const { return def_.name; }
  ShaderFunction Function() const { return def_.function; }
  ShaderSource Source() const { return def_.source; }
  const ShaderDef& Def() const { return def_; }

 private:
  ShaderDef def_;
};

/// Name of the built-in sprite program: texel x vertex colour x "_Color".
inline constexpr std::string_view kSpriteDefaultShader = "Sprites/Default";
/// Name of the built-in interface program: texel x vertex colour x "_Color".
inline constexpr std::string_view kUiDefaultShader = "UI/Default";

/// Registers (or replaces the function and defaults of) a program; the returned pointer stays
/// valid for the whole run. Main thread only.
const Shader* RegisterShader(ShaderDef def);
/// The program registered under `name` (the built-ins always exist), or null.
const Shader* FindShader(std::string_view name);

/// Multiplies two bytes as 0..1 values, rounded.
inline std::uint8_t MulByte(std::uint8_t a, std::uint8_t b) {
  unsigned v = static_cast<unsigned>(a) * b + 128u;
  return static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
}
/// Writes in[i] x tint to out[i] (tint channels 0..1, clamped); a white tint copies.
void TintSpan(std::span<const Color32> in, std::span<Color32> out, Color tint);
/// As TintSpan with the tint in bytes; `in` and `out` may be the same span.
void TintSpan(std::span<const Color32> in, std::span<Color32> out, Color32 tint);

}  // namespace kx
