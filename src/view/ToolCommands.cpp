// The map windows' brush tool commands over the document's, with the
// window's grid and texture window as their arguments.
#include "view/ToolCommands.h"

#include "document/BrushCommands.h"
#include "platform/Platform.h"
#include "view/ClipTool.h"
#include "view/EditCommands.h"
#include "view/Grid.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/StatusBar.h"

void ReportRefusal(MapView& view, const std::string& why) {
    const std::string text = why.empty() ? std::string("Nothing changed.") : why;
    if (view.statusNote == text) return;
    platform::Beep();
    view.statusNote = text;
    UpdateStatusBar(view);
}

bool ShowEditResult(MapView& view, const BrushEditResult& result) {
    if (!result.changed) {
        ReportRefusal(view, result.refusal);
        return false;
    }
    if (view.map) RedrawViews(*view.map);
    return true;
}

void SubtractSelection(MapView& view) {
    if (view.map) ShowEditResult(view, SubtractSelection(*view.map));
}

void MergeSelection(MapView& view) {
    if (view.map) ShowEditResult(view, MergeSelection(*view.map));
}

void HollowSelection(MapView& view) {
    if (view.map) ShowEditResult(view, HollowSelection(*view.map, GridStep()));
}

namespace {

// The check mark follows the tool in every window of the map.
void ShowClipToolState(Map& map) {
    for (const MapView* other = FirstView(map); other; other = other->next)
        platform::SetMenuItemChecked(other->window, CmdClipTool, ClipToolOn());
    RedrawViews(map);
}

}  // namespace

void ToggleClipTool(MapView& view) {
    SetClipToolOn(!ClipToolOn());
    if (view.map) ShowClipToolState(*view.map);
}

void NextClipSide(MapView& view) {
    if (!ClipToolOn()) {
        ReportRefusal(view, "The clip tool is off (Edit > Clip Tool).");
        return;
    }
    NextClipSide();
    if (view.map) RedrawViews(*view.map);
}

void ApplyClip(MapView& view) {
    if (!view.map || !ClipToolOn()) return;
    ShowEditResult(view, ApplyClipTool(*view.map, TextureWindowTexture(*view.map)));
}

void ChangeGrid(MapView& view, bool finer) {
    const float before = GridStep();
    const float after = SetGridStep(finer ? before * 0.5f : before * 2.0f);
    if (after == before) {
        platform::Beep();
        return;
    }
    // The grid is the editor's: every view shows it and says it.
    if (view.map) RedrawViews(*view.map);
}
