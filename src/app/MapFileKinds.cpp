// The map file kinds: the editor's own format (document/MapFile) and Quake
// .MAP text (quake/).
#include "app/MapFileKinds.h"

#include <strings.h>

#include "document/Map.h"
#include "document/MapFile.h"
#include "platform/Services.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

Result LoadVsp(const std::string& path, Map*& map, std::vector<std::string>*) {
    map = new Map(path.c_str());
    return LoadMap(map);
}

Result ImportQuake(const std::string& path, Map*& map, std::vector<std::string>* diagnostics) {
    return ImportQuakeMap(path.c_str(), map, diagnostics);
}

const MapFileKind kVsp = {"vsp", "VSP Files (*.VSP)", "*.vsp", LoadVsp, SaveMap};
const MapFileKind kQuake = {"map", "Quake MAP Files (*.MAP)", "*.map", ImportQuake, ExportMap};

}  // namespace

const MapFileKind& VspFiles() { return kVsp; }

const MapFileKind& QuakeMapFiles() { return kQuake; }

// The extension alone decides, not the file's content: "E1M1.MAP" is a Quake map here.
bool IsOfKind(const std::string& path, const MapFileKind& kind) {
    return strcasecmp(FileExtension(path).c_str(), kind.extension) == 0;
}
