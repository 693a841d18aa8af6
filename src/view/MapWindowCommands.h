// The command ids of the map window's menu and accelerators.
#pragma once

#include <cstdint>

enum MapWindowCommand : int32_t {
    CmdCube = 40019,
    CmdStraightRun = 40020,
    CmdCurve = 40021,
    CmdRamp = 40022,
    CmdHideSelected = 40017,
    CmdHideUnselected = 40042,
    CmdShowAll = 40018,
    CmdCopy = 40033,
    CmdPasteAbsolute = 40034,
    CmdPasteRelative = 40036,
    CmdDelete = 40035,
    CmdProperties = 40046,
    CmdApplyTexture = 40047,
    CmdWireframe = 40012,
    CmdSolid = 40013,
    CmdTextured = 40032,
    CmdFullPreview = 40014,
    Cmd2D = 40015,
    CmdScopeBrushes = 40043,
    CmdScopeEntities = 40044,
    CmdScopeFaces = 40045,
    CmdBuildBSP = 40023,
    CmdUndo = 40048,
    CmdRedo = 40049,
    CmdTextureLock = 40241,
    // The brush tools and the grid (view/ToolCommands.h).
    CmdSubtract = 40242,
    CmdMerge = 40243,
    CmdHollow = 40244,
    CmdClipTool = 40245,
    CmdClipSide = 40246,
    CmdApplyClip = 40247,
    CmdGridFiner = 40248,
    CmdGridCoarser = 40249,
    // Also items of the main window's Map menu.
    CmdNextLeakPoint = 40050,
    CmdPreviousLeakPoint = 40051,
    // Entity authoring (view/EntityCommands.h).
    CmdNewEntity = 40056,
    CmdTieToEntity = 40057,
    CmdMoveToWorld = 40058,
};
