// Cost of one 1920x1080 frame with 200 sprites of 32x48, next to a plain copy of the same frame.
// Goal: the frame costs at most 4 times the copy (printed as a ratio after the run).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kSprites = 200;

// A 32x48 figure: opaque body, transparent corners, an alpha edge column.
kx::TexturePtr Figure(std::mt19937& rng) {
  auto t = kx::Texture::Create(32, 48);
  const kx::Color32 body{static_cast<std::uint8_t>(rng() % 256), static_cast<std::uint8_t>(rng() % 256), 90, 255};
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 32; ++x) {
      kx::Color32 c = body;
      if ((x < 4 || x > 27) && (y < 6 || y > 41)) c.a = 0;
      if (x == 4) c.a = 128;
      t->SetPixel32(x, y, c);
    }
  t->Apply();
  return t;
}

struct Scene {
  kx::Engine engine;
  kx::Renderer2D* renderer;
  Scene() {
    renderer = &kx::Renderer2D::Of(engine);
    renderer->SetResolution(kWidth, kHeight);
    auto* cam = engine.CreateObject("Main Camera")->AddComponent<kx::Camera>();
    cam->orthographicSize = kHeight / (2.f * 32.f);  // 32 px per unit: sprites at 1:1
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> x(-29.f, 29.f), y(-16.f, 16.f);
    std::vector<kx::TexturePtr> sheets;
    for (int i = 0; i < 8; ++i) sheets.push_back(Figure(rng));
    for (int i = 0; i < kSprites; ++i) {
      kx::GameObject* o = engine.CreateObject("sprite");
      o->transform().localPosition = {x(rng), y(rng), 0};
      auto* r = o->AddComponent<kx::SpriteRenderer>();
      r->sprite = kx::Sprite::Create({.texture = sheets[i % sheets.size()], .rect = {0, 0, 32, 48}, .pixelsPerUnit = 32.f});
      r->flipX = i % 3 == 0;
      r->sortingOrder = static_cast<int>(-o->transform().localPosition.y * 10.f);
    }
  }
};

std::unique_ptr<Scene> scene;
Scene& TheScene() {
  if (!scene) scene = std::make_unique<Scene>();
  return *scene;
}

void Draw() {
  TheScene().renderer->Render();
  benchmark::DoNotOptimize(TheScene().renderer->Frame().Pixels().data());
  benchmark::ClobberMemory();
}

void BM_RenderFrame(benchmark::State& state) {
  for (auto _ : state) Draw();
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);

void BM_CopyFrame(benchmark::State& state) { kx::bench::CopyFrame(state, kWidth, kHeight); }
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  kx::bench::FrameCopy copy(kWidth, kHeight);
  const int rc = kx::bench::RunWithRatios(argc, argv, std::ref(copy), {{"frame / copy", [] { Draw(); }, 4.0}});
  scene.reset();
  return rc;
}
