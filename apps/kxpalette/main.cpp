// kxpalette: the palette authoring tools and a preview of the palette effects.
//
//   kxpalette swaps <maker>        fills the palette maker's pairs from its base palette and
//                                  rewrites its asset file (then edit the target colours)
//   kxpalette make <maker>         writes the maker's palette as a picture under the data folder
//   kxpalette sample               the distinct colours of the settings' sheet, as a palette picture
//   kxpalette lut                  the settings' base and target palettes as a look-up picture
//   kxpalette effect <kind>        a player sprite in a jersey's colours under one effect
//                                  (brightness, cycle, blend), in a window or headless
// Options: --data-dir DIR (authored data), --data-folder DIR (where pictures go; default the
// game's data folder), --jersey NAME, --frames N, --out FILE (the last frame as PNG).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/kxgame/asset_types.h"
#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/platform/app_loop.h"
#include "engine/platform/window.h"
#include "engine/render/camera.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/storage/app_storage.h"
#include "engine/storage/atomic_file.h"
#include "game/core/content.h"
#include "game/palette/palette_effects.h"
#include "game/palette/palette_tools.h"

namespace kx {
namespace {

namespace fs = std::filesystem;

// What the command line asked for. An empty dataFolder is replaced in main, and frames stays -1
// when not given, which Effect turns into an endless run in a window or 50 frames without one.
struct ToolOptions {
  std::string command, argument;
  fs::path dataDir = KX_DATA_DIR;
  fs::path dataFolder;
  std::string jersey = "Capital City Jersey";
  long frames = -1;
  fs::path out;
};

// Returns 2, so that a wrong command line can be told from a command that failed, which returns 1.
int Usage() {
  std::fputs(
      "usage: kxpalette swaps|make <maker> | sample | lut | effect brightness|cycle|blend\n"
      "       [--data-dir DIR] [--data-folder DIR] [--jersey NAME] [--frames N] [--out FILE]\n",
      stderr);
  return 2;
}

// Options may stand before, between or after the positional words: "effect cycle --frames 10"
// gives the command "effect", the argument "cycle" and 10 frames. An option that lacks its value
// at the end of the line matches none of the value branches and is refused as an unknown "--"
// word.
bool Parse(int argc, char** argv, ToolOptions& o) {
  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool hasValue = i + 1 < argc;
    if (a == "--data-dir" && hasValue) o.dataDir = argv[++i];
    else if (a == "--data-folder" && hasValue) o.dataFolder = argv[++i];
    else if (a == "--jersey" && hasValue) o.jersey = argv[++i];
    else if (a == "--out" && hasValue) o.out = argv[++i];
    else if (a == "--frames" && hasValue) {
      char* end = nullptr;
      o.frames = std::strtol(argv[++i], &end, 10);
      // strtol stops at the first character it cannot use, so "12x" leaves `end` on the x and is
      // refused. Refusing negatives also keeps -1 free to mean "not given".
      if (!end || *end || o.frames < 0) return false;
    } else if (a.rfind("--", 0) == 0) return false;
    else positional.push_back(a);
  }
  if (positional.empty() || positional.size() > 2) return false;
  o.command = positional[0];
  if (positional.size() == 2) o.argument = positional[1];
  return true;
}

// Null means either that the settings leave the reference unset, which is logged here, or that
// loading the picture gave nothing; callers treat both as failure.
TexturePtr Picture(const AssetRef<ImageAsset>& ref, const AssetDatabase& db, const char* what) {
  if (!ref.ptr) {
    LogError(std::string("KX: the palette tool settings name no ") + what);
    return nullptr;
  }
  return LoadPaletteTexture(*ref.ptr, db);
}

int Swaps(AssetDatabase& db, const ToolOptions& o) {
  PaletteMaker* maker = db.Get<PaletteMaker>(o.argument);
  // The comma expression prints the message and then yields 1 as the exit code; the other commands
  // report errors in the same way.
  if (!maker) return std::fprintf(stderr, "kxpalette: no palette maker '%s'\n", o.argument.c_str()), 1;
  maker->SamplePalette();
  // With no pairs sampled the command stops before writing, so the asset file keeps its present
  // content.
  if (maker->colorSwaps.empty()) return 1;
  std::string error;
  // Writes back to the maker's own file under the data directory, not to the pictures' data
  // folder. The whole asset is serialised from memory, so the file's earlier text is replaced.
  if (!WriteFileAtomically(db.root() / maker->file(), maker->ToJson(), &error))
    return std::fprintf(stderr, "kxpalette: %s\n", error.c_str()), 1;
  std::printf("%zu color swaps written to %s\n", maker->colorSwaps.size(), (db.root() / maker->file()).c_str());
  return 0;
}

int Make(AssetDatabase& db, const ToolOptions& o) {
  PaletteMaker* maker = db.Get<PaletteMaker>(o.argument);
  if (!maker) return std::fprintf(stderr, "kxpalette: no palette maker '%s'\n", o.argument.c_str()), 1;
  const fs::path written = maker->CreatePalette(o.dataFolder);
  // An empty path is how CreatePalette reports failure.
  if (written.empty()) return 1;
  std::printf("%s\n", written.c_str());
  return 0;
}

// Shared last step of Sample and Lut: creates the folder, saves the picture and prints its path.
// An empty `folder` stands for a setting that was refused and must be caught first, since an empty
// folder joined with the file name would write into the current directory.
int SaveUnder(const Texture& picture, const fs::path& folder, const std::string& file) {
  if (folder.empty()) return std::fprintf(stderr, "kxpalette: the folder setting leaves the palettes folder\n"), 1;
  std::error_code ec;
  // The error-code overload does not throw; if the folder could not be created, the save below
  // fails and returns 1.
  fs::create_directories(folder, ec);
  if (!PaletteSwapperMethods::SaveTextureAsPNG(picture, folder / file)) return 1;
  std::printf("%s\n", (folder / file).c_str());
  return 0;
}

int Sample(const AssetDatabase& db, const ToolOptions& o) {
  const PaletteSwapperAsset* settings = PaletteSwapperMethods::swapperAsset();
  if (!settings) return std::fprintf(stderr, "kxpalette: no \"PaletteSwapperAsset\"\n"), 1;
  TexturePtr sheet = Picture(settings->textureToSample, db, "texture to sample");
  if (!sheet) return 1;
  TexturePtr palette = PaletteSwapperMethods::SampleTexture(*sheet);
  if (!palette) return std::fprintf(stderr, "kxpalette: '%s' has no visible colour\n", sheet->Name().c_str()), 1;
  // The output is named after the sheet, so a sheet named "hero" gives "hero_palette.png".
  return SaveUnder(*palette, MadePaletteFolder(o.dataFolder, settings->samplePath), sheet->Name() + "_palette.png");
}

int Lut(const AssetDatabase& db, const ToolOptions& o) {
  const PaletteSwapperAsset* settings = PaletteSwapperMethods::swapperAsset();
  if (!settings) return std::fprintf(stderr, "kxpalette: no \"PaletteSwapperAsset\"\n"), 1;
  TexturePtr from = Picture(settings->fromTexture, db, "base palette");
  TexturePtr to = Picture(settings->toTexture, db, "target palette");
  // Both pictures are loaded before this test, so when both references are unset, one run logs
  // both.
  if (!from || !to) return 1;
  TexturePtr lut = PaletteSwapperMethods::CreateEmptyLUT();
  PaletteSwapperMethods::ApplyTextureToLUT(*from, *to, *lut);
  // Named after the target palette, so look-up pictures for different targets sit side by side,
  // while two targets of the same name overwrite each other.
  return SaveUnder(*lut, MadePaletteFolder(o.dataFolder, settings->lutPath), to->Name() + "_LUT.png");
}

// One player sprite in the jersey's home colours with the chosen effect placed beside it.
int Effect(AssetDatabase& db, const ToolOptions& o) {
  const JerseySet* jersey = db.Get<JerseySet>(o.jersey);
  const ImageAsset* baseImage = db.Get<ImageAsset>("Base Palette");
  // Both palettes are required whichever effect is chosen, although the away palette is used only
  // by "blend".
  if (!jersey || !jersey->homePalette.ptr || !jersey->awayPalette.ptr || !baseImage)
    return std::fprintf(stderr, "kxpalette: no jersey set '%s' with both palettes, or no \"Base Palette\"\n",
                        o.jersey.c_str()),
           1;
  std::string error;
  TexturePtr sheet = LoadSharedTexture(db.root() / "match/player_sheet.png", &error);
  TexturePtr base = LoadPaletteTexture(*baseImage, db);
  TexturePtr home = LoadPaletteTexture(*jersey->homePalette.ptr, db);
  TexturePtr away = LoadPaletteTexture(*jersey->awayPalette.ptr, db);
  if (!sheet || !base || !home || !away) return std::fprintf(stderr, "kxpalette: %s\n", error.c_str()), 1;
  // The kind is checked before a window or engine is created, and the last branch of the effect
  // choice below relies on it: whatever is not brightness or cycle there must be blend.
  if (o.argument != "brightness" && o.argument != "cycle" && o.argument != "blend") return Usage();

  std::unique_ptr<Window> window;
  const char* display = std::getenv("DISPLAY");
  // A window is tried only when no picture was asked for and DISPLAY is set and not empty. If it
  // cannot be created, the run goes on headless with `window` null, which the later steps test.
  if (o.out.empty() && display && *display) {
    WindowDef def;
    def.title = "kxpalette: " + o.argument;
    def.width = 480;
    def.height = 640;
    window = CreateSdlWindow(def, &error);
    if (!window) LogWarning("KX: no window (" + error + "); running headless");
  }
  EngineConfig config;
  // Headless frames advance by a fixed time, so how far the effect gets depends on the frame count
  // and not on the speed of the machine.
  config.fixedFrameTime = window == nullptr;
  Engine engine(config);
  Renderer2D& renderer = Renderer2D::Of(engine);
  // Keeps the window's 3 to 4 shape: 96 by 128 is 480 by 640 divided by five.
  if (!window) renderer.SetResolution(96, 128);
  auto* camera = engine.CreateObject("Main Camera")->AddComponent<Camera>();
  camera->orthographicSize = 1.f;
  camera->backgroundColor = {0.1f, 0.4f, 0.1f, 1.f};
  GameObject* player = engine.CreateObject("player");
  player->transform().localPosition = {0, -0.75f, 0};
  auto* sprite = player->AddComponent<SpriteRenderer>();
  // At 16 pixels per unit the 16 by 24 cell is 1 unit wide and 1.5 high. With the pivot at the
  // bottom centre and the player at y -0.75, it spans -0.75 to 0.75, centred on the origin.
  sprite->sprite = Sprite::Create(
      {.texture = sheet, .rect = {0, 0, 16, 24}, .pivotX = 0.5f, .pivotY = 0.f, .pixelsPerUnit = 16});
  auto* manager = engine.CreateObject("palette")->AddComponent<PaletteManager>();
  manager->basePalette = base;
  manager->targetPalette = home;
  manager->spriteRenders.push_back(sprite);
  // Called after the palettes and the sprite renderer are assigned, so that the reload has them to
  // work with.
  manager->ReloadPalettes();
  GameObject* holder = engine.CreateObject("effect");
  if (o.argument == "brightness") {
    auto* e = holder->AddComponent<PaletteBrightness>();
    e->paletteManager = manager;
    e->onStart = true;
  } else if (o.argument == "cycle") {
    auto* e = holder->AddComponent<PaletteCycling>();
    e->targetPalette = home;
    e->paletteManager = manager;
  } else {
    // The blend heads for the away palette, starting from a manager that was set to the home one.
    auto* e = holder->AddComponent<PaletteLerper>();
    e->targetPalette = away;
    e->lerpSpeed = 2.f;
    e->paletteManager = manager;
    e->onStart = true;
  }
  if (window) AttachWindow(engine, *window);
  // An explicit count is used as given, so "--frames 10" runs ten frames with or without a window.
  // Otherwise a window gets -1, and a headless run gets 50 so that it ends by itself.
  engine.Run(o.frames < 0 ? (window ? -1 : 50) : o.frames);
  // Asking for a picture rules out a window above, so the frame saved here comes from the headless
  // renderer at its small resolution.
  if (!o.out.empty()) {
    Texture shot(1, 1);
    ReadScreen(renderer.Frame(), shot);
    if (!PaletteSwapperMethods::SaveTextureAsPNG(shot, o.out)) return 1;
    std::printf("%s\n", o.out.c_str());
  }
  return 0;
}

}  // namespace
}  // namespace kx

int main(int argc, char** argv) {
  kx::ToolOptions o;
  if (!kx::Parse(argc, argv, o)) return kx::Usage();
  if (o.dataFolder.empty()) o.dataFolder = kx::DefaultDataFolder();
  kx::AssetDatabase db(o.dataDir);
  kx::RegisterGameAssetTypes(db);
  const kx::LoadReport report = db.LoadAll();
  // Load errors are logged without stopping the tool; a command that lacks the asset it needs
  // reports that itself.
  for (const auto& e : report.errors) kx::LogError("KX: content: " + e.ToString());
  kx::AssetDatabase::SetCurrent(&db);
  int rc = 2;
  // The swaps, make and effect commands need a second word and fall through to the usage text
  // without it; sample and lut ignore one if given.
  if (o.command == "swaps" && !o.argument.empty()) rc = kx::Swaps(db, o);
  else if (o.command == "make" && !o.argument.empty()) rc = kx::Make(db, o);
  else if (o.command == "sample") rc = kx::Sample(db, o);
  else if (o.command == "lut") rc = kx::Lut(db, o);
  else if (o.command == "effect" && !o.argument.empty()) rc = kx::Effect(db, o);
  else rc = kx::Usage();
  // Cleared before `db` goes out of scope, so the global pointer does not outlive the database.
  kx::AssetDatabase::SetCurrent(nullptr);
  return rc;
}
