// Map > Load Pointfile... and Clear Pointfile: the leak trail every view
// draws, from a file the mapper chooses, or none.
#include "app/App.h"
#include "app/EditorCompile.h"
#include "document/Map.h"
#include "document/PointFile.h"
#include "platform/Services.h"
#include "view/MapWindow.h"

namespace {

void RedrawCurrentMap() {
    if (Map* map = App().currentMap) RedrawViews(*map);
}

}  // namespace

void LoadPointFileCommand() {
    platform::FileChooserRequest request;
    request.style = platform::ChooserStyle::Open;
    request.owner = MainWindow();
    request.title = kLoadPointFileCaption;
    request.filterLabel = "Pointfiles (*.pts)";
    request.pattern = "*.pts";
    request.defaultExtension = "pts";
    if (std::optional<std::string> path = platform::ChooseFile(request)) LoadPointFile(*path);
}

void LoadPointFile(const std::string& path) {
    LeakTrail trail;
    std::string error;
    const bool read = ReadPointFile(path, trail, error);
    // Nothing of a damaged file is drawn, nor the trail it was meant to
    // replace.
    if (read) SetCurrentLeakTrail(trail);
    else ClearCurrentLeakTrail();
    RedrawCurrentMap();
    if (!read) ShowError(error, kLoadPointFileCaption);
}

void ClearPointFileCommand() {
    ClearCurrentLeakTrail();
    RedrawCurrentMap();
}
