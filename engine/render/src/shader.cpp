/*
 * Holds the table of shaders by name and the tint program that the built-in ones run. A program
 * receives a context, through which it looks up its material's values, and a span of texels to
 * turn into output texels. DefaultProgram folds the vertex colour and the material's colour into a
 * single tint and leaves the work to TintSpan.
 */
#include "engine/render/shader.h"

#include <deque>
#include <memory>

#include "engine/render/material.h"
#include "engine/render/src/default_program.h"
#include "engine/render/src/pixel_ops.h"

namespace kx {

const Texture* ShaderContext::GetTexture(std::string_view name) const { return material->FindTexture(name); }

Color ShaderContext::GetColor(std::string_view name, Color fallback) const {
  const Color* c = material->FindColor(name);
  return c ? *c : fallback;
}

float ShaderContext::GetFloat(std::string_view name, float fallback) const {
  const float* f = material->FindFloat(name);
  return f ? *f : fallback;
}

void TintSpan(std::span<const Color32> in, std::span<Color32> out, Color tint) { TintSpan(in, out, ToColor32(tint)); }

void TintSpan(std::span<const Color32> in, std::span<Color32> out, Color32 t) {
  // Spans of unequal length are processed up to the shorter; output beyond that is left untouched.
  const std::size_t n = std::min(in.size(), out.size());
  // White leaves texels as they are, so they are copied, or not touched at all when working in
  // place.
  if (t == Color32{255, 255, 255, 255}) {
    if (in.data() != out.data()) std::copy_n(in.begin(), n, out.begin());
    return;
  }
  const std::size_t done = detail::TintTexels(in.data(), out.data(), n, t);
  // Finishes what the four-at-a-time kernel left: of 10 texels it does 8, and this loop does
  // texels 8 and 9.
  for (std::size_t i = done; i < n; ++i) {
    const Color32 s = in[i];
    out[i] = {MulByte(s.r, t.r), MulByte(s.g, t.g), MulByte(s.b, t.b), MulByte(s.a, t.a)};
  }
}

namespace {

Color Mul(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

Color detail::DefaultProgramTint(const ShaderContext& ctx) { return Mul(ctx.vertexColor, ctx.GetColor("_Color")); }

void detail::DefaultProgram(const ShaderContext& ctx, std::span<const Color32> in, std::span<Color32> out) {
  TintSpan(in, out, DefaultProgramTint(ctx));
}

namespace {
using detail::DefaultProgram;

struct Registry {
  std::deque<std::unique_ptr<Shader>> shaders;

  Registry() {
    for (std::string_view name : {kSpriteDefaultShader, kUiDefaultShader}) {
      ShaderDef def;
      def.name = std::string(name);
      def.function = DefaultProgram;
      def.colors = {{"_Color", Color::White()}};
      def.textures = {"_MainTex"};
      shaders.push_back(std::make_unique<Shader>(std::move(def)));
    }
  }
  Shader* Find(std::string_view name) {
    for (auto& s : shaders)
      if (s->Name() == name) return s.get();
    return nullptr;
  }
};

// Built on first use, so the two default shaders are in place before any registration or lookup.
Registry& GetRegistry() {
  static Registry registry;
  return registry;
}

}  // namespace

const Shader* RegisterShader(ShaderDef def) {
  if (!def.function) def.function = DefaultProgram;
  Registry& r = GetRegistry();
  // A known name is overwritten in place, so pointers handed out earlier stay valid and see the
  // new definition.
  if (Shader* existing = r.Find(def.name)) {
    *existing = Shader(std::move(def));
    return existing;
  }
  r.shaders.push_back(std::make_unique<Shader>(std::move(def)));
  return r.shaders.back().get();
}

const Shader* FindShader(std::string_view name) { return GetRegistry().Find(name); }

}  // namespace kx
