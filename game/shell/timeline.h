#pragma once
// Timeline assets and the director that plays one (only its length is used so far).
#include "engine/assets/asset.h"

namespace kx {

class AssetDatabase;

/// An authored timeline (type "Timeline"): `duration` in seconds.
class TimelineAsset : public Asset {
 public:
  double duration = 0;  ///< seconds, >= 0
};

/// Plays a timeline asset.
struct PlayableDirector {
  AssetRef<TimelineAsset> playableAsset;
  /// Length of the timeline in seconds (0 without one).
  double duration() const { return playableAsset ? playableAsset->duration : 0.0; }
};

/// Registers the asset types of the shell ("Timeline", "ShellSettings").
void RegisterShellAssetTypes(AssetDatabase& db);

}  // namespace kx
