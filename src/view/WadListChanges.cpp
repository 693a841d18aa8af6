// The texture window and the missing-WAD notice after the WAD list changed.
#include "view/WadListChanges.h"

#include <string>

#include "document/Map.h"
#include "platform/Services.h"
#include "texture/MapWadLookup.h"
#include "texture/TextureWindow.h"
#include "view/PropertiesWindow.h"

namespace {

// The map and the list seen last: one map is edited at a time.
struct SeenList {
    const Map* map = nullptr;
    std::string wad;
};

SeenList& Seen() {
    static SeenList seen;
    return seen;
}

}  // namespace

void FollowWadList(const Map& map) {
    SeenList& seen = Seen();
    if (seen.map != &map) {
        seen = {&map, map.wadName};
        return;
    }
    if (seen.wad == map.wadName) return;
    seen.wad = map.wadName;
    const MapWads wads = FindMapWads(map.wadName, map.name);
    AddWadsToTextureWindow(wads.paths);
    const std::string missing = MissingWadsMessage(wads);
    if (!missing.empty()) ShowError(missing, kWorldPropertiesTitle);
}

void ForgetWadList(const Map& map) {
    if (Seen().map == &map) Seen() = {};
}
