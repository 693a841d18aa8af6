// The render modes of a view and what each one means, in one table: the
// projection, how faces are drawn, whether a depth buffer is kept (and with
// it the colour table), and the name and menu command that choose it. A new
// mode is a row of the table (and an item of the View menu).
#pragma once

#include <cstdint>

#include "view/MapWindowCommands.h"

enum class RenderMode : int32_t { Wireframe = 0, Solid = 1, TwoD = 2, Textured = 3 };

enum class FaceDrawing : int32_t {
    PerspectiveLines,  // edges clipped to the frustum
    WindowLines,       // edges clipped to the window
    FlatFill,          // one colour per face, the texture's first texel
    TextureFill,       // perspective-correct texture mapping
};

struct RenderModeInfo {
    RenderMode mode;
    const char* name;  // as the command line names it
    int32_t command;   // the map window's View menu command
    // Perspective, or orthographic with zoom.
    bool perspective;
    FaceDrawing faces;
    // Faces fill a depth buffer, and the colour table is the texture palette
    // plus Gamma; otherwise no depth buffer and the editor palette.
    bool filled;
};

// Every mode, each row at the index of its value (frame drawing asks for a
// mode's row for every point and polygon, so the lookup is an index).
inline constexpr RenderModeInfo kRenderModes[] = {
    {RenderMode::Wireframe, "wireframe", CmdWireframe, true, FaceDrawing::PerspectiveLines, false},
    {RenderMode::Solid, "solid", CmdSolid, true, FaceDrawing::FlatFill, true},
    {RenderMode::TwoD, "2d", Cmd2D, false, FaceDrawing::WindowLines, false},
    {RenderMode::Textured, "textured", CmdTextured, true, FaceDrawing::TextureFill, true},
};
inline constexpr int32_t kRenderModeCount = static_cast<int32_t>(sizeof kRenderModes / sizeof kRenderModes[0]);

constexpr bool RenderModeRowsInValueOrder() {
    for (int32_t i = 0; i < kRenderModeCount; ++i)
        if (static_cast<int32_t>(kRenderModes[i].mode) != i) return false;
    return true;
}
static_assert(RenderModeRowsInValueOrder(), "each render mode's row sits at the index of its value");

// The row of a mode; null for a value that is no mode.
inline const RenderModeInfo* FindRenderMode(RenderMode mode) {
    const int32_t index = static_cast<int32_t>(mode);
    return index >= 0 && index < kRenderModeCount ? &kRenderModes[index] : nullptr;
}
// Faces filled against a depth buffer (false for a value that is no mode).
inline bool FillsFaces(RenderMode mode) {
    const RenderModeInfo* info = FindRenderMode(mode);
    return info && info->filled;
}
// The perspective projection (true for a value that is no mode).
inline bool ProjectsInPerspective(RenderMode mode) {
    const RenderModeInfo* info = FindRenderMode(mode);
    return !info || info->perspective;
}
