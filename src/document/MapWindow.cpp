// Placeholder definitions until map windows land.
#include "document/MapWindow.h"

#include "document/Map.h"

void Map::OpenView(ViewKind) {}
void Map::OpenStandardViews() {}
// Finds no view for any handle, so callers must be ready for null.
MapView* Map::FindView(platform::WindowHandle) const { return nullptr; }
void Map::CloseView(platform::WindowHandle) {}
void Map::CloseAllViews() {}
void Map::RedrawViews() {}
// The static outlives the call, so the returned reference stays valid; every call yields the same
// default-constructed menu.
const platform::MenuBar& MapWindowMenu() {
    static platform::MenuBar menu;
    return menu;
}
const platform::AcceleratorTable& EditorAccelerators() {
    static platform::AcceleratorTable table;
    return table;
}
int32_t MapWindowProc(platform::WindowHandle window, const platform::Message& message) {
    return platform::DefaultWindowProc(window, message);
}
// Ignores the rectangle and creates nothing; callers get handle 0.
platform::WindowHandle CreateMapWindow(const platform::Rect&) { return 0; }
