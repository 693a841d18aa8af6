// Map > Load Pointfile... and Clear Pointfile: the leak trail every view
// draws, from a file the mapper chooses, or none.
#include <sys/stat.h>

#include <string>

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

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string PointFileChooserFolder() {
    // The compilers write the pointfile into the work folder, by default a
    // hidden cache folder that a chooser opened elsewhere would never list.
    if (const std::string trail = FolderOf(CurrentLeakTrail().path); IsFolder(trail)) return trail;
    const Map* map = App().currentMap;
    if (map == nullptr) return {};
    if (const std::string work = CurrentMapWorkFolder(); IsFolder(work)) return work;
    const std::string beside = FolderOf(map->name);
    return IsFolder(beside) ? beside : std::string();
}

void LoadPointFileCommand() {
    platform::FileChooserRequest request;
    request.startFolder = PointFileChooserFolder();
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
