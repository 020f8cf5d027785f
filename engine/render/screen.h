#pragma once
// Size of the screen the game draws, in pixels (the renderer's frame, not the window).
namespace kx {

/// Screen width and height in pixels (default 1280 x 720 until a renderer sets them).
int ScreenWidth();
int ScreenHeight();
/// Set by the renderer when its frame size changes.
void SetScreenSize(int width, int height);

}  // namespace kx
