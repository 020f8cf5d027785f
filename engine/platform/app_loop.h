#pragma once
// Wires a window into an engine's frame loop.
#include <functional>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/platform/window.h"

namespace kx {

/// Connects `window` to `engine`: at the start of each frame the window's events are pumped
/// (the engine quits once the window is closed or the app services asked to quit; F11 toggles
/// fullscreen), the engine's renderer draws at the window's reference resolution, and every
/// rendered frame is shown in the window. Every event (pointer positions in frame pixels,
/// origin top-left) goes to `input` (null: Input::Main()), whose screen size becomes the
/// frame size, then to `onEvent` when given. The window must outlive the engine's frames.
void AttachWindow(Engine& engine, Window& window, std::function<void(const SDL_Event&)> onEvent = nullptr,
                  Input* input = nullptr);

}  // namespace kx
