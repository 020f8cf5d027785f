/*
 * Chooses the active camera by switching camera objects on and off; the kick camera excludes the
 * ball camera and both target group cameras, while the animation camera is switched separately.
 */
#include "game/present/camera_manager.h"

namespace kx {
namespace {

void Show(const Handle<GameObject>& o, bool on) {
  if (GameObject* g = o.Get()) g->SetActive(on);
}

}  // namespace

void CameraManager::SetBallCam(GameObject* target) {
  // An inactive target changes nothing, so the kick camera stays on.
  if (!target || !target->activeInHierarchy()) return;
  if (VirtualCamera* cam = ballCam.Get()) {
    cam->SetFollow(target);
    if (!cam->gameObject()->activeSelf()) cam->gameObject()->SetActive(true);
  }
  Show(kickCam, false);
}

void CameraManager::SetKickCam() {
  Show(kickCam, true);
  Show(HO_vcam, false);
  Show(HD_vcam, false);
  if (VirtualCamera* cam = ballCam.Get()) cam->gameObject()->SetActive(false);
}

void CameraManager::ShowAnimCam(bool on) {
  inAnimation = on;
  Show(animCam, on);
}

void CameraManager::SetTargetGroups(bool homeHasBall) {
  Show(kickCam, false);
  Show(HO_vcam, homeHasBall);
  Show(HD_vcam, !homeHasBall);
}

}  // namespace kx
