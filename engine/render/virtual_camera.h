#pragma once
// Virtual cameras: camera rigs (a position, a view size, an optional follow target) among
// which the main camera picks the live one each frame, so game code switches views by
// showing and hiding rig objects.
#include "engine/core/handle.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace kx {

class VirtualCamera : public Component {
 public:
  int priority = 10;             ///< the enabled rig with the highest priority is live
  float orthographicSize = 5.f;  ///< half the view height the live rig gives the camera
  /// Object the rig keeps centred (empty: the rig stays where it is placed).
  Handle<GameObject> follow;
  Vec2 followOffset{};  ///< world units added to the target's position
  float damping = 0.f;  ///< seconds to close most of the gap (0: snaps)
  /// World rectangle the live rig's view stays inside (a view larger than the rectangle on an
  /// axis is centred on it); off when `confine` is false.
  bool confine = false;
  Vec2 confineMin{}, confineMax{};

  /// The view centre `at` moved so a view of half size (`halfWidth`, `halfHeight`) stays
  /// inside the confining rectangle; `at` unchanged when the rig is not confined.
  Vec2 Confined(Vec2 at, float halfWidth, float halfHeight) const;

  /// Sets the target and jumps to it at once.
  void SetFollow(GameObject* target);
  /// The enabled rig on an active object with the highest priority; among equals the one
  /// enabled last. Null when none.
  static VirtualCamera* Live(Engine& engine);

  /// Moves every live rig and then the main camera (called once per frame after LateUpdate).
  static void UpdateRigs(Engine& engine);

 protected:
  void OnEnable() override;

 private:
  void Track(float dt);
  std::uint64_t enabled_at_ = 0;
};

}  // namespace kx
