// The BSP tree builder: sorts the faces of every object of a map into a
// binary space partitioning tree (faces are never split) and collects the
// leaves, each with the splitting faces that bound it.
#pragma once

#include <cstdint>
#include <vector>

class MapObject;
struct Face;

// Side values of stack and leaf entries.
constexpr int32_t kBSPBack = 0;
constexpr int32_t kBSPFront = 1;
// Leaf kinds.
constexpr int32_t kBSPFrontLeaf = 0;
constexpr int32_t kBSPBackLeaf = 1;

// One (face, side) entry of the splitter stack. Entries are never changed once
// made, so a leaf can keep the stack as it stood by pointing at its top entry.
struct BSPFaceEntry {
    Face* face = nullptr;
    int32_t side = kBSPBack;
    const BSPFaceEntry* below = nullptr;   // the older entry
    BSPFaceEntry* nextAllocated = nullptr; // chain of every entry made, for freeing
};

// The stack of splitters on the way down the tree. Pop only unlinks the top
// entry; the entries themselves live until the stack (or the tree that took
// them over with ReleaseEntries) is destroyed.
class BSPFacelist {
public:
    BSPFacelist() = default;
    ~BSPFacelist();
    BSPFacelist(const BSPFacelist&) = delete;
    BSPFacelist& operator=(const BSPFacelist&) = delete;

    void Push(Face* face, int32_t side);
    // On an empty stack: changes nothing and tells the user.
    void Pop();
    // Hands every entry ever pushed to the caller, who frees them with FreeBSPFaceEntries.
    BSPFaceEntry* ReleaseEntries();

    const BSPFaceEntry* top = nullptr;
    int32_t count = 0;

private:
    BSPFaceEntry* allocated = nullptr;
};
void FreeBSPFaceEntries(BSPFaceEntry* chain);

// A leaf: its kind and the stack as it stood when the leaf was made.
struct BSPLeaf {
    int32_t kind = kBSPFrontLeaf;
    const BSPFaceEntry* newest = nullptr;
    int32_t entryCount = 0;
};
// The leaf's entries from the oldest to the newest.
std::vector<const BSPFaceEntry*> LeafEntries(const BSPLeaf& leaf);

struct BSPLeafLink {
    BSPLeaf* leaf = nullptr;
    BSPLeafLink* next = nullptr;
    BSPLeafLink* prev = nullptr;
};

struct BSPNode {
    Face* splitter = nullptr;  // null until the node receives a face
    BSPNode* front = nullptr;
    BSPNode* back = nullptr;
    BSPLeaf* frontLeaf = nullptr;  // made for an absent front child
    BSPLeaf* backLeaf = nullptr;   // made for an absent back child
    MapObject* splitterObject = nullptr;

    // Held by the root only: the list of all leaves (newest first) and the
    // stack entries those leaves share.
    BSPLeafLink* leaves = nullptr;
    int32_t leafCount = 0;
    BSPFaceEntry* entries = nullptr;
};

// Builds the tree of the faces of every object of the list (newest first, as
// a map holds them); the caller owns the result (DeleteBSPTree).
BSPNode* BuildBSPTree(MapObject* objects);
// Frees a tree built by BuildBSP (or any tree of nodes): nodes, leaves, entries.
void DeleteBSPTree(BSPNode* tree);
// Sorts one face into the subtree of node.
void Insert(BSPNode* node, Face* face, MapObject* object);
// Makes the leaves of the subtree of node and links them into root's leaf list.
void CollectLeaves(BSPNode* node, BSPFacelist& stack, BSPNode* root);

struct BSPStatistics {
    int32_t nodes = 0;
    int32_t leaves = 0;
    int32_t depth = 0;  // nodes on the longest path from the root; 0 for no tree
};
BSPStatistics MeasureBSPTree(const BSPNode* tree);
