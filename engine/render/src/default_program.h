#pragma once
// The built-ins' program, for the canvas's shortcut: with a white tint it copies its input.
#include "engine/render/shader.h"

namespace kx::detail {

/// Texel x vertex colour x "_Color" (the program of "Sprites/Default" and "UI/Default").
void DefaultProgram(const ShaderContext& ctx, std::span<const Color32> in, std::span<Color32> out);
/// The tint DefaultProgram multiplies with.
Color DefaultProgramTint(const ShaderContext& ctx);

}  // namespace kx::detail
