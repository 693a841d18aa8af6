// Placeholder definitions until the editing commands land.
#include "document/EditCommands.h"

// Each editing command here accepts its arguments and does nothing, so callers can already be
// wired up to them; only GlobalClipboard does any work, handing out one shared clipboard that is
// built on first use.
void HideSelected(WindowHandle) {}
void HideUnselected(WindowHandle) {}
void ShowAll(WindowHandle) {}
void MoveSelection(WindowHandle, float, float, float) {}
void RotateSelection(WindowHandle, float) {}
void ScaleSelection(WindowHandle, float) {}
void ApplyTexture(WindowHandle) {}
void NewPrimitive(WindowHandle, int32_t) {}
void CopySelection(WindowHandle) {}
void PasteAbsolute(WindowHandle) {}
void PasteRelative(WindowHandle) {}
void DeleteSelection(WindowHandle) {}
Clipboard& GlobalClipboard() {
    static Clipboard clipboard;
    return clipboard;
}
void ClearClipboard() {}
