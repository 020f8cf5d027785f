#pragma once
// Wires a window into an engine's frame loop.
#include <functional>

#include "engine/core/engine.h"
#include "engine/platform/window.h"

namespace kx {

/// Connects `window` to `engine`: at the start of each frame the window's events are pumped
/// (the engine quits once the window is closed or the app services asked to quit; F11 toggles
/// fullscreen), the engine's renderer draws at the window's reference resolution, and every
/// rendered frame is shown in the window. `onEvent` gets each event after that (the input
/// module's handler). The window must outlive the engine's frames.
void AttachWindow(Engine& engine, Window& window, std::function<void(const SDL_Event&)> onEvent = nullptr);

}  // namespace kx
