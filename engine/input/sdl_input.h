#pragma once
// Feeds SDL events into an Input. The window's event pump calls HandleSdlEvent for every event
// it takes from SDL; the mouse acts as a touch (finger kMouseFingerId) and as the pointer.
#include <SDL.h>

#include "engine/input/input.h"

namespace kx {

/// Key of an SDL scancode; Key::Unknown for keys the game does not use.
Key KeyFromSdlScancode(SDL_Scancode scancode);

/// Applies one SDL event to `input`: keys, text input, mouse, fingers, game controllers
/// (opened when attached, closed when removed). Returns true when the event was input.
/// Mouse positions are taken as screen pixels; finger positions (0..1) are scaled by the
/// input's screen size.
bool HandleSdlEvent(Input& input, const SDL_Event& event);

/// Closes every game controller opened by HandleSdlEvent (before SDL_Quit).
void CloseSdlControllers();

}  // namespace kx
