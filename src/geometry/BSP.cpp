// Placeholder definitions until the BSP builder lands.
#include "geometry/BSP.h"

void BuildBSP(Map&) {}
void DeleteBSPTree(BSPNode*) {}
BSPStatistics MeasureBSPTree(const BSPNode*) { return {}; }
