// The system clipboard's text and the sequence number that tells the editor
// whether another program copied something since it last did.
#include "platform/Core.h"

namespace platform {

void SetClipboardText(const std::string& text) {
    detail::ActiveBackend().SetClipboardText(text);
    // The editor's own copy counts once, whatever the backend reports of it.
    detail::NoteClipboardChanged();
}

std::string GetClipboardText() { return detail::ActiveBackend().ClipboardText(); }

uint64_t ClipboardSequence() { return detail::Core().clipboardSequence; }

}  // namespace platform
