/*
 * Measures UTF-8 text and renders it into textures with SDL_ttf. Calls get their font from
 * Impl::Font, which starts the library on first need and keeps one open font per size until the
 * destructor runs. Without a font the results are null, zero or empty, and only the first such
 * failure is logged.
 */
#include "engine/ui/text_raster.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <map>

#include "engine/core/log.h"

namespace kx {

struct TextRasterizer::Impl {
  std::string path;
  std::map<int, TTF_Font*> fonts;
  bool initialised = false;
  bool reported = false;

  TTF_Font* Font(int size) {
    // Clamping comes before the lookup, so sizes 600 and 512 share one entry.
    size = std::clamp(size, 1, 512);
    if (auto it = fonts.find(size); it != fonts.end()) return it->second;
    if (!initialised) {
      if (TTF_Init() != 0) {
        Report(std::string("KX: text rendering unavailable: ") + TTF_GetError());
        return nullptr;
      }
      initialised = true;
    }
    TTF_Font* f = TTF_OpenFont(path.c_str(), size);
    // A failed open is not stored, so the next call tries again; `reported` keeps those repeats
    // out of the log.
    if (!f) {
      Report("KX: cannot open font " + path + ": " + TTF_GetError());
      return nullptr;
    }
    fonts[size] = f;
    return f;
  }
  void Report(const std::string& message) {
    if (!reported) LogError(message);
    reported = true;
  }
};

TextRasterizer& TextRasterizer::Main() {
  static TextRasterizer r;
  return r;
}

TextRasterizer::TextRasterizer(std::string fontPath) : impl_(new Impl{std::move(fontPath)}) {}

TextRasterizer::~TextRasterizer() {
  // Fonts have to be closed while the library is still running, and TTF_Quit is called only to
  // match a successful TTF_Init.
  for (auto& [size, f] : impl_->fonts) TTF_CloseFont(f);
  if (impl_->initialised) TTF_Quit();
  delete impl_;
}

bool TextRasterizer::Available(int pixelSize) { return impl_->Font(pixelSize) != nullptr; }

int TextRasterizer::LineHeight(int pixelSize) {
  TTF_Font* f = impl_->Font(pixelSize);
  return f ? TTF_FontLineSkip(f) : 0;
}

TextSize TextRasterizer::Measure(std::string_view utf8, int pixelSize) {
  TTF_Font* f = impl_->Font(pixelSize);
  if (!f) return {};
  // Empty text has no width but keeps the height of a line.
  if (utf8.empty()) return {0, TTF_FontHeight(f)};
  // A string_view need not end in a zero byte, which the C call relies on.
  std::string s(utf8);
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, s.c_str(), &w, &h) != 0) return {};
  return {w, h};
}

TexturePtr TextRasterizer::Render(std::string_view utf8, int pixelSize, Color32 color, int wrapWidth) {
  if (utf8.empty()) return nullptr;
  TTF_Font* f = impl_->Font(pixelSize);
  if (!f) return nullptr;
  std::string s(utf8);
  const SDL_Color c{color.r, color.g, color.b, color.a};
  // A width of 0 breaks lines only at newlines. Negative widths become 0, as the unsigned cast
  // would make them huge.
  SDL_Surface* drawn = TTF_RenderUTF8_Blended_Wrapped(f, s.c_str(), c, static_cast<Uint32>(std::max(0, wrapWidth)));
  if (!drawn) return nullptr;
  // RGBA32 fixes the byte order in memory as red, green, blue, alpha on any platform, which the
  // copy below depends on.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0);
  // Freed before the check, so the first surface is released even if the conversion failed.
  SDL_FreeSurface(drawn);
  if (!rgba) return nullptr;

  auto tex = Texture::Create(rgba->w, rgba->h);
  tex->SetName("text");
  auto texels = tex->MutablePixels32();
  const auto* bytes = static_cast<const std::uint8_t*>(rgba->pixels);
  for (int y = 0; y < rgba->h; ++y) {
    // Surfaces start at the top row; textures at the bottom one.
    const std::uint8_t* row = bytes + static_cast<std::ptrdiff_t>(y) * rgba->pitch;
    // In a picture 3 rows high, surface row 0 goes to texture row 2. Source rows advance by pitch
    // because they may be padded; the texture's rows are packed.
    Color32* dst = texels.data() + static_cast<std::ptrdiff_t>(rgba->h - 1 - y) * rgba->w;
    for (int x = 0; x < rgba->w; ++x) dst[x] = {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
  }
  SDL_FreeSurface(rgba);
  tex->Apply();
  return tex;
}

}  // namespace kx
