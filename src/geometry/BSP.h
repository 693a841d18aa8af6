// The BSP tree builder.
#pragma once

#include <cstdint>

class Map;
struct BSPNode;

// Builds the tree of the map's faces into map.bspTree, replacing an earlier one.
void BuildBSP(Map& map);
void DeleteBSPTree(BSPNode* tree);

struct BSPStatistics {
    int32_t nodes = 0;
    int32_t leaves = 0;
    int32_t depth = 0;
};
BSPStatistics MeasureBSPTree(const BSPNode* tree);
