#pragma once
// Overlay scenes as authored data: each "OverlayScene" asset is one cut-scene of the
// OverlayAnimationHandler (named by its `slot`, the handler field it fills), lasting `length`
// seconds, made of sprite objects that may move and scale along keys and step through frames.
//
//   {"type": "OverlayScene", "name": "Overlay Touchdown", "slot": "touchDownSeqParent",
//    "length": 4, "pixelsPerUnit": 2,
//    "objects": [
//      {"name": "Scorer", "frames": ["Overlay Figure Run 0", "Overlay Figure Run 1"], "fps": 6,
//       "team": "home", "position": [-20, -6], "order": 5,
//       "keys": [{"time": 0, "position": [-40, -6]}, {"time": 1.5, "position": [-8, -6]}]},
//      {"name": "Banner", "image": "Overlay Text Touchdown", "position": [0, 8],
//       "keys": [{"time": 0, "scale": [0.2, 0.2]}, {"time": 0.4, "scale": [1, 1]}]},
//      {"name": "Duck", "image": "Overlay Egg Duck", "easterEgg": true, "position": [26, 12]}]}
//
// `team` "home"/"away": a figure coloured as the scene's first/second team (drawn in the base
// palette's colours); `fieldTeam` "home"/"away": a figure in the field players' colours of
// that side; `easterEgg`: hidden until the scene's easter-egg draw succeeds. Key times are
// seconds from the scene's start, ascending, within the length; a key without `position` or
// `scale` keeps the object's own. Positions are world units from the centre of the view.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/content.h"

namespace kx {

/// Which side's colours a figure wears.
enum class OverlayTeam { None, Home, Away };

struct OverlayKey {
  float time = 0;  ///< seconds from the scene's start
  bool hasPosition = false, hasScale = false;
  std::array<float, 2> position{0, 0};  ///< world units
  std::array<float, 2> scale{1, 1};
};

struct OverlayObjectDef {
  std::string name;
  std::vector<AssetRef<ImageAsset>> frames;  ///< one picture, or the frames of a clip
  float fps = 8;                             ///< frames per second, > 0
  bool loop = true;                          ///< false: the clip holds its last frame
  float pixelsPerUnit = 0;                   ///< 0: the scene's
  std::array<float, 2> position{0, 0};
  std::array<float, 2> scale{1, 1};
  ColorRGBA color{1, 1, 1, 1};
  int order = 0;  ///< drawing order inside the scene (higher in front)
  OverlayTeam team = OverlayTeam::None;
  OverlayTeam fieldTeam = OverlayTeam::None;
  bool easterEgg = false;
  std::vector<OverlayKey> keys;
};

class OverlayScene : public Asset {
 public:
  std::string slot;  ///< the handler field, e.g. "touchDownSeqParent"
  float length = 0;  ///< seconds the scene plays, > 0
  float pixelsPerUnit = 2;
  std::vector<OverlayObjectDef> objects;
};

/// The handler fields a scene may fill.
const std::vector<std::string_view>& OverlaySlotNames();

/// Registers "OverlayScene" (once; repeat calls do nothing).
void RegisterOverlayAssetTypes(AssetDatabase& db);

/// What the match relies on: one scene for every slot the referee plays, each as long as the
/// referee waits for it (the safety scene: the rules' pre-snap delay), every picture readable.
/// One message per problem, naming the scene's file.
std::vector<std::string> CheckOverlayContent(const AssetDatabase& db);

/// Plays one scene object: position and scale along its keys, frames at its rate. Restarts
/// whenever its object is shown.
class OverlayTrack : public Component {
 public:
  const OverlayObjectDef* def = nullptr;  ///< authored data; outlives the scene
  std::vector<SpritePtr> sprites;         ///< one per frame
  Handle<SpriteRenderer> renderer;
  float time = 0;  ///< seconds since shown

  /// Shows the pose at `seconds` from the start.
  void Pose(float seconds);

 protected:
  void OnEnable() override;
  void Update() override;
};

/// A figure of a scene in the field players' colours of one side.
struct OverlayFieldFigure {
  OverlayTeam side = OverlayTeam::None;
  SpriteRenderer* renderer = nullptr;
};

/// Builds the scene's object tree under `parent` (hidden), each object with its sprite and
/// track, and an AnimationPMHandler listing its team figures and easter eggs when it has any;
/// `sortingBase` is added to the objects' orders. Field-colour figures are appended to
/// `fieldFigures`. Null with `error` when a picture cannot be read.
GameObject* InstantiateOverlayScene(Engine& engine, const OverlayScene& scene, const AssetDatabase& db, Transform* parent,
                                    int sortingBase, std::vector<OverlayFieldFigure>& fieldFigures, std::string* error);

}  // namespace kx
