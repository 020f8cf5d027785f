/*
 * Runs screen-space particle effects, from reading and checking their definitions to drawing them.
 * A component spawns particles from its definition and seed, moves them in frame pixels in Step,
 * and paints them from a pass registered with the renderer. The frame size it spreads particles
 * over comes from that renderer, so attaching the pass has to precede the first spawn. The manager
 * builder turns a list of effect assets into inactive child objects, which start playing when they
 * are activated.
 */
#include "game/present/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/assets/asset_reader.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/render/canvas.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "game/present/audio_manager.h"

namespace kx {

namespace {

// After the sprites, under the interface (drawn at order 0).
constexpr int kEffectPassOrder = -100;
constexpr int kMaxParticles = 2000;

// Optional fields are read over the values d already holds, and the range checks run either way,
// so a default outside its range is reported too.
void LoadEffect(AssetReader& r, ParticleEffectDef& d) {
  std::string emit;
  if (!r.Field("emit", emit)) r.Fail("emit", "missing emit (\"fall\", \"burst\" or \"trail\")");
  if (emit == "fall") d.emit = ParticleEmit::Fall;
  else if (emit == "burst") d.emit = ParticleEmit::Burst;
  else if (emit == "trail") d.emit = ParticleEmit::Trail;
  else r.Fail("emit", "unknown emit \"" + emit + "\" (\"fall\", \"burst\" or \"trail\")");
  if (!r.Field("count", d.count)) r.Fail("count", "missing count");
  // For a fall or a burst this is the number spawned at once; for a trail it is the number per
  // second.
  if (d.count < 1 || d.count > kMaxParticles) r.Fail("count", "must be 1 to " + std::to_string(kMaxParticles));
  r.Field("speed", d.speed);
  if (d.speed[0] < 0 || d.speed[1] < d.speed[0]) r.Fail("speed", "needs 0 <= low <= high");
  r.Field("angle", d.angle);
  r.Field("spread", d.spread);
  r.Field("sway", d.sway);
  r.Field("gravity", d.gravity);
  r.Field("size", d.size);
  // Phrased as a negated "greater than" so that NaN is refused as well as zero and negatives.
  if (!(d.size[0] > 0 && d.size[1] > 0)) r.Fail("size", "width and height must be above 0");
  std::array<float, 4> c{d.color.r, d.color.g, d.color.b, d.color.a};
  if (r.Field("color", c)) d.color = {c[0], c[1], c[2], c[3]};
  r.Field("lifetime", d.lifetime);
  // A fall is exempt because its particles never expire: Spawn gives them a life of 0.
  if (d.emit != ParticleEmit::Fall && !(d.lifetime > 0)) r.Fail("lifetime", "must be above 0");
  r.Field("duration", d.duration);
  if (d.emit == ParticleEmit::Trail && !(d.duration > 0)) r.Fail("duration", "must be above 0");
  r.Field("origin", d.origin);
  r.Ref("sprite", d.sprite);
}

void LoadEffects(AssetReader& r, FXManagerEffects& a) {
  if (!r.RefList("gameEffects", a.gameEffects) || a.gameEffects.empty())
    r.Fail("gameEffects", "needs the weather effects");
  for (const auto& e : a.gameEffects)
    if (e.name.empty()) r.Fail("gameEffects", "empty effect name");
  // Pairs each key with the member it fills, so one loop applies the same test: a missing
  // reference and an empty name both fail.
  const std::pair<const char*, AssetRef<ParticleEffectDef>*> fields[] = {
      {"expRewardFX", &a.expRewardFX},           {"creditRewardFX", &a.creditRewardFX},
      {"daimondRewardFX", &a.daimondRewardFX},   {"snowRewardFX", &a.snowRewardFX},
      {"RecJuiceRewardFX", &a.RecJuiceRewardFX}, {"plowTruckSFX", &a.plowTruckSFX},
      {"speedBoostSFX", &a.speedBoostSFX}};
  for (const auto& [key, ref] : fields)
    if (!r.Ref(key, *ref) || ref->name.empty()) r.Fail(key, "missing effect");
}

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.f; }

}  // namespace

void RegisterEffectAssets(AssetDatabase& db) {
  if (!db.IsRegistered("ParticleEffect")) db.Register<ParticleEffectDef>("ParticleEffect", LoadEffect);
  if (!db.IsRegistered("FXManagerEffects")) db.Register<FXManagerEffects>("FXManagerEffects", LoadEffects);
}

// Enabling always starts over from the seed, so a burst that has switched its object off replays
// when it is activated again.
void ParticleEffect::OnEnable() {
  AttachPass();  // first: it reads the screen size the particles spread over
  Restart();
}

void ParticleEffect::OnDisable() { DetachPass(); }
void ParticleEffect::OnDestroy() { DetachPass(); }

// Does nothing while a pass is held. If no renderer exists yet, Update tries again each frame.
void ParticleEffect::AttachPass() {
  // Only a renderer that exists already: headless runs make none, and drawing one here would
  // start a software render every frame.
  Renderer2D* renderer = pass_ ? nullptr : Renderer2D::Find(engine());
  if (!renderer) return;
  width_ = static_cast<float>(renderer->Frame().Width());
  height_ = static_cast<float>(renderer->Frame().Height());
  // The pass captures a handle and checks it on every draw, so it does not depend on the
  // component's raw address.
  Handle<ParticleEffect> self(this);
  pass_ = renderer->AddInterfacePass(
      [self](Canvas& canvas) {
        if (const ParticleEffect* e = self.Get()) e->Draw(canvas);
      },
      kEffectPassOrder);
}

void ParticleEffect::DetachPass() {
  if (!pass_) return;
  if (Renderer2D* renderer = Renderer2D::Find(engine())) renderer->RemoveInterfacePass(pass_);
  // Cleared even when the renderer is gone, so a second detach is a no-op and a later attach can
  // register again.
  pass_ = 0;
}

// Reseeding first makes the random sequence repeat on every restart. A trail starts empty here and
// gets its particles in Step.
void ParticleEffect::Restart() {
  random_ = Random(seed);
  particles_.clear();
  age_ = 0;
  toEmit_ = 0;
  if (def.emit == ParticleEmit::Fall) {
    for (int i = 0; i < def.count; ++i)
      particles_.push_back(Spawn(random_.Float(0, width_), random_.Float(0, height_)));
  } else if (def.emit == ParticleEmit::Burst) {
    // The origin is a fraction of the frame: {0.5, 0.25} on 1280 x 720 puts the burst at (640,
    // 180).
    for (int i = 0; i < def.count; ++i) particles_.push_back(Spawn(def.origin[0] * width_, def.origin[1] * height_));
  }
}

ParticleEffect::Particle ParticleEffect::Spawn(float x, float y) {
  Particle p;
  p.x = x;
  p.y = y;
  // Spread is the full width of the cone: angle 90 with spread 20 gives directions from 80 to 100
  // degrees.
  const float a = Radians(def.angle + random_.Float(-0.5f, 0.5f) * def.spread);
  const float speed = random_.Float(def.speed[0], def.speed[1]);
  p.vx = std::cos(a) * speed;
  p.vy = std::sin(a) * speed;
  // Life 0 means "no expiry, no fade". Others vary so they don't vanish together: a lifetime of 2
  // gives 1.4 to 2 seconds.
  p.life = def.emit == ParticleEmit::Fall ? 0.f : def.lifetime * random_.Float(0.7f, 1.f);
  p.phase = random_.Float(0, 2 * std::numbers::pi_v<float>);
  return p;
}

// A trail follows its parent's position, not its own. Without a parent or a main camera this
// returns false and leaves x and y alone.
bool ParticleEffect::ScreenOfParent(float& x, float& y) const {
  const Transform* parent = transform().parent();
  const Camera* camera = Camera::Main(engine());
  if (!parent || !camera) return false;
  const Vec3 s = camera->WorldToScreenPoint(parent->position());
  x = s.x;
  y = s.y;
  return true;
}

void ParticleEffect::Update() {
  if (Renderer2D* renderer = Renderer2D::Find(engine())) {
    width_ = static_cast<float>(renderer->Frame().Width());
    height_ = static_cast<float>(renderer->Frame().Height());
    if (!pass_) AttachPass();
  }
  Step(engine().time().deltaTime);
}

void ParticleEffect::Step(float dt) {
  age_ += dt;
  if (def.emit == ParticleEmit::Trail && age_ <= def.duration) {
    float x = 0, y = 0;
    if (ScreenOfParent(x, y)) {
      // Carries the fraction between steps. With count 30 and dt 0.02 each step adds 0.6, so four
      // steps emit 0, 1, 0 and 1 particles; truncating per step would emit none.
      toEmit_ += static_cast<float>(def.count) * dt;
      for (; toEmit_ >= 1.f && static_cast<int>(particles_.size()) < kMaxParticles; toEmit_ -= 1.f)
        particles_.push_back(Spawn(x, y));
    }
  }
  for (Particle& p : particles_) {
    p.vy -= def.gravity * dt;
    // Sway shifts the position and leaves vx alone, so it swings back and forth without building
    // up speed. The random phase keeps particles out of step with one another.
    p.x += p.vx * dt + (def.sway != 0 ? def.sway * std::cos(p.phase + age_ * 2.f) * dt : 0.f);
    p.y += p.vy * dt;
    p.age += dt;
    if (def.emit == ParticleEmit::Fall) {
      // Round the screen edges so the fall never thins out.
      const float margin = std::max(def.size[0], def.size[1]);
      // The margin is a full particle size while Draw reaches out only half, so the jump happens
      // out of view. With height 720 and margin 10, y = -12 becomes 728.
      if (p.y < -margin) p.y += height_ + 2 * margin;
      if (p.y > height_ + margin) p.y -= height_ + 2 * margin;
      if (p.x < -margin) p.x += width_ + 2 * margin;
      if (p.x > width_ + margin) p.x -= width_ + 2 * margin;
    }
  }
  // A fall must skip this: with life 0 its particles would all count as expired.
  if (def.emit != ParticleEmit::Fall) std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });
  if (particles_.empty()) {
    if (def.emit == ParticleEmit::Burst && age_ > 0) gameObject()->SetActive(false);
    // An empty list alone doesn't end a trail, since it can be empty between emissions; the
    // emission time must have passed too. Unlike a burst, the object is destroyed and cannot be
    // replayed.
    if (def.emit == ParticleEmit::Trail && age_ > def.duration) kx::Destroy(gameObject());
  }
}

void ParticleEffect::Draw(Canvas& canvas) const {
  const float w = def.size[0] * 0.5f, h = def.size[1] * 0.5f;
  auto tintOf = [this](const Particle& p) {
    Color c = def.color;
    // Fades linearly: at 0.5 s of a 2 s life, alpha is 75%. The test also avoids dividing by a
    // fall's zero life.
    if (p.life > 0) c.a *= std::clamp(1.f - p.age / p.life, 0.f, 1.f);
    return c;
  };
  if (texture) {
    Quad q;
    q.texture = texture.get();
    Canvas::SetFullTexture(q, *texture);
    for (const Particle& p : particles_) {
      q.tint = tintOf(p);
      q.x0 = p.x - w;
      q.x1 = p.x + w;
      q.y0 = p.y - h;
      q.y1 = p.y + h;
      canvas.Draw(q);
    }
    return;
  }
  // Plain particles are a few pixels each: blended straight into the frame rows, since a
  // quad's set-up costs more than its pixels (heavy rain is hundreds of them). Same coverage
  // rule as a quad: a pixel whose centre lies inside the rect.
  FrameBuffer& frame = canvas.Frame();
  const int fw = frame.Width(), fh = frame.Height();
  for (const Particle& p : particles_) {
    // Half-open pixel ranges. With p.x = 10 and w = 1.5 the rect spans 8.5 to 11.5, giving x0 = 8
    // and x1 = 11, so columns 8, 9 and 10 are filled. Clamping to the frame keeps the row writes
    // in bounds.
    const int x0 = std::max(0, static_cast<int>(std::ceil(p.x - w - 0.5f)));
    const int x1 = std::min(fw, static_cast<int>(std::ceil(p.x + w - 0.5f)));
    const int y0 = std::max(0, static_cast<int>(std::ceil(p.y - h - 0.5f)));
    const int y1 = std::min(fh, static_cast<int>(std::ceil(p.y + h - 0.5f)));
    if (x0 >= x1 || y0 >= y1) continue;
    const Color32 c = ToColor32(tintOf(p));
    if (c.a == 0) continue;
    for (int y = y0; y < y1; ++y) BlendColorSpan(c, frame.Row(y) + x0, x1 - x0);
  }
}

// Returns the running manager if there is one, ignoring the arguments. Otherwise a missing effect
// list is the one failure; error may be null.
FXManager* BuildFXManager(GameObject& object, const AssetDatabase& db, std::string* error) {
  if (FXManager* running = FXManager::instance()) return running;
  const FXManagerEffects* effects = db.Get<FXManagerEffects>(kFXManagerEffectsAsset);
  if (!effects) {
    if (error) *error = std::string("no effects \"") + kFXManagerEffectsAsset + "\"";
    return nullptr;
  }
  Engine& engine = object.engine();
  std::uint64_t seed = 1;
  auto make = [&](const AssetRef<ParticleEffectDef>& ref) -> Handle<GameObject> {
    // An unresolved reference yields an empty handle, so gameEffects keeps the same indices as the
    // asset's list.
    if (!ref) return {};
    GameObject* o = engine.CreateObject(ref->name(), &object);
    // Switched off before the component is added, because OnEnable spawns from def and seed, which
    // are set below.
    o->SetActive(false);
    auto* fx = o->AddComponent<ParticleEffect>();
    fx->def = *ref;
    fx->seed = seed++;
    if (const ImageAsset* sprite = ref->sprite.get()) {
      std::string why;
      fx->texture = LoadSharedTexture(db.root() / sprite->file_path, &why);
      // Not fatal: with a null texture, Draw takes its plain-rectangle path.
      if (!fx->texture)
        LogWarning("KX: effect " + ref->name() + " draws plain particles: sprite " + sprite->name() + ": " + why);
    }
    return o;
  };
  auto* fx = object.AddComponent<FXManager>();
  for (const auto& ref : effects->gameEffects) fx->gameEffects.push_back(make(ref));
  fx->expRewardFX = make(effects->expRewardFX);
  fx->creditRewardFX = make(effects->creditRewardFX);
  fx->daimondRewardFX = make(effects->daimondRewardFX);
  fx->snowRewardFX = make(effects->snowRewardFX);
  fx->RecJuiceRewardFX = make(effects->RecJuiceRewardFX);
  fx->plowTruckSFX = make(effects->plowTruckSFX);
  fx->speedBoostSFX = make(effects->speedBoostSFX);
  return fx;
}

}  // namespace kx
