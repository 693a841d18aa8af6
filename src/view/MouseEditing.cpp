// Placeholder definitions until mouse editing lands.
#include "view/MapView.h"

void MapView::onLeftButton(int32_t) {}
void MapView::onRightButton(int32_t) {}
void MapView::onMouseMove() {}
