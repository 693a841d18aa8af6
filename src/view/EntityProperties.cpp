// Edit > Properties: checks the entity selection and opens the entity
// properties window, a bare frame for the one selected entity.
#include "view/EntityProperties.h"

#include "document/Map.h"
#include "platform/Services.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace {

constexpr int32_t kPropertiesWindowSize = 256;

int32_t CountSelectedEntities(const Map& map) {
    int32_t count = 0;
    for (const EntitySelectionNode* node = map.entitySelection; node; node = node->next) ++count;
    return count;
}

void OpenPropertiesWindow() {
    platform::WindowDesc desc;
    desc.className = "EntityProperties";
    desc.title = "Entity Properties";
    desc.style =
        platform::StyleCaption | platform::StyleSystemMenu | platform::StyleMinimizeBox | platform::StyleVisible;
    desc.outer = {0, 0, kPropertiesWindowSize, kPropertiesWindowSize};
    desc.owner = MainWindow();
    desc.menu = nullptr;
    // The window has no controls and draws nothing: everything gets default handling.
    desc.proc = platform::DefaultWindowProc;
    desc.show = platform::ShowState::Normal;
    platform::CreateAppWindow(desc);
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
    OpenPropertiesWindow();
}
