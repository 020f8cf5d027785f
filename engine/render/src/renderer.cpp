/*
 * Turns the scene into one finished frame. Of creates the renderer as an engine service and hooks
 * it into the frame, so rigs move the camera first and Render follows if auto_render_ is set.
 * Render clears to the camera's background, draws the registered sprites, lays the interface
 * passes over them, and only once the canvas is finished tells sprites whether they were seen and
 * hands the frame to present_. Sprite renderers are held as handles, so one that dies without
 * Remove drops out at the next DrawSprites.
 */
#include "engine/render/renderer.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/screen.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/src/band_raster.h"
#include "engine/render/virtual_camera.h"

namespace kx {
namespace {

int default_bands = 4;  // four threads: the match frame in less than a plain frame copy's time

}  // namespace

Renderer2D& Renderer2D::Of(Engine& engine) {
  if (Renderer2D* r = engine.FindService<Renderer2D>()) return *r;
  Renderer2D& r = engine.Service<Renderer2D>(engine);
  // Rigs settle after every LateUpdate and before the frame is drawn.
  engine.AddHook(
      FramePhase::EventBus, [&engine] { VirtualCamera::UpdateRigs(engine); }, -1000);
  engine.AddHook(FramePhase::Render, [&r] {
    if (r.auto_render_) r.Render();
  });
  return r;
}

Renderer2D* Renderer2D::Find(Engine& engine) { return engine.FindService<Renderer2D>(); }

Renderer2D::Renderer2D(Engine& engine)
    : engine_(&engine),
      default_sprite_(Material::Create(FindShader(kSpriteDefaultShader))),
      default_ui_(Material::Create(FindShader(kUiDefaultShader))),
      bands_(std::make_unique<detail::BandRaster>(frame_)) {
  SetResolution(1280, 720);
  SetBands(default_bands);
}

// Reaches only renderers constructed later; an existing one keeps its count until SetBands.
void Renderer2D::SetDefaultBands(int bands) { default_bands = std::clamp(bands, 1, kMaxBands); }

void Renderer2D::SetBands(int bands) {
  canvas_.FinishClear();  // what was recorded is drawn with the old setting
  bands = std::clamp(bands, 1, kMaxBands);
  bands_->SetBands(bands);
  // With one band there is nothing to share out, so the canvas is detached from the band raster.
  canvas_.RecordInto(bands > 1 ? bands_.get() : nullptr);
}

int Renderer2D::Bands() const { return bands_->Bands(); }

void Renderer2D::SetFastPaths(bool on) {
  canvas_.SetFastPaths(on);
  bands_->SetFastPaths(on);
}

Renderer2D::~Renderer2D() = default;

void Renderer2D::SetResolution(int width, int height) {
  frame_.Resize(width, height);
  SetScreenSize(frame_.Width(), frame_.Height());
}

std::uint64_t Renderer2D::AddInterfacePass(InterfacePass pass, int order) {
  const std::uint64_t id = next_pass_++;
  Pass p{id, order, std::move(pass)};
  // upper_bound puts a new pass after those of equal order, so ties run as added: orders 0 and 10
  // plus another 0 give 0, the new 0, 10.
  auto at = std::upper_bound(passes_.begin(), passes_.end(), order, [](int o, const Pass& q) { return o < q.order; });
  passes_.insert(at, std::move(p));
  return id;
}

void Renderer2D::RemoveInterfacePass(std::uint64_t id) {
  std::erase_if(passes_, [id](const Pass& p) { return p.id == id; });
}

void Renderer2D::Add(SpriteRenderer* r) {
  // A second entry for the same renderer would draw its sprite twice.
  for (const auto& h : renderers_)
    if (h.Refers(r)) return;
  renderers_.emplace_back(r);
}

void Renderer2D::Remove(SpriteRenderer* r) {
  std::erase_if(renderers_, [r](const Handle<SpriteRenderer>& h) { return h.Refers(r) || !h; });
}

void Renderer2D::DrawSprites(Canvas& canvas, const Camera* camera) {
  // Both lists are emptied before the camera check, so without a camera Render reports every
  // sprite as not visible.
  drawn_.clear();
  on_screen_.clear();
  std::erase_if(renderers_, [](const Handle<SpriteRenderer>& h) { return !h; });
  if (!camera) return;
  for (const auto& h : renderers_) {
    SpriteRenderer* r = h.Get();
    if (r && r->isActiveAndEnabled() && r->sprite && r->sprite->GetTexture()) drawn_.push_back(r);
  }
  // std::sort is not stable, so creation order settles equal sorting orders; otherwise overlapping
  // sprites could swap places between frames.
  std::sort(drawn_.begin(), drawn_.end(), [](const SpriteRenderer* a, const SpriteRenderer* b) {
    if (a->sortingOrder != b->sortingOrder) return a->sortingOrder < b->sortingOrder;
    return a->creationOrder() < b->creationOrder();
  });
  for (SpriteRenderer* r : drawn_) {
    float x0, y0, x1, y1;
    // The result can be ignored: the filter above has ruled out a missing sprite or texture, the
    // one case where the outputs stay unset.
    r->WorldRect(x0, y0, x1, y1);
    const Vec3 a = camera->WorldToScreenPoint({x0, y0, 0});
    const Vec3 b = camera->WorldToScreenPoint({x1, y1, 0});
    const Sprite& s = *r->sprite;
    Quad q;
    q.x0 = a.x;
    q.y0 = a.y;
    q.x1 = b.x;
    q.y1 = b.y;
    q.texture = s.GetTexture().get();
    q.u0 = static_cast<float>(s.Rect().x);
    q.v0 = static_cast<float>(s.Rect().y);
    q.u1 = static_cast<float>(s.Rect().x + s.Rect().width);
    q.v1 = static_cast<float>(s.Rect().y + s.Rect().height);
    q.tint = r->color;
    q.material = r->sharedMaterial() ? r->sharedMaterial().get() : default_sprite_.get();
    canvas.Draw(q);
    const float w = static_cast<float>(frame_.Width()), h = static_cast<float>(frame_.Height());
    // A flipped sprite has its corners swapped, hence min and max. Touching the edge does not
    // count: in a 1280 wide frame, a sprite from 1280 to 1400 is off screen.
    if (std::max(a.x, b.x) > 0.f && std::min(a.x, b.x) < w && std::max(a.y, b.y) > 0.f && std::min(a.y, b.y) < h)
      on_screen_.push_back(r);
  }
}

void Renderer2D::Render() {
  SetScreenSize(frame_.Width(), frame_.Height());
  const Camera* camera = Camera::Main(*engine_);
  Canvas& canvas = canvas_;
  canvas.BeginClear(camera ? ToColor32(camera->backgroundColor) : Color32{0, 0, 0, 255});
  canvas.SetDefaultMaterial(default_sprite_.get());
  DrawSprites(canvas, camera);
  canvas.SetDefaultMaterial(default_ui_.get());
  const auto passes = passes_;  // a pass may add or remove passes
  // A pass removed during this loop still runs this frame, and one added waits for the next.
  for (const auto& p : passes) p.fn(canvas);
  // Recorded draws may not have reached frame_ before this, so it precedes the listeners and
  // present_.
  canvas.FinishClear();
  ++frames_;

  // Visibility after the frame; listeners may change renderers, so walk a copy.
  const auto all = renderers_;
  // A renderer destroyed by an earlier listener yields null here. The pointers in on_screen_ are
  // only compared, not followed.
  for (const auto& handle : all) {
    SpriteRenderer* r = handle.Get();
    if (r) r->SetVisible(std::find(on_screen_.begin(), on_screen_.end(), r) != on_screen_.end());
  }
  if (present_) present_(frame_);
}

}  // namespace kx
