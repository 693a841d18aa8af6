// The main menu commands: the five file choosers and what the File, Map,
// Window and Help menus do to the current map.
#include <unistd.h>

#include <string>
#include <vector>

#include "app/App.h"
#include "app/EditorCompile.h"
#include "app/MapFileKinds.h"
#include "app/RecentMaps.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/PointFile.h"
#include "platform/CompileProfiles.h"
#include "platform/RuntimeFiles.h"
#include "quake/MapExport.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureWindow.h"
#include "view/LeakNavigation.h"
#include "view/MapInfoDialog.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/PropertiesWindow.h"

namespace {

// The folder the last chooser's answer lay in.
std::string& LastChosenFolder() {
    static std::string folder;
    return folder;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name with its extension replaced (or given one) by `extension`.
std::string WithExtension(const std::string& name, const char* extension) {
    const size_t dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    return stem.empty() ? stem : stem + "." + extension;
}

// Where a chooser starts and the name it offers: the current map's folder
// (of its Quake map for Export, once it has one) and its name with the
// chooser's extension; without a map, the folder of the last answer.
void PlaceChooser(FileChooser chooser, const MapFileKind& kind, platform::FileChooserRequest& request) {
    const Map* map = App().currentMap;
    if (!map || map->name[0] == '\0') {
        request.startFolder = LastChosenFolder();
        return;
    }
    const std::string own =
        chooser == FileChooser::Export && !map->workingMapFile.empty() ? map->workingMapFile : std::string(map->name);
    request.startFolder = FolderOf(AbsolutePath(own));
    if (chooser == FileChooser::SaveAs || chooser == FileChooser::Export)
        request.fileName = WithExtension(FileNameOf(own), kind.extension);
}

}  // namespace

const char* const kExportStandardFilter = "Quake MAP Files, standard alignment (*.MAP)";
const char* const kExportValveFilter = "Quake MAP Files, Valve 220 alignment (*.MAP)";

platform::FileChooserRequest MakeChooserRequest(FileChooser chooser) {
    struct ChooserText {
        platform::ChooserStyle style;
        const char* title;
        const MapFileKind& kind;
    };
    static const ChooserText kChoosers[] = {
        {platform::ChooserStyle::Open, "Load Map", VspFiles()},
        {platform::ChooserStyle::Open, "Please name this new map", VspFiles()},
        {platform::ChooserStyle::Open, "Import Quake Map", QuakeMapFiles()},
        {platform::ChooserStyle::Save, "Export Quake Map", QuakeMapFiles()},
        {platform::ChooserStyle::Save, "Save Map", VspFiles()},
    };
    const ChooserText& text = kChoosers[static_cast<int>(chooser)];
    platform::FileChooserRequest request;
    request.style = text.style;
    request.owner = MainWindow();
    request.title = text.title;
    request.filterLabel = text.kind.filterLabel;
    request.pattern = text.kind.pattern;
    request.defaultExtension = text.kind.extension;
    if (chooser == FileChooser::Export) request.moreFilterLabels = {kExportStandardFilter, kExportValveFilter};
    PlaceChooser(chooser, text.kind, request);
    return request;
}

std::optional<std::string> ChooseMapFile(FileChooser chooser, int32_t* filter) {
    std::optional<std::string> path = platform::ChooseFile(MakeChooserRequest(chooser), filter);
    // Every chosen path is kept in the map's name field (kMapNameSize); a longer answer (which a
    // well-behaved chooser never gives) counts as cancelled rather than cut.
    if (path && (path->empty() || path->size() >= static_cast<size_t>(kMapNameSize))) return std::nullopt;
    if (path) LastChosenFolder() = FolderOf(AbsolutePath(*path));
    return path;
}

void ForgetLastChosenFolder() { LastChosenFolder().clear(); }

void ShowCurrentMap() {
    Map* map = App().currentMap;
    // The Classic scheme opens no window for a map; the user chooses them.
    if (!map || !MapperControls() || ViewCount(*map) > 0) return;
    OpenStandardViews(*map);
}

namespace {

void DestroyCurrentMap() {
    AppState& app = App();
    Map* map = app.currentMap;
    app.currentMap = nullptr;
    DestroyMap(map);  // closes the map's windows first
    // A leak trail runs through the map it was compiled or loaded for; over
    // the map that comes next it would show a leak that map does not have.
    if (map != nullptr) ClearCurrentLeakTrail();
}

// The texture window shows the current map's WADs (as found from the map's
// folder), or UseWad without a map.
std::vector<std::string> WadsToShow() {
    const Map* map = App().currentMap;
    if (map) return FindMapWads(map->wadName, map->name).paths;
    return {GlobalConfig().UseWad};
}

void OpenViewOfKind(ViewKind kind) {
    if (Map* map = App().currentMap) OpenView(*map, kind);
}

}  // namespace

void NewMap(const std::string& name) {
    DestroyCurrentMap();
    App().currentMap = new Map(name.c_str());
    ShowCurrentMap();
}

void OpenMap(const std::string& path) {
    DestroyCurrentMap();
    Map* map = nullptr;
    const Result loaded = VspFiles().load(path, map, nullptr);
    App().currentMap = map;
    // A map that fails to load stays current, empty, under the chosen name,
    // and the boxes say why. A file that exists but is damaged is never
    // overwritten by a plain Save of that empty map.
    if (!loaded.ok() && access(path.c_str(), F_OK) == 0) map->keepsUnreadFile = 1;
    ShowErrors(loaded);
    ShowCurrentMap();
    if (loaded.ok()) NoteRecentMap(path);
}

void ImportMap(const std::string& path) {
    DestroyCurrentMap();
    Map* map = nullptr;
    const Result imported = QuakeMapFiles().load(path, map, nullptr);
    App().currentMap = map;
    ShowErrors(imported);
    if (map == nullptr) return;
    ShowCurrentMap();
    // The Quake map is the map's working file from now on: Export Again writes it.
    map->workingMapFile = path;
    NoteRecentMap(path);
}

void CloseMap() { DestroyCurrentMap(); }

bool ExportCurrentMap(const std::string& path, int32_t form) {
    Map* map = App().currentMap;
    if (map == nullptr) return false;
    // Quake map text under a .vsp name would replace the map file there.
    if (IsOfKind(path, VspFiles())) {
        ShowError(kExportAsVspText, "ExportMap");
        return false;
    }
    const ExportForm forms[] = {ExportForm::AsMap, ExportForm::Standard, ExportForm::Valve};
    if (form < 0 || form > 2) form = 0;
    if (!ShowErrors(ExportMap(map, path.c_str(), forms[form]))) return false;
    // The map now lives in that Quake map as well: it is its working file,
    // and what was written is as good as a save for the "Save changes" question.
    map->workingMapFile = path;
    map->workingMapForm = form;
    MarkSaved(*map);
    NoteRecentMap(path);
    return true;
}

bool ExportAgain() {
    Map* map = App().currentMap;
    if (map == nullptr) return false;
    if (!map->workingMapFile.empty()) return ExportCurrentMap(map->workingMapFile, map->workingMapForm);
    int32_t form = 0;
    std::optional<std::string> path = ChooseMapFile(FileChooser::Export, &form);
    return path && ExportCurrentMap(*path, form);
}

bool SaveCurrentMapAs(const std::string& path) {
    // The map keeps its own name: a later Save writes to that name again.
    Map* map = App().currentMap;
    if (map == nullptr) return false;
    // A name of a Quake map would get the editor's binary file, and the Quake
    // map there (often the very one imported) would be lost.
    if (IsOfKind(path, QuakeMapFiles())) {
        ShowError(kSaveAsQuakeMapText, "SaveMap");
        return false;
    }
    if (!ShowErrors(VspFiles().save(map, path.c_str()))) return false;
    NoteRecentMap(path);
    return true;
}

namespace {

// File > Save writes to the map's own name when that is a .vsp file it may write.
bool SavesInPlace(const Map& map) { return IsOfKind(map.name, VspFiles()) && !map.keepsUnreadFile; }

}  // namespace

bool SaveCurrentMap() {
    Map* map = App().currentMap;
    if (map == nullptr) return false;
    if (SavesInPlace(*map)) {
        if (!ShowErrors(VspFiles().save(map, map->name))) return false;
        NoteRecentMap(map->name);
        return true;
    }
    std::optional<std::string> path = ChooseMapFile(FileChooser::SaveAs);
    return path && SaveCurrentMapAs(*path);
}

std::string SaveChangesQuestion(const Map& map) { return std::string("Save changes to ") + map.name + "?"; }

bool MayDiscardCurrentMap() {
    Map* map = App().currentMap;
    if (map == nullptr || !HasUnsavedChanges(*map)) return true;
    switch (platform::AskYesNoCancel(MainWindow(), SaveChangesQuestion(*map), kSaveChangesCaption)) {
        case platform::BoxAnswer::Yes:
            // A map kept as a Quake map is saved where it lives, not in a
            // .vsp file the user would first have to name.
            if (!SavesInPlace(*map) && !map->workingMapFile.empty()) return ExportAgain();
            return SaveCurrentMap();
        case platform::BoxAnswer::No: return true;
        case platform::BoxAnswer::Cancel: return false;
    }
    return false;
}

void RequestExit() {
    if (MayDiscardCurrentMap()) App().quit = 1;
}

void RunMainCommand(int32_t id) {
    switch (id) {
        // The chooser comes first: cancelling it leaves everything as it was.
        case CmdNew:
            if (auto name = ChooseMapFile(FileChooser::New); name && MayDiscardCurrentMap()) NewMap(*name);
            break;
        case CmdOpen:
            if (auto path = ChooseMapFile(FileChooser::Open); path && MayDiscardCurrentMap()) OpenMap(*path);
            break;
        case CmdOptions:
            // The file the settings came from (an installed one is first
            // copied to the user's configuration folder). Blocks
            // until the editor program ends; the settings are read again
            // only at the next start.
            platform::EditTextFile(EditableSettingsFile(GlobalConfig().configFile, kConfigFileName));
            break;
        case CmdCompileOptions:
            // The compile profiles, found as the settings are; every compile
            // reads them afresh, so changes count from the next one.
            platform::EditTextFile(
                EditableSettingsFile(FindStartDirectoryFile(kCompileProfilesFileName), kCompileProfilesFileName));
            break;
        case CmdImport:
            if (auto path = ChooseMapFile(FileChooser::Import); path && MayDiscardCurrentMap()) ImportMap(*path);
            break;
        case CmdExport: {
            int32_t form = 0;
            if (auto path = ChooseMapFile(FileChooser::Export, &form)) ExportCurrentMap(*path, form);
            break;
        }
        case CmdExportAgain: ExportAgain(); break;
        case CmdSave: SaveCurrentMap(); break;
        case CmdSaveAs:
            if (auto path = ChooseMapFile(FileChooser::SaveAs)) SaveCurrentMapAs(*path);
            break;
        case CmdClose:
            if (MayDiscardCurrentMap()) CloseMap();
            break;
        case CmdExit: RequestExit(); break;
        case CmdInfo:
            if (Map* map = App().currentMap) ShowMapInfo(*map);
            break;
        case CmdWorldProperties:
            if (Map* map = App().currentMap) OpenWorldPropertiesWindow(*map);
            break;
        case CmdCompile: CompileCurrentMap(); break;
        case CmdRun: RunCompiledMap(); break;
        case CmdNextLeakPoint:
        case CmdPreviousLeakPoint:
            if (Map* map = App().currentMap) LeakPointCommand(*map, id == CmdNextLeakPoint ? 1 : -1);
            break;
        case CmdLoadPointFile: LoadPointFileCommand(); break;
        case CmdClearPointFile: ClearPointFileCommand(); break;
        case CmdNewTopWindow: OpenViewOfKind(ViewKind::Top); break;
        case CmdNewFrontWindow: OpenViewOfKind(ViewKind::Front); break;
        case CmdNewSideWindow: OpenViewOfKind(ViewKind::Side); break;
        case CmdNew3DWindow: OpenViewOfKind(ViewKind::ThreeD); break;
        case CmdStandardViews:
            if (Map* map = App().currentMap) OpenStandardViews(*map);
            break;
        case CmdTextures:
            if (TextureWindowHandle() == 0) OpenTextureWindow(WadsToShow());
            else RaiseTextureWindow();
            break;
        case CmdAbout: ShowAboutBox(); break;
        default:
            if (id >= CmdRecentMapFirst && id < CmdRecentMapFirst + kRecentMapsKept)
                OpenRecentMap(id - CmdRecentMapFirst);
            break;
    }
}
