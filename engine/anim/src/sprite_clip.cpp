/*
 * Turns authored JSON into sprite clips and animator controllers, and answers the lookups made on
 * them while they play. RegisterAnimAssets hands LoadClip and LoadController to the database,
 * which calls them for files of their type. LoadClip checks the fields, loads the sheet and has
 * BuildSprites cut one sprite per frame; SpriteAt later picks among these by time. LoadController
 * checks that the names used by transitions exist, so the state machine can follow them by name.
 */
#include "engine/anim/sprite_clip.h"

#include <cmath>

#include "engine/anim/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/render/texture_cache.h"

namespace kx {

int SpriteClip::FrameIndexAt(float seconds) const {
  const int n = static_cast<int>(frames.size());
  if (n == 0 || !(fps > 0.f)) return 0;
  // Negative times count as 0. With 4 frames at 12 fps, 0.5 s gives step 6: a looping clip shows
  // frame 6 mod 4 = 2, any other holds frame 3.
  const double f = std::floor(static_cast<double>(std::max(0.f, seconds)) * fps);
  if (loop) return static_cast<int>(std::fmod(f, static_cast<double>(n)));
  // Compares before the cast, so a very long time never reaches an int conversion it would not
  // fit.
  return f >= n - 1 ? n - 1 : static_cast<int>(f);
}

SpritePtr SpriteClip::SpriteAt(float seconds) const {
  if (sprites.empty()) return nullptr;
  // The modulo keeps the index in range even if the frame list and the built sprites differ in
  // length.
  return sprites[static_cast<std::size_t>(FrameIndexAt(seconds)) % sprites.size()];
}

bool SpriteClip::BuildSprites(const TexturePtr& sheet, std::string* error) {
  sprites.clear();
  if (!sheet || cellWidth <= 0 || cellHeight <= 0) {
    if (error) *error = "cell size must be positive";
    return false;
  }
  const int columns = sheet->Width() / cellWidth;
  const int rows = sheet->Height() / cellHeight;
  for (int cell : frames) {
    // A cell larger than the sheet gives 0 columns or rows, so every frame fails here, before the
    // division by columns below.
    if (cell < 0 || cell >= columns * rows) {
      if (error) *error = "frame cell " + std::to_string(cell) + " is outside the sheet";
      // Drops the sprites already cut, so a failed build leaves none rather than a partial set.
      sprites.clear();
      return false;
    }
    SpriteDef def;
    def.texture = sheet;
    const int col = cell % columns, row = cell / columns;
    // Cells count from the top but the rectangle's y counts from the bottom. On a 128x96 sheet
    // with 32x48 cells, cell 5 is column 1, row 1, so x = 32 and y = 96 - 2 * 48 = 0.
    def.rect = {col * cellWidth, sheet->Height() - (row + 1) * cellHeight, cellWidth, cellHeight};
    def.pivotX = pivotX;
    def.pivotY = pivotY;
    def.pixelsPerUnit = pixelsPerUnit;
    def.name = name() + "_" + std::to_string(sprites.size());
    sprites.push_back(Sprite::Create(std::move(def)));
  }
  return true;
}

// The first match wins when names repeat. The pointer leads into the list, so it is valid only
// while the list is unchanged.
const AnimStateDef* AnimatorController::FindState(std::string_view n) const {
  for (const auto& s : states)
    if (s.name == n) return &s;
  return nullptr;
}

const AnimParamDef* AnimatorController::FindParameter(std::string_view n) const {
  for (const auto& p : parameters)
    if (p.name == n) return &p;
  return nullptr;
}

namespace {

// Maps a word in the file to an enum value through a table. A missing key gives the fallback,
// while an unknown word is reported as an error.
template <class E, std::size_t N>
E ReadKeyword(AssetReader& r, std::string_view key, const std::pair<const char*, E> (&table)[N], E fallback) {
  std::string text;
  if (!r.Field(key, text)) return fallback;
  for (const auto& [word, value] : table)
    if (text == word) return value;
  r.Fail(key, "unknown value '" + text + "'");
}

constexpr std::pair<const char*, AnimParamKind> kKinds[] = {{"bool", AnimParamKind::Bool},
                                                            {"float", AnimParamKind::Float},
                                                            {"trigger", AnimParamKind::Trigger},
                                                            {"int", AnimParamKind::Int}};
constexpr std::pair<const char*, AnimConditionMode> kModes[] = {
    {"if", AnimConditionMode::If},           {"ifNot", AnimConditionMode::IfNot},
    {"greater", AnimConditionMode::Greater}, {"less", AnimConditionMode::Less},
    {"equals", AnimConditionMode::Equals},   {"notEqual", AnimConditionMode::NotEqual}};

void LoadClip(AssetReader& r, SpriteClip& c) {
  if (!r.Path("sheet", c.sheetPath)) r.Fail("sheet", "missing");
  std::array<float, 2> cell{0, 0};
  if (!r.Field("cell", cell)) r.Fail("cell", "missing");
  // Fractions are cut off, so a size of 0.5 becomes 0 and is refused by BuildSprites.
  c.cellWidth = static_cast<int>(cell[0]);
  c.cellHeight = static_cast<int>(cell[1]);
  std::vector<int32_t> frames;
  if (!r.Field("frames", frames) || frames.empty()) r.Fail("frames", "needs at least one frame");
  c.frames.assign(frames.begin(), frames.end());
  r.Field("fps", c.fps);
  if (!(c.fps > 0.f)) r.Fail("fps", "must be above 0");
  r.Field("loop", c.loop);
  // Starts from the clip's defaults because both values are written back whether or not the file
  // has a pivot.
  std::array<float, 2> pivot{c.pivotX, c.pivotY};
  r.Field("pivot", pivot);
  c.pivotX = pivot[0];
  c.pivotY = pivot[1];
  r.Field("pixelsPerUnit", c.pixelsPerUnit);
  if (!(c.pixelsPerUnit > 0.f)) r.Fail("pixelsPerUnit", "must be above 0");
  std::string error;
  TexturePtr sheet = LoadSharedTexture(r.DataRoot() / c.sheetPath, &error);
  if (!sheet) r.Fail("sheet", error);
  // Picks the field to blame: the cell size if it is not positive, otherwise the frame list.
  if (!c.BuildSprites(sheet, &error)) r.Fail(c.cellWidth <= 0 || c.cellHeight <= 0 ? "cell" : "frames", error);
}

// Parameters and states are read before transitions, because the checks on transitions search
// those lists.
void LoadController(AssetReader& r, AnimatorController& c) {
  r.List("parameters", c.parameters, [](AssetReader& p, AnimParamDef& d) {
    if (!p.Field("name", d.name) || d.name.empty()) p.Fail("name", "missing");
    d.kind = ReadKeyword(p, "kind", kKinds, AnimParamKind::Bool);
    p.Field("default", d.defaultValue);
  });
  r.List("states", c.states, [](AssetReader& s, AnimStateDef& d) {
    if (!s.Field("name", d.name) || d.name.empty()) s.Fail("name", "missing");
    // Only the name is usable at this point; the pointer is resolved after every file is read, so
    // the clip can't be inspected here.
    s.Ref("clip", d.clip);
    s.Field("speed", d.speed);
  });
  if (c.states.empty()) r.Fail("states", "needs at least one state");
  r.Field("defaultState", c.defaultState);
  // An empty default is allowed and means the first state.
  if (!c.defaultState.empty() && !c.FindState(c.defaultState))
    r.Fail("defaultState", "no state named " + c.defaultState);
  r.List("transitions", c.transitions, [&c](AssetReader& t, AnimTransitionDef& d) {
    t.Field("from", d.from);
    // "Any" is accepted as a source without a state of that name, but not as a target.
    if (d.from != kAnyState && !c.FindState(d.from)) t.Fail("from", "no state named '" + d.from + "'");
    t.Field("to", d.to);
    if (!c.FindState(d.to)) t.Fail("to", "no state named '" + d.to + "'");
    t.Field("exitTime", d.exitTime);
    t.List("conditions", d.conditions, [&c](AssetReader& k, AnimCondition& cond) {
      k.Field("parameter", cond.parameter);
      if (!c.FindParameter(cond.parameter)) k.Fail("parameter", "no parameter named '" + cond.parameter + "'");
      cond.mode = ReadKeyword(k, "mode", kModes, AnimConditionMode::If);
      k.Field("threshold", cond.threshold);
    });
  });
}

}  // namespace

void RegisterAnimAssets(AssetDatabase& db) {
  // Each type is checked separately, so a database that already has one still gets the other.
  if (!db.IsRegistered("SpriteClip")) db.Register<SpriteClip>("SpriteClip", LoadClip);
  if (!db.IsRegistered("AnimatorController")) db.Register<AnimatorController>("AnimatorController", LoadController);
}

}  // namespace kx
