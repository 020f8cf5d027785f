#pragma once
// CameraManager: which of the match's virtual camera rigs is shown. Framing, damping and shake
// are the rigs' own (engine/render/virtual_camera.h).
#include "engine/core/handle.h"
#include "engine/core/object.h"
#include "engine/render/virtual_camera.h"

namespace kx {

class CameraManager : public Component {
 public:
  Handle<VirtualCamera> ballCam;        ///< follows the ball, its carrier or the scrimmage marker
  Handle<GameObject> HO_vcam, HD_vcam;  ///< team cameras (home attacking, home defending)
  Handle<GameObject> kickCam;
  Handle<GameObject> animCam;  ///< overlay camera
  bool inAnimation = false;    ///< an overlay is on screen

  /// The ball camera follows `target` and is shown; the kick camera is hidden.
  void SetBallCam(GameObject* target);
  /// The kick camera is shown; the team cameras and the ball camera are hidden.
  void SetKickCam();
  /// Overlay camera shown or hidden; `inAnimation` follows.
  void ShowAnimCam(bool on);
  /// Kick camera hidden; the team camera of the side with the ball shown, the other hidden.
  void SetTargetGroups(bool homeHasBall);
};

}  // namespace kx
