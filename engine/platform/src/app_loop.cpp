/*
 * Joins window, renderer, input and engine through callbacks: setup gives input and renderer the
 * same frame size, then each BeginFrame hook pumps the window, whose handler feeds the input first
 * and the optional callback after it.
 */
#include "engine/platform/app_loop.h"

#include <SDL.h>

#include "engine/input/sdl_input.h"
#include "engine/platform/app_services.h"
#include "engine/render/renderer.h"

namespace kx {

void AttachWindow(Engine& engine, Window& window, std::function<void(const SDL_Event&)> onEvent, Input* input) {
  Input& in = input ? *input : Input::Main();
  in.SetScreenSize(static_cast<float>(window.FrameWidth()), static_cast<float>(window.FrameHeight()));
  Renderer2D& renderer = Renderer2D::Of(engine);
  renderer.SetResolution(window.FrameWidth(), window.FrameHeight());
  renderer.SetPresenter([&window](const FrameBuffer& frame) { window.Present(frame); });
  window.SetEventHandler([&window, &in, onEvent = std::move(onEvent)](const SDL_Event& e) {
    if (e.type == SDL_KEYDOWN && e.key.keysym.scancode == SDL_SCANCODE_F11 && !e.key.repeat) window.ToggleFullscreen();
    HandleSdlEvent(in, e);
    if (onEvent) onEvent(e);
  });
  engine.AddHook(FramePhase::BeginFrame, [&engine, &window] {
    // Pumping comes first in the condition, so pending events are still delivered in a frame where
    // a quit was already requested.
    if (!window.PumpEvents() || AppServices::Current().QuitRequested()) engine.Quit();
  });
}

}  // namespace kx
