#include "game/palette/palette_swapper.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "engine/assets/asset_reader.h"
#include "engine/core/log.h"
#include "engine/render/texture_cache.h"
#include "game/palette/palette_tools.h"

namespace kx {
namespace {

// Look-up texel of a source colour: column red, row blue, point sampled. The texture must be
// 256 x 256 (every texture this subsystem builds is); any other size reads as "no swap".
void SwapProgram(const ShaderContext& ctx, std::span<const Color32> in, std::span<Color32> out) {
  const Texture* lut = ctx.GetTexture("_SwapTex");
  const Color tint = ctx.GetColor("_Color", Color::White());
  const float alpha = ctx.GetFloat("_Alpha", 1.f);
  const std::size_t n = std::min(in.size(), out.size());
  if (!lut || lut->Width() != kLutSize || lut->Height() != kLutSize) {
    TintSpan(in.first(n), out, Color{tint.r, tint.g, tint.b, alpha});
    return;
  }
  const Color32 t = ToColor32({tint.r, tint.g, tint.b, alpha});
  const bool plain = t == Color32{255, 255, 255, 255};
  const Color32* table = lut->Uploaded().data();
  for (std::size_t i = 0; i < n; ++i) {
    const Color32 s = in[i];
    if (s.a == 0) {  // transparent source stays transparent, whatever its address holds
      out[i] = {0, 0, 0, 0};
      continue;
    }
    Color32 c = table[static_cast<std::size_t>(s.b) * kLutSize + s.r];
    c.a = MulByte(c.a, s.a);
    if (!plain) c = {MulByte(c.r, t.r), MulByte(c.g, t.g), MulByte(c.b, t.b), MulByte(c.a, t.a)};
    out[i] = c;
  }
}

// The main texture with every texel swapped as SwapProgram swaps it (before the tint), one per
// (texture upload, look-up texture upload): a side's players share one sheet per look-up
// texture, made again only when the sheet or its palette is uploaded anew. Draws on several
// threads may ask at once. The least recently used sheets go past the bounds.
class SwappedSheets {
 public:
  std::shared_ptr<const Texture> Get(const Texture& sheet, const Texture& lut) {
    const std::size_t size = static_cast<std::size_t>(sheet.Width()) * static_cast<std::size_t>(sheet.Height());
    if (size > kMaxTexels) return nullptr;
    std::lock_guard lock(mutex_);
    ++clock_;
    for (Entry& e : entries_)
      if (e.sheet == sheet.Stamp() && e.lut == lut.Stamp()) {
        e.used = clock_;
        return e.swapped;
      }
    auto swapped = Texture::Create(sheet.Width(), sheet.Height());
    const std::span<const Color32> from = sheet.Uploaded();
    const std::span<Color32> to = swapped->MutablePixels32();
    const Color32* table = lut.Uploaded().data();
    for (std::size_t i = 0; i < from.size(); ++i) {
      const Color32 s = from[i];
      Color32 c = table[static_cast<std::size_t>(s.b) * kLutSize + s.r];
      c.a = MulByte(c.a, s.a);
      to[i] = s.a == 0 ? Color32{0, 0, 0, 0} : c;
    }
    swapped->Apply();
    texels_ += size;
    entries_.push_back({sheet.Stamp(), lut.Stamp(), clock_, swapped});
    while (entries_.size() > kMaxSheets || texels_ > kMaxTexels) {
      auto oldest = std::min_element(entries_.begin(), entries_.end(),
                                     [](const Entry& a, const Entry& b) { return a.used < b.used; });
      texels_ -= oldest->swapped->Pixels32().size();
      entries_.erase(oldest);
    }
    return swapped;
  }

 private:
  static constexpr std::size_t kMaxSheets = 32;
  static constexpr std::size_t kMaxTexels = std::size_t{8} << 20;
  struct Entry {
    std::uint64_t sheet, lut, used;
    std::shared_ptr<const Texture> swapped;
  };
  std::mutex mutex_;
  std::vector<Entry> entries_;
  std::size_t texels_ = 0;
  std::uint64_t clock_ = 0;
};

// SwapProgram as "the swapped sheet x tint", for the renderer's cached rows.
std::shared_ptr<const Texture> SwapSource(const ShaderContext& ctx, Color32& tint) {
  const Texture* lut = ctx.GetTexture("_SwapTex");
  if (!lut || !ctx.mainTexture || lut->Width() != kLutSize || lut->Height() != kLutSize) return nullptr;
  static SwappedSheets sheets;
  const Color c = ctx.GetColor("_Color", Color::White());
  tint = ToColor32({c.r, c.g, c.b, ctx.GetFloat("_Alpha", 1.f)});
  return sheets.Get(*ctx.mainTexture, *lut);
}

ShaderDef SwapDef(std::string_view name) {
  ShaderDef def;
  def.name = std::string(name);
  def.function = SwapProgram;
  def.source = SwapSource;
  def.colors = {{"_Color", Color::White()}};
  def.floats = {{"_Alpha", 1.f}};
  def.textures = {"_MainTex", "_SwapTex"};
  return def;
}

void ReadHolders(AssetReader& r, std::string_view key, std::vector<ShaderHolder>& out) {
  r.List(key, out, [](AssetReader& e, ShaderHolder& h) {
    std::string program;
    if (e.Field("shader", program)) {
      h.shader = FindShader(program);
      if (!h.shader) e.Fail("shader", "unknown shader program '" + program + "'");
    }
    e.Enum("swapMethod", h.swapMethod, 6);
  });
}

}  // namespace

void RegisterPaletteShaders() {
  if (!FindShader(kSwapSpriteShader)) RegisterShader(SwapDef(kSwapSpriteShader));
  if (!FindShader(kSwapImageShader)) RegisterShader(SwapDef(kSwapImageShader));
}

void RegisterPaletteTypes(AssetDatabase& db) {
  RegisterPaletteShaders();
  db.Register<PaletteShaderHolder>("PaletteShaderHolder", [](AssetReader& r, PaletteShaderHolder& h) {
    ReadHolders(r, "spriteRendererShaderHolders", h.spriteRendererShaderHolders);
    ReadHolders(r, "imageShaderHolders", h.imageShaderHolders);
  });
  RegisterPaletteToolTypes(db);
}

TexturePtr LoadPaletteTexture(const ImageAsset& palette, const AssetDatabase& db) {
  std::string error;
  TexturePtr t = LoadSharedTexture(db.root() / palette.file_path, &error);
  if (!t) LogError("KX: palette '" + palette.name() + "' could not be read: " + error);
  return t;
}

TexturePtr PaletteSwapperMethods::CreateEmptyLUT() {
  TexturePtr lut = Texture::Create(TextureDef{kLutSize, kLutSize, false, false, FilterMode::Point, "LUT"});
  lut->SetFilter(FilterMode::Point);
  lut->Fill({0, 0, 0, 0});
  lut->Apply();
  return lut;
}

std::vector<ColorPosition> PaletteSwapperMethods::ApplyTextureToLUT(const Texture& fromTexture,
                                                                    const Texture& toTexture, Texture& LUT) {
  const std::span<const Color32> base = fromTexture.Pixels32();
  const std::span<const Color32> target = toTexture.Pixels32();
  if (target.size() < base.size())
    LogWarning("KX: target palette '" + toTexture.Name() + "' has " + std::to_string(target.size()) +
               " colours, the base palette " + std::to_string(base.size()) + "; the rest keep the base colour");
  std::vector<ColorPosition> positions;
  positions.reserve(base.size());
  for (std::size_t i = 0; i < base.size(); ++i) {
    const Color32 b = base[i];
    positions.push_back({b.r, b.g, b.b});
    LUT.SetPixel32(b.r, b.b, i < target.size() ? target[i] : b);
  }
  LUT.Apply();
  return positions;
}

std::vector<ColorPosition> PaletteSwapperMethods::ApplyColorsToLUT(std::span<const Color32> colors, Texture& LUT) {
  std::vector<ColorPosition> positions;
  positions.reserve(colors.size());
  for (const Color32 c : colors) {
    positions.push_back({c.r, c.g, c.b});
    LUT.SetPixel32(c.r, c.b, c);
  }
  LUT.Apply();
  return positions;
}

// Looked up in the current database on every call: the database owns the asset for the whole
// run, and a pointer kept across databases could outlive the one it came from.
const PaletteShaderHolder* PaletteSwapperMethods::shaderHolder() {
  const AssetDatabase* db = AssetDatabase::Current();
  return db ? db->Get<PaletteShaderHolder>(kPaletteShaderHolderName) : nullptr;
}

const Shader* PaletteSwapperMethods::GetShader(SwapMethod method, bool isUI) {
  const PaletteShaderHolder* holder = shaderHolder();
  if (!holder) return nullptr;
  const auto& list = isUI ? holder->imageShaderHolders : holder->spriteRendererShaderHolders;
  for (const ShaderHolder& h : list)
    if (h.swapMethod == method) return h.shader;
  return nullptr;
}

}  // namespace kx
