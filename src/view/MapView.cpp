// Placeholder definitions until the view camera lands.
#include "view/MapView.h"

MapView::MapView(platform::WindowHandle w) : window(w) {}
MapView::~MapView() {}
void MapView::setKind(ViewKind k) { kind = k; }
void MapView::setRenderMode(RenderMode mode) { renderMode = mode; }
void MapView::setScope(Scope s) { scope = s; }
void MapView::moveCamera(float, float, float) {}
void MapView::turnCamera(float, float, float) {}
void MapView::onResize() {}
void MapView::render() {}
void MapView::present() {}
void MapView::setHoverName(const char*) {}
void MapView::setMaximized(int32_t flag) { maximized = flag; }
void ViewTransform(const MapView*, const Vertex&, ProjectedVertex&) {}
void ViewTransform(const MapView*, const Vec3&, ProjectedVertex&) {}
