// Edit > Properties: checks the entity selection and opens the properties
// window (view/PropertiesWindow.h) of the one selected entity.
#include "view/EntityProperties.h"

#include "document/Map.h"
#include "platform/Services.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/PropertiesWindow.h"

namespace {

int32_t CountSelectedEntities(const Map& map) {
    int32_t count = 0;
    for (const EntitySelectionNode* node = map.entitySelection; node; node = node->next) ++count;
    return count;
}

}  // namespace

void EditProperties(platform::WindowHandle window) {
    Map* map = CurrentMap();
    if (!map) return;
    MapView* view = FindView(*map, window);
    if (!view || view->scope != Scope::Entities) return;
    const int32_t selected = CountSelectedEntities(*map);
    if (selected == 0) return;
    if (selected > 1) {
        ShowError("Can only edit 1 entity at a time", "EditProperties()");
        return;
    }
    OpenEntityPropertiesWindow(*map, *map->entitySelection->entity);
}
