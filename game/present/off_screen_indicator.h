#pragma once
// The off-screen marker: a marker at the screen edge pointing at the steered defender while he
// is off screen (the players ask for it through the display's SetOSI).
#include "engine/core/object.h"

namespace kx {

class Camera;
class StateManager;

/// Marker at the screen edge pointing at the steered defender while he is off screen. The
/// component sits on the marker graphic's object (screen units, origin bottom-left).
class OffScreenIndicator : public Component {
 public:
  static OffScreenIndicator* instance;

  /// Distance from the screen edge, screen units.
  float padding = 10;
  /// Screen width and height.
  Vec2 max;
  StateManager* player = nullptr;
  Camera* mainCam = nullptr;

  void SetTarget(StateManager* p) { player = p; }
  /// Shows the marker for `p`, or hides it (also for a missing or inactive player).
  void Show(StateManager* p, bool show);

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void PointAtPlayer();
};

}  // namespace kx
