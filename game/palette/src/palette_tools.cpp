/*
 * Covers the editing side of palettes: sampling colours from a texture, reading the tool assets,
 * writing recoloured palettes as PNG files and recolouring sprites while the program runs.
 * PaletteMaker goes from a base palette to a list of swaps, then to a changed clone on disk.
 * LivePalette uses its palette colours as fixed addresses in a look-up table and writes the
 * replacement colours there. Its delta lists remember what was last seen, so the table is uploaded
 * again only after a colour or the palette's size changes.
 */
#include "game/palette/palette_tools.h"

#include <chrono>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_reader.h"
#include "engine/core/log.h"
#include "engine/render/image_io.h"
#include "engine/render/material.h"
#include "engine/storage/atomic_file.h"
#include "palette_support.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// Alpha is left out, so LivePalette::Update does not count an edit of alpha alone as a change.
bool SameRgb(Color32 a, Color32 b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

void ReadUnitColor(AssetReader& r, std::string_view key, Color& out) {
  float v[4] = {0, 0, 0, 0};
  if (!r.Floats(key, v, 4)) return;
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected too.
  for (float f : v)
    if (!(f >= 0.f && f <= 1.f)) r.Fail(key, "colour channels must lie in 0..1");
  out = {v[0], v[1], v[2], v[3]};
}

// Six significant digits bring every byte / 255 back to the same byte.
std::string ColorText(Color c) {
  // A float needs at most 12 characters in this format, so four of them with brackets and
  // separators take 56 plus the terminator.
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "[%.6g, %.6g, %.6g, %.6g]", c.r, c.g, c.b, c.a);
  return buffer;
}

int LocalMillisecond() {
  // Time-zone offsets are whole minutes, so the local millisecond is the UTC one.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 1000);
}

}  // namespace

// ---- PaletteSwapperMethods: the editing operations ---------------------------------------

TexturePtr PaletteSwapperMethods::SampleTexture(const Texture& target) {
  std::vector<Color32> kept;
  // Keeps colours in order of first appearance and skips fully transparent texels: red, clear,
  // blue, red gives a 2 x 1 palette of red and blue.
  for (const Color32 c : target.Pixels32()) {
    if (c.a == 0) continue;
    bool seen = false;
    for (const Color32 k : kept) seen = seen || k == c;
    if (!seen) kept.push_back(c);
  }
  // A texture with no visible texel gives null rather than a palette of width zero.
  if (kept.empty()) return nullptr;
  TexturePtr palette = Texture::Create(
      TextureDef{static_cast<int>(kept.size()), 1, false, false, FilterMode::Point, target.Name() + "_sampled"});
  palette->SetPixels32(kept);
  palette->Apply();
  return palette;
}

bool PaletteSwapperMethods::SaveTextureAsPNG(const Texture& texture, const std::filesystem::path& fullPath) {
  const std::vector<std::uint8_t> png = EncodeToPNG(texture);
  std::string error;
  if (png.empty()) {
    LogError("KX: texture '" + texture.Name() + "' is empty; nothing written to " + fullPath.string());
    return false;
  }
  if (!WriteFileAtomically(fullPath, std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), &error)) {
    LogError("KX: could not write " + fullPath.string() + ": " + error);
    return false;
  }
  return true;
}

const PaletteSwapperAsset* PaletteSwapperMethods::swapperAsset() {
  const AssetDatabase* db = AssetDatabase::Current();
  return db ? db->Get<PaletteSwapperAsset>(kPaletteSwapperAssetName) : nullptr;
}

// ---- asset types -----------------------------------------------------------------------

void RegisterPaletteToolTypes(AssetDatabase& db) {
  db.Register<PaletteSwapperAsset>("PaletteSwapperAsset", [](AssetReader& r, PaletteSwapperAsset& a) {
    r.Ref("fromTexture", a.fromTexture);
    r.Ref("toTexture", a.toTexture);
    r.Field("lutPath", a.lutPath);
    r.Enum("swapMethod", a.swapMethod, 6);
    r.Ref("textureToSample", a.textureToSample);
    r.Field("samplePath", a.samplePath);
    // The "/" is only a probe: an empty result means the folder was refused, and the joined path
    // itself is dropped.
    for (const std::string* folder : {&a.lutPath, &a.samplePath})
      if (MadePaletteFolder("/", *folder).empty())
        r.Fail(folder == &a.lutPath ? "lutPath" : "samplePath", "must be a relative folder without \"..\"");
  });
  db.Register<PaletteMaker>("PaletteMaker", [](AssetReader& r, PaletteMaker& m) {
    r.Ref("basePalette", m.basePaletteImage);
    r.Field("targetPath", m.targetPath);
    if (MadePaletteFolder("/", m.targetPath).empty()) r.Fail("targetPath", "must be a relative folder without \"..\"");
    r.List("colorSwaps", m.colorSwaps, [](AssetReader& e, ColorSwap& s) {
      ReadUnitColor(e, "baseColor", s.baseColor);
      ReadUnitColor(e, "targetColor", s.targetColor);
    });
  });
}

std::filesystem::path MadePaletteFolder(const std::filesystem::path& dataFolder, std::string_view relative) {
  const fs::path rel(relative);
  // Joining a rooted path with "/" could discard the folders on its left, so such paths are
  // refused. Any ".." part is refused as well, even in "a/../b", which would stay inside. An empty
  // string passes and means the palettes folder itself.
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return {};
  for (const fs::path& part : rel)
    if (part == "..") return {};
  return dataFolder / kMadePalettesFolder / rel;
}

// ---- PaletteMaker ----------------------------------------------------------------------

const Texture* PaletteMaker::BasePalette() {
  // Loads on first use and keeps the texture. A failed load leaves basePalette null, so the next
  // call tries again.
  if (!basePalette && basePaletteImage.ptr)
    if (const AssetDatabase* db = AssetDatabase::Current())
      basePalette = LoadPaletteTexture(*basePaletteImage.ptr, *db);
  return basePalette.get();
}

void PaletteMaker::SamplePalette() {
  const Texture* base = BasePalette();
  if (!base) {
    LogError(kNoBasePaletteError);
    return;
  }
  // Cleared only once the base is available, so a failed load keeps the existing swaps. Each cell
  // then gets a pair that maps it to itself, in cell order.
  colorSwaps.clear();
  for (const Color32 cell : base->Pixels32()) colorSwaps.push_back({ToColor(cell), ToColor(cell)});
}

std::filesystem::path PaletteMaker::CreatePalette(const std::filesystem::path& dataFolder) {
  return CreatePalette(dataFolder, LocalMillisecond());
}

std::filesystem::path PaletteMaker::CreatePalette(const std::filesystem::path& dataFolder, int millisecond) {
  const Texture* base = BasePalette();
  if (!base) {
    LogError(kNoBasePaletteError);
    return {};
  }
  if (colorSwaps.empty()) {
    LogWarning(kNoColorSwapsWarning);
    return {};
  }
  const fs::path folder = MadePaletteFolder(dataFolder, targetPath);
  if (folder.empty()) {
    LogError("KX: palette maker '" + name() + "': target path '" + targetPath + "' leaves the palettes folder");
    return {};
  }
  std::vector<Color32> cells(base->Pixels32().begin(), base->Pixels32().end());
  if (cells.size() != colorSwaps.size())
    LogWarning("KX: palette maker '" + name() + "': the base palette has " + std::to_string(cells.size()) +
               " colours and " + std::to_string(colorSwaps.size()) +
               " color swaps; the counts are not equal (cells without a swap keep their colour)");
  // Swaps are matched by position, not by baseColor: swap 2 recolours cell 2. With 8 cells and 6
  // swaps, cells 6 and 7 stay as they were.
  for (std::size_t i = 0; i < cells.size() && i < colorSwaps.size(); ++i)
    cells[i] = ToColor32(colorSwaps[i].targetColor);
  // The base texture stays cached for later calls, so the new colours go into a clone.
  const TexturePtr copy = base->Clone();
  copy->SetPixels32(cells);
  copy->Apply();
  std::string stem = copy->Name().empty() ? std::string("palette") : copy->Name();
  // A separator in the texture name would otherwise be taken as a subfolder: "a/b" becomes "a_b".
  for (char& c : stem)
    if (c == '/' || c == '\\') c = '_';
  std::error_code ec;
  fs::create_directories(folder, ec);
  // The double remainder brings any number into 0..999, negatives included: 1234 gives 234 and -1
  // gives 999. There is no zero padding, so 7 on "palette" gives "palette7_new.png".
  const fs::path path = folder / (stem + std::to_string(((millisecond % 1000) + 1000) % 1000) + "_new.png");
  return PaletteSwapperMethods::SaveTextureAsPNG(*copy, path) ? path : fs::path();
}

std::string PaletteMaker::ToJson() const {
  // One pair per line, so the file stays easy to edit by hand.
  const auto text = [](const std::string& v) { return nlohmann::json(v).dump(); };
  std::string out = "{\n \"type\": \"PaletteMaker\",\n \"name\": " + text(name()) +
                    ",\n \"basePalette\": " + text(basePaletteImage.name) + ",\n \"targetPath\": " + text(targetPath) +
                    ",\n \"colorSwaps\": [";
  // The comma goes before every pair but the first, which leaves none trailing after the last.
  for (std::size_t i = 0; i < colorSwaps.size(); ++i)
    out += std::string(i ? "," : "") + "\n  {\"baseColor\": " + ColorText(colorSwaps[i].baseColor) +
           ", \"targetColor\": " + ColorText(colorSwaps[i].targetColor) + "}";
  out += colorSwaps.empty() ? "]\n}\n" : "\n ]\n}\n";
  return out;
}

// ---- LivePalette -----------------------------------------------------------------------

void LivePalette::Awake() {
  // The table must exist first, because LoadTargetPalette writes through storedLut without a null
  // check.
  storedLut = PaletteSwapperMethods::CreateEmptyLUT();
  LoadTargetPalette();
  LoadLUT(storedLut);
}

void LivePalette::LoadTargetPalette() {
  // Writes each palette colour at its own address, which undoes replacements there until
  // UpdateColors runs again.
  colorPositions = PaletteSwapperMethods::ApplyColorsToLUT(paletteColors, *storedLut);
  ColorSample();
}

void LivePalette::ColorSample() {
  baseColors.clear();
  deltaColors.clear();
  deltaPaletteColors.clear();
  for (std::size_t i = 0; i < colorPositions.size(); ++i) {
    const ColorPosition& p = colorPositions[i];
    const Color32 c{static_cast<std::uint8_t>(p.x), static_cast<std::uint8_t>(p.y), static_cast<std::uint8_t>(p.z), 255};
    baseColors.push_back(c);
    // Starts from the base colour, not the current replacement. After a reload has reset the
    // table, any replacement that differs from its base therefore shows up as changed in Update
    // and is written back in the same call.
    deltaColors.push_back(c);
    deltaPaletteColors.push_back(c);
    // Existing replacements survive a reload. With 3 replacements and 5 palette colours, entries 3
    // and 4 are added as their own base colours, which means no swap.
    if (targetColors.size() <= i) targetColors.push_back(c);
  }
}

void LivePalette::LoadLUT(const TexturePtr& lut) {
  if (!spriteRenders.empty()) {
    if (const Shader* program = PaletteSwapperMethods::GetShader(SwapMethod::red_blue, false)) {
      MaterialPtr material = Material::Create(program);
      for (const Handle<SpriteRenderer>& h : spriteRenders) {
        SpriteRenderer* r = h.Get();
        if (!r) continue;
        r->SetMaterial(material);
        r->material().SetTexture("_SwapTex", lut);
      }
    } else {
      LogError("KX: no sprite swap shader under red_blue in \"PaletteShaderHolder\"");
    }
  }
  if (!imageRenders.empty()) palette_detail::BindImages(imageRenders, lut);
}

void LivePalette::UpdateColors() {
  for (std::size_t i = 0; i < targetColors.size(); ++i) SetNewColor(targetColors[i], static_cast<int>(i));
  // One upload after all the writes; the swap program reads the uploaded texels, so earlier writes
  // would not show without it.
  storedLut->Apply();
}

void LivePalette::SetNewColor(Color32 newColor, int index) {
  // Replacements beyond the base colours wait to be removed (one per frame): no texel is theirs.
  if (index < 0 || static_cast<std::size_t>(index) >= baseColors.size()) return;
  const Color32 base = baseColors[static_cast<std::size_t>(index)];
  // The address comes from the base colour's red and blue, never from the new colour: base 200,
  // 10, 50 is always written at column 200, row 50.
  storedLut->SetPixel32(base.r, base.b, newColor);
}

void LivePalette::Update() {
  if (targetColors.size() < paletteColors.size()) LoadTargetPalette();
  // Removes one surplus replacement per call, so going from 5 palette colours to 3 takes two
  // calls.
  if (paletteColors.size() < targetColors.size()) targetColors.pop_back();
  for (std::size_t i = 0; i < paletteColors.size(); ++i) {
    if (i < deltaPaletteColors.size() && SameRgb(paletteColors[i], deltaPaletteColors[i])) continue;
    // The reload refreshes the remembered colours for the whole palette, so further edited entries
    // in this pass already compare equal and one reload serves them all.
    LoadTargetPalette();
    if (i < deltaPaletteColors.size()) deltaPaletteColors[i] = paletteColors[i];
  }
  bool changed = false;
  // Bounded by both lists, since replacements may outnumber the remembered colours.
  for (std::size_t i = 0; i < targetColors.size() && i < deltaColors.size(); ++i) {
    if (SameRgb(targetColors[i], deltaColors[i])) continue;
    deltaColors[i] = targetColors[i];
    changed = true;
  }
  if (changed) UpdateColors();
}

void LivePalette::LateUpdate() { palette_detail::PushColors(spriteRenders, imageRenders); }

}  // namespace kx
