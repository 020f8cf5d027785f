/*
 * Reads overlay scenes from assets, checks them against the match's timing and turns them into
 * live objects. Registration validates each scene as it loads; CheckOverlayContent then looks
 * across all scenes for gaps, duplicates, wrong lengths and unreadable pictures.
 * InstantiateOverlayScene builds one hidden root with a child for each authored object. Each
 * child's OverlayTrack restarts when enabled and poses itself from the elapsed time. Tracks point
 * into the scene asset, so the asset must outlive the objects built from it.
 */
#include "game/present/overlay_scene.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/render/texture_cache.h"
#include "game/present/animation_pm_handler.h"

namespace kx {
namespace {

// How long the referee waits for each scene (seconds, lowest and highest); the safety scene
// lasts the rules' pre-snap delay and is checked apart.
struct SlotWait {
  std::string_view slot;
  float low, high;
};
// Also the source of the accepted slot names, so a slot added here becomes loadable and is then
// expected to have a scene.
constexpr SlotWait kWaits[] = {
    {"teamIntroParent", 6, 6},
    {"coinFlipAnimParent", 7, 7},
    {"coinHeads", 3, 3},
    {"coinTails", 3, 3},
    {"clearCalm", 5, 5},
    {"clearMed", 5, 5},
    {"clearFast", 5, 5},
    {"overcastCalm", 5, 5},
    {"overcastMed", 5, 5},
    {"overcastFast", 5, 5},
    {"preKickoffParent", 4, 4},
    {"touchDownSeqParent", 4, 4},
    {"qbSackSeqParent", 3, 3},
    {"fieldGoalGoodParent", 2, 2},
    {"fieldGoalNotGoodParent", 2, 3},  // a missed kick 2 s, a failed try 3 s
    {"penaltyParent", 2.5f, 2.5f},
    {"emberCupChampAnimParent", 10, 10},
};
constexpr std::string_view kSafetySlot = "safetyParent";
constexpr std::string_view kInterceptionSlot = "interceptionParent";  // no operation shows it

// A missing or empty field means no team; other text than the two sides is reported.
OverlayTeam ReadTeam(AssetReader& r, std::string_view key) {
  std::string side;
  if (!r.Field(key, side) || side.empty()) return OverlayTeam::None;
  if (side == "home") return OverlayTeam::Home;
  if (side == "away") return OverlayTeam::Away;
  r.Fail(key, "must be \"home\" or \"away\", not \"" + side + "\"");
}

void ReadObject(AssetReader& r, OverlayObjectDef& o, float length) {
  r.Field("name", o.name);
  // References bind to where they are stored, so the one picture is read into its place.
  const bool single = r.Has("image");
  if (single && r.Has("frames")) r.Fail("frames", "give \"image\" or \"frames\", not both");
  if (single) {
    o.frames.resize(1);
    r.Ref("image", o.frames[0]);
  } else {
    r.RefList("frames", o.frames);
  }
  if (o.frames.empty()) r.Fail(single ? "image" : "frames", "an object needs a picture");
  for (const AssetRef<ImageAsset>& f : o.frames)
    if (f.name.empty()) r.Fail("frames", "a frame names no picture");
  // Written as not above 0 so that NaN is refused too. The check runs only when the field is
  // present, leaving the default alone.
  if (r.Field("fps", o.fps) && !(o.fps > 0)) r.Fail("fps", "must be above 0");
  r.Field("loop", o.loop);
  if (r.Field("pixelsPerUnit", o.pixelsPerUnit) && !(o.pixelsPerUnit > 0)) r.Fail("pixelsPerUnit", "must be above 0");
  r.Field("position", o.position);
  r.Field("scale", o.scale);
  r.Field("color", o.color);
  r.Field("order", o.order);
  o.team = ReadTeam(r, "team");
  o.fieldTeam = ReadTeam(r, "fieldTeam");
  r.Field("easterEgg", o.easterEgg);
  // The scene's palette managers and the field's would otherwise both drive the same renderer.
  if (o.team != OverlayTeam::None && o.fieldTeam != OverlayTeam::None)
    r.Fail("fieldTeam", "a figure wears one set of colours");
  r.List("keys", o.keys, [&](AssetReader& k, OverlayKey& key) {
    if (!k.Field("time", key.time)) k.Fail("time", "a key needs its time");
    if (key.time < 0 || key.time > length) k.Fail("time", "outside the scene's length");
    // Remembers which values the key really sets, so a key that only moves the object does not
    // disturb its scale.
    key.hasPosition = k.Field("position", key.position);
    key.hasScale = k.Field("scale", key.scale);
  });
  // Along scans the keys once and relies on rising times. Equal times are allowed and make a jump,
  // since the later entry wins from that moment on.
  for (size_t i = 1; i < o.keys.size(); ++i)
    if (o.keys[i].time < o.keys[i - 1].time) r.Fail("keys", "key times must not go back");
}

// Linear between the neighbouring keys that set the value; the object's own value before,
// after and without any.
std::array<float, 2> Along(const OverlayObjectDef& o, float t, bool scale) {
  const std::array<float, 2> own = scale ? o.scale : o.position;
  const OverlayKey* before = nullptr;
  const OverlayKey* after = nullptr;
  for (const OverlayKey& k : o.keys) {
    // Position and scale are traced apart: a key without the wanted value is skipped, and the
    // blend runs straight across it.
    if (!(scale ? k.hasScale : k.hasPosition)) continue;
    if (k.time <= t) before = &k;
    if (k.time > t && !after) after = &k;
  }
  auto value = [&](const OverlayKey* k) { return scale ? k->scale : k->position; };
  // The object's own value is used only when no key sets it. Ahead of the first such key that
  // key's value holds, and past the last one the last value stays.
  if (!before && !after) return own;
  if (!before) return value(after);
  if (!after) return value(before);
  // The divisor is above 0, since before is at or ahead of t and after is later. With keys at 0 s
  // and 2 s and x going from 0 to 10, t = 0.5 gives u = 0.25 and x = 2.5.
  const float u = (t - before->time) / (after->time - before->time);
  const auto a = value(before), b = value(after);
  return {a[0] + (b[0] - a[0]) * u, a[1] + (b[1] - a[1]) * u};
}

}  // namespace

const std::vector<std::string_view>& OverlaySlotNames() {
  // Built once on first use; the views refer to string literals, so they stay valid.
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> n;
    for (const SlotWait& w : kWaits) n.push_back(w.slot);
    n.push_back(kSafetySlot);
    n.push_back(kInterceptionSlot);
    return n;
  }();
  return names;
}

void RegisterOverlayAssetTypes(AssetDatabase& db) {
  // Lets several callers ask for the registration without registering the type twice.
  if (db.IsRegistered("OverlayScene")) return;
  db.Register<OverlayScene>("OverlayScene", [](AssetReader& r, OverlayScene& s) {
    if (!r.Field("slot", s.slot)) r.Fail("slot", "a scene names the handler field it fills");
    const auto& slots = OverlaySlotNames();
    if (std::find(slots.begin(), slots.end(), s.slot) == slots.end())
      r.Fail("slot", "unknown scene slot \"" + s.slot + "\"");
    // The length must be read before the objects, because ReadObject checks key times against it.
    if (!r.Field("length", s.length) || !(s.length > 0)) r.Fail("length", "a scene needs a length above 0 seconds");
    if (r.Field("pixelsPerUnit", s.pixelsPerUnit) && !(s.pixelsPerUnit > 0)) r.Fail("pixelsPerUnit", "must be above 0");
    r.List("objects", s.objects, [&](AssetReader& o, OverlayObjectDef& def) { ReadObject(o, def, s.length); });
  });
}

// Gathers problems instead of stopping at the first; an empty result means none was found.
std::vector<std::string> CheckOverlayContent(const AssetDatabase& db) {
  std::vector<std::string> problems;
  const std::vector<OverlayScene*> scenes = db.All<OverlayScene>();
  float lowDelay = 1.5f, highDelay = 1.5f;  // the rules' default pre-snap delay
  const std::vector<GameConfiguration*> rules = db.All<GameConfiguration>();
  for (size_t i = 0; i < rules.size(); ++i) {
    // The first configuration replaces the default and later ones widen the range: delays of 1 and
    // 2 give 1 to 2.
    lowDelay = i == 0 ? rules[i]->presnapDelay : std::min(lowDelay, rules[i]->presnapDelay);
    highDelay = i == 0 ? rules[i]->presnapDelay : std::max(highDelay, rules[i]->presnapDelay);
  }
  for (std::string_view slot : OverlaySlotNames()) {
    std::vector<const OverlayScene*> found;
    for (const OverlayScene* s : scenes)
      if (s->slot == slot) found.push_back(s);
    // The interception slot may stay empty, and its length is not checked below.
    if (found.empty() && slot != kInterceptionSlot)
      problems.push_back("no overlay scene for \"" + std::string(slot) + "\"");
    if (found.size() > 1)
      problems.push_back(found[1]->file() + ": a second overlay scene for \"" + std::string(slot) + "\"");
    // Starts from the pre-snap range, which remains in use for the safety slot because the table
    // has no entry for it.
    float low = lowDelay, high = highDelay;
    for (const SlotWait& w : kWaits)
      if (w.slot == slot) low = w.low, high = w.high;
    // The small margin absorbs float rounding. For a wait of 2 to 3 s, a length of 2.5 passes and
    // 3.5 is reported.
    for (const OverlayScene* s : found)
      if (slot != kInterceptionSlot && (s->length < low - 1e-4f || s->length > high + 1e-4f))
        problems.push_back(fmt::format("{}: field 'length': {:g} s, but the match waits {:g}{} s", s->file(), s->length,
                                       low, high > low ? fmt::format(" to {:g}", high) : std::string()));
  }
  // Loads each picture for real, so a file that exists but cannot be read is found as well.
  for (const OverlayScene* s : scenes)
    for (const OverlayObjectDef& o : s->objects)
      for (const AssetRef<ImageAsset>& f : o.frames) {
        std::string error;
        if (!f) problems.push_back(s->file() + ": object '" + o.name + "': no picture \"" + f.name + "\"");
        else if (!LoadSharedTexture(db.root() / f->file_path, &error))
          problems.push_back(s->file() + ": object '" + o.name + "': " + error);
      }
  return problems;
}

void OverlayTrack::Pose(float seconds) {
  if (!def) return;
  Transform& t = transform();
  const auto p = Along(*def, seconds, false);
  const auto s = Along(*def, seconds, true);
  // Depth is kept as it was; only x and y are animated.
  t.localPosition = {p[0], p[1], t.localPosition.z};
  t.localScale = {s[0], s[1], 1};
  if (sprites.size() > 1)
    if (SpriteRenderer* r = renderer.Get()) {
      // At 10 fps and 0.5 s the index is 5. With four frames a loop shows 5 % 4 = 1, while a
      // single run stays on the last, 3.
      auto frame = static_cast<size_t>(std::floor(seconds * def->fps));
      frame = def->loop ? frame % sprites.size() : std::min(frame, sprites.size() - 1);
      r->sprite = sprites[frame];
    }
}

void OverlayTrack::OnEnable() {
  // Each showing starts from the beginning, and an egg switched on later runs on its own time from
  // that moment.
  time = 0;
  Pose(0);
}

void OverlayTrack::Update() {
  // The scene's length is not consulted: past its last key the object holds its pose until it is
  // hidden.
  time += engine().time().deltaTime;
  Pose(time);
}

GameObject* InstantiateOverlayScene(Engine& engine, const OverlayScene& scene, const AssetDatabase& db, Transform* parent,
                                    int sortingBase, std::vector<OverlayFieldFigure>& fieldFigures, std::string* error) {
  GameObject* root = engine.CreateObject(scene.name());
  root->transform().SetParent(parent, false);
  AnimationPMHandler* marker = nullptr;
  for (const OverlayObjectDef& def : scene.objects) {
    std::vector<SpritePtr> sprites;
    for (const AssetRef<ImageAsset>& f : def.frames) {
      TexturePtr tex = f ? LoadSharedTexture(db.root() / f->file_path, error) : nullptr;
      if (!f && error) *error = "no picture \"" + f.name + "\"";
      if (!tex) {
        if (error) *error = scene.file() + ": object '" + def.name + "': " + *error;
        // One unreadable picture drops the whole scene, so no half-built one is returned.
        engine.Destroy(root);
        return nullptr;
      }
      // An object's own pixels per unit wins when above 0; otherwise the scene's applies.
      sprites.push_back(Sprite::Create({.texture = tex,
                                        .rect = {0, 0, tex->Width(), tex->Height()},
                                        .pixelsPerUnit = def.pixelsPerUnit > 0 ? def.pixelsPerUnit : scene.pixelsPerUnit,
                                        .name = f->name()}));
    }
    GameObject* o = engine.CreateObject(def.name);
    o->transform().SetParent(&root->transform(), false);
    auto* sr = o->AddComponent<SpriteRenderer>();
    // Relies on at least one frame, which ReadObject demands, and must come before the list is
    // moved into the track.
    sr->sprite = sprites.front();
    sr->color = {def.color[0], def.color[1], def.color[2], def.color[3]};
    sr->sortingOrder = sortingBase + def.order;
    auto* track = o->AddComponent<OverlayTrack>();
    // Points into the scene's object list, which must not be resized while the track exists.
    track->def = &def;
    track->sprites = std::move(sprites);
    track->renderer = sr;
    // Needs the definition, sprites and renderer set above, and gives the object its opening pose.
    track->Pose(0);
    if (def.team != OverlayTeam::None || def.easterEgg) {
      // The marker is added only when an object needs it; the overlay handler reads its absence as
      // nothing to colour and no eggs.
      if (!marker) marker = root->AddComponent<AnimationPMHandler>();
      if (def.team != OverlayTeam::None)
        (def.team == OverlayTeam::Home ? marker->homeSR : marker->awaySR).push_back(sr);
      if (def.easterEgg) {
        marker->easterEggs.push_back(o);
        // Eggs start hidden, so showing the root does not reveal them until a draw is won.
        o->SetActive(false);
      }
    }
    // These figures are handed to the caller, not to the marker, because they take the field
    // players' colours.
    if (def.fieldTeam != OverlayTeam::None) fieldFigures.push_back({def.fieldTeam, sr});
  }
  // The scene stays hidden until it is activated, which also starts its tracks.
  root->SetActive(false);
  return root;
}

}  // namespace kx
