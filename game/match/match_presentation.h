#pragma once
// What the referee drives in the display, the overlays, the cameras, the audio and the effects:
// one interface each (game/match/services.h), each carried out by its own manager.
#include "game/match/services.h"

namespace kx {

/// The referee's presentation managers. In a built match scene every one is set: those the
/// scene's presentation does not provide are ones that show nothing.
struct MatchPresentation {
  MatchDisplay* display = nullptr;
  MatchOverlays* overlays = nullptr;
  MatchCameras* cameras = nullptr;
  MatchAudio* audio = nullptr;
  MatchEffects* effects = nullptr;
};

}  // namespace kx
