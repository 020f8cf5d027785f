// Cost of one 1920x1080 match frame (the field, 22 players recoloured by two palette managers,
// the scoreboard ribbon) next to a plain copy of the same frame. Goal: at most 4 times the copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/ratio_reporter.h"
#include "engine/assets/asset_database.h"
#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/image_io.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/build.h"
#include "engine/ui/graphics.h"
#include "engine/ui/ui_system.h"
#include "game/palette/palette_manager.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

kx::TexturePtr Load(const char* relative) {
  kx::TexturePtr t = kx::LoadImageFile(std::string(KX_DATA_DIR) + "/" + relative);
  if (!t) t = kx::Texture::Create(16, 16);  // keeps the bench running without the data
  return t;
}

struct MatchFrame {
  kx::AssetDatabase data{KX_DATA_DIR};
  kx::Engine engine;
  kx::Renderer2D* renderer = nullptr;

  MatchFrame() {
    kx::RegisterPaletteTypes(data);
    data.LoadFiles({"palette/palette_shader_holder.json"});
    kx::AssetDatabase::SetCurrent(&data);
    renderer = &kx::Renderer2D::Of(engine);
    renderer->SetResolution(kWidth, kHeight);
    auto* cam = engine.CreateObject("Main Camera")->AddComponent<kx::Camera>();
    cam->orthographicSize = kHeight / (2.f * 24.f);  // 24 px per yard: 80 yards across
    auto* field = engine.CreateObject("Field")->AddComponent<kx::SpriteRenderer>();
    field->sprite = kx::Sprite::Create({.texture = Load("match/field.png"), .rect = {0, 0, 480, 212}, .pixelsPerUnit = 4.f});
    field->sortingOrder = -1000;
    const kx::TexturePtr sheet = Load("match/player_sheet.png");
    const kx::TexturePtr base = Load("core/palettes/base_palette.png");
    const char* palettes[2] = {"core/jerseys/capital_city/home_palette.png", "core/jerseys/harbor_point/away_palette.png"};
    for (int side = 0; side < 2; ++side) {
      auto* manager = engine.CreateObject(side == 0 ? "Home Palette" : "Away Palette")->AddComponent<kx::PaletteManager>();
      manager->basePalette = base;
      manager->targetPalette = Load(palettes[side]);
      for (int i = 0; i < 11; ++i) {
        kx::GameObject* o = engine.CreateObject("player");
        o->transform().localPosition = {(side == 0 ? -3.f : 3.f) - (i % 2) * 2.f * (side == 0 ? 1.f : -1.f), -15.f + i * 3.f, 0};
        auto* r = o->AddComponent<kx::SpriteRenderer>();
        r->sprite = kx::Sprite::Create({.texture = sheet, .rect = {16 * (i % 8), 0, 16, 24}, .pivotY = 0.f, .pixelsPerUnit = 8.f});
        r->flipX = side == 1;
        r->sortingOrder = static_cast<int>(-o->transform().localPosition.y * 10.f);
        manager->spriteRenders.push_back(r);
      }
      manager->ReloadPalettes();
    }
    kx::ui::Canvas* canvas = kx::ui::CreateCanvas(engine, "Match UI");
    auto* ribbon = kx::ui::AddNode<kx::ui::Image>(canvas->gameObject(), "ribbon");
    ribbon->color = {0.05f, 0.05f, 0.1f, 0.85f};
    ribbon->rectTransform()->anchorMin = {0.5f, 1.f};
    ribbon->rectTransform()->anchorMax = {0.5f, 1.f};
    ribbon->rectTransform()->sizeDelta = {1100, 90};
    ribbon->rectTransform()->anchoredPosition = {0, -60};
    const char* texts[] = {"CAP", "14", "HAR", "7", "2:05", ":25", "Q2", "3rd"};
    float x = -500;
    for (const char* t : texts) {
      auto* text = kx::ui::AddNode<kx::ui::Text>(ribbon->gameObject(), t);
      text->text = t;
      text->fontSize = 40;
      text->rectTransform()->sizeDelta = {120, 60};
      text->rectTransform()->anchoredPosition = {x, 0};
      x += 135;
    }
    engine.RunFrame();  // wakes everything and draws once (text rasters cached)
  }
  ~MatchFrame() { kx::AssetDatabase::SetCurrent(nullptr); }
};

void BM_MatchFrame(benchmark::State& state) {
  MatchFrame frame;
  for (auto _ : state) {
    frame.renderer->Render();
    benchmark::DoNotOptimize(frame.renderer->Frame().Pixels().data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MatchFrame)->Unit(benchmark::kMillisecond);

void BM_CopyFrame(benchmark::State& state) { kx::bench::CopyFrame(state, kWidth, kHeight); }
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return kx::bench::RunWithRatio(argc, argv, "BM_MatchFrame", "BM_CopyFrame", "match frame / copy", 4.0); }
