// The BSP tree builder: sorts the faces of every object of a map into a
// binary space partitioning tree (faces are never split) and collects the
// leaves, each with the splitting faces that bound it.
//
// A tree of a large map has millions of nodes, so everything in it is kept
// in flat arrays and refers to the rest by 32-bit index: a node, its two
// stack entries and its leaves take about 56 bytes. What the insertion of a
// face reads on its way down (a node's plane, its splitter and children) is
// kept apart from the rest, so that a step down the tree reads one place.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/VectorMath.h"

class MapObject;
struct Face;

// Side values of stack and leaf entries.
constexpr int32_t kBSPBack = 0;
constexpr int32_t kBSPFront = 1;
// Leaf kinds.
constexpr int32_t kBSPFrontLeaf = 0;
constexpr int32_t kBSPBackLeaf = 1;

// A node, leaf or stack entry of a tree, by its place; kBSPNone for none.
using BSPIndex = uint32_t;
constexpr BSPIndex kBSPNone = 0xFFFFFFFFu;
// The root is always the first node.
constexpr BSPIndex kBSPRoot = 0;

// A node as the tree gives it out.
struct BSPNode {
    BSPIndex splitter = kBSPNone;   // in the tree's splitter table; none until the node receives a face
    BSPIndex front = kBSPNone;      // child on the front side of the splitter's plane
    BSPIndex back = kBSPNone;       // child on the back side
    BSPIndex frontLeaf = kBSPNone;  // the leaf made for an absent front child
    BSPIndex backLeaf = kBSPNone;   // the leaf made for an absent back child
    // Below the node's two stack entries: (node, back) is entry 2 * node,
    // (node, front) entry 2 * node + 1; each is pushed once, so the stack as
    // it stood when a leaf was made is the chain of entries below its newest.
    BSPIndex belowBack = kBSPNone;
    BSPIndex belowFront = kBSPNone;
};

// A leaf: its kind and the stack as it stood when the leaf was made.
struct BSPLeaf {
    BSPIndex newest = kBSPNone;  // the top stack entry; none for an empty stack
    int32_t entryCount = 0;
    int32_t kind = kBSPFrontLeaf;
};

// One (face, side) entry of a leaf's list.
struct BSPEntry {
    Face* face = nullptr;
    int32_t side = kBSPBack;
};

// Items kept in blocks that never move, so that growing never copies.
template <typename Item>
class BSPArray {
public:
    BSPIndex size() const { return size_; }
    Item& operator[](BSPIndex i) { return blocks_[i >> kShift][i & kMask]; }
    const Item& operator[](BSPIndex i) const { return blocks_[i >> kShift][i & kMask]; }
    BSPIndex Add() {
        if ((size_ & kMask) == 0) blocks_.emplace_back(new Item[kMask + 1]);
        return size_++;
    }

private:
    static constexpr uint32_t kShift = 16;
    static constexpr uint32_t kMask = (1u << kShift) - 1;
    std::vector<std::unique_ptr<Item[]>> blocks_;
    BSPIndex size_ = 0;
};

class BSPTree {
public:
    BSPTree();  // one empty root
    BSPTree(const BSPTree&) = delete;
    BSPTree& operator=(const BSPTree&) = delete;

    BSPNode Node(BSPIndex node) const;
    BSPIndex NodeCount() const { return steps_.size(); }
    // The splitter face of a node and the object it belongs to; null for a
    // node that has received no face.
    Face* Splitter(BSPIndex node) const;
    MapObject* SplitterObject(BSPIndex node) const;

    // The leaves in the order of the tree's leaf list: the newest first.
    BSPIndex LeafCount() const { return leaves_.size(); }
    const BSPLeaf& ListedLeaf(BSPIndex place) const { return leaves_[leaves_.size() - 1 - place]; }
    const BSPLeaf& Leaf(BSPIndex leaf) const { return leaves_[leaf]; }
    // The entries of a leaf from the oldest to the newest.
    std::vector<BSPEntry> LeafEntries(const BSPLeaf& leaf) const;
    // A stack entry's face and side, and the entry below it.
    BSPEntry Entry(BSPIndex entry) const;
    BSPIndex Below(BSPIndex entry) const;

    // Building: Insert and CollectLeaves below are the steps.
    // What a face's way down the tree reads of a node.
    struct Step {
        Vec3 normal;  // the splitter's plane
        float dist = 0.0f;
        BSPIndex splitter = kBSPNone;
        BSPIndex front = kBSPNone;
        BSPIndex back = kBSPNone;
    };
    // The rest of a node.
    struct Ends {
        BSPIndex frontLeaf = kBSPNone;
        BSPIndex backLeaf = kBSPNone;
        BSPIndex belowBack = kBSPNone;
        BSPIndex belowFront = kBSPNone;
    };
    BSPIndex AddNode();
    Step& StepOf(BSPIndex node) { return steps_[node]; }
    const Step& StepOf(BSPIndex node) const { return steps_[node]; }
    Ends& EndsOf(BSPIndex node) { return ends_[node]; }
    // Records a face with its object; the index for splitter fields.
    BSPIndex AddSplitter(Face* face, MapObject* object);
    // Makes the node's splitter that face, with its plane.
    void SetSplitter(BSPIndex node, BSPIndex splitter);
    BSPIndex MakeLeaf(int32_t kind, BSPIndex newest, int32_t entryCount);
    void SetBelow(BSPIndex entry, BSPIndex below);

private:
    struct SplitterRecord {
        Face* face = nullptr;
        MapObject* object = nullptr;
    };
    BSPArray<Step> steps_;
    BSPArray<Ends> ends_;
    BSPArray<BSPLeaf> leaves_;
    std::vector<SplitterRecord> splitters_;
};

// The stack of splitters on the way down the tree; its entries are the
// tree's own (see BSPNode), so a leaf keeps the stack by its top entry.
class BSPFacelist {
public:
    explicit BSPFacelist(BSPTree& tree) : tree_(tree) {}

    // Pushes the entry (node's splitter, side).
    void Push(BSPIndex node, int32_t side);
    // Takes off the top entry; false on an empty stack, which it leaves as
    // it is (the builder pops only what it pushed).
    bool Pop();

    BSPIndex top = kBSPNone;
    int32_t count = 0;

private:
    BSPTree& tree_;
};

// Builds the tree of the faces of every object of the list (newest first, as
// a map holds them); the caller owns the result (DeleteBSPTree).
BSPTree* BuildBSPTree(MapObject* objects);
void DeleteBSPTree(BSPTree* tree);
// Sorts one face into the subtree of node.
void Insert(BSPTree& tree, BSPIndex node, Face* face, MapObject* object);
// Makes the leaves of the subtree of node and adds them to the tree's list.
void CollectLeaves(BSPTree& tree, BSPIndex node, BSPFacelist& stack);

struct BSPStatistics {
    int32_t nodes = 0;
    int32_t leaves = 0;
    int32_t depth = 0;  // nodes on the longest path from the root; 0 for no tree
};
BSPStatistics MeasureBSPTree(const BSPTree* tree);
