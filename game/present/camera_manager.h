#pragma once
// CameraManager: which of the match's virtual camera rigs is shown. Framing, damping and shake
// are the rigs' own (engine/render/virtual_camera.h).
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/virtual_camera.h"
#include "game/match/services.h"

namespace kx {

class CameraManager : public Component, public MatchCameras {
 public:
  Handle<VirtualCamera> ballCam;        ///< follows the ball, its carrier or the scrimmage marker
  Handle<GameObject> HO_vcam, HD_vcam;  ///< team cameras (home attacking, home defending)
  Handle<GameObject> kickCam;
  Handle<GameObject> animCam;  ///< overlay camera
  // inAnimation (an overlay is on screen) comes with MatchCameras.

  /// The ball camera follows `target` and is shown; the kick camera is hidden. A hidden target
  /// (or none) leaves the cameras as they are.
  void SetBallCam(GameObject* target) override;
  /// The kick camera is shown; the team cameras and the ball camera are hidden.
  void SetKickCam() override;
  /// Overlay camera shown or hidden; `inAnimation` follows.
  void ShowAnimCam(bool on) override;
  /// Kick camera hidden; the team camera of the side with the ball shown, the other hidden.
  void SetTargetGroups(bool homeHasBall);
};

}  // namespace kx
