// The BSP tree builder. Faces are sorted whole; a face that straddles a
// splitter goes down both sides. Every walk uses an explicit stack, because a
// map of many brushes makes chains thousands of nodes long.
#include "geometry/BSP.h"

#include <algorithm>
#include <utility>

#include "geometry/MapObject.h"

namespace {

enum class FaceSide { Front, Back, Spanning, On };

// A face's corners, copied once per insertion: the face is classified
// against every splitter on its way down.
struct Corners {
    std::vector<Vec3> points;

    void Take(const Face& face) {
        points.clear();
        if (!face.indices || !face.vertices) return;
        for (int32_t k = 0; k < face.vertexCount; ++k) {
            const Vertex& v = face.vertices[face.indices[k]];
            points.push_back({v.x, v.y, v.z});
        }
    }
};

// Sorts the corners against a splitter's plane as ClassifyPoint does (the
// same single-precision sum, the same 0.01), stopping as soon as corners on
// both sides show that the face spans the plane.
FaceSide Classify(const Vec3& n, float dist, const Corners& corners) {
    bool front = false, back = false;
    for (const Vec3& p : corners.points) {
        const float s = n.x * p.x + n.y * p.y + n.z * p.z - dist;
        if (s > kOnPlaneEpsilon) {
            if (back) return FaceSide::Spanning;
            front = true;
        } else if (s < -kOnPlaneEpsilon) {
            if (front) return FaceSide::Spanning;
            back = true;
        }
    }
    if (front) return FaceSide::Front;
    if (back) return FaceSide::Back;
    return FaceSide::On;
}

BSPIndex FrontChild(BSPTree& tree, BSPIndex node) {
    if (tree.StepOf(node).front == kBSPNone) {
        const BSPIndex child = tree.AddNode();
        tree.StepOf(node).front = child;
    }
    return tree.StepOf(node).front;
}

BSPIndex EntryOf(BSPIndex node, int32_t side) { return 2 * node + (side == kBSPFront ? 1 : 0); }

}  // namespace

BSPTree::BSPTree() { AddNode(); }

BSPIndex BSPTree::AddNode() {
    const BSPIndex node = steps_.Add();
    ends_.Add();
    steps_[node] = Step{};
    ends_[node] = Ends{};
    return node;
}

BSPNode BSPTree::Node(BSPIndex index) const {
    const Step& step = steps_[index];
    const Ends& ends = ends_[index];
    return {step.splitter, step.front, step.back, ends.frontLeaf, ends.backLeaf, ends.belowBack, ends.belowFront};
}

Face* BSPTree::Splitter(BSPIndex node) const {
    const BSPIndex splitter = steps_[node].splitter;
    return splitter == kBSPNone ? nullptr : splitters_[splitter].face;
}

MapObject* BSPTree::SplitterObject(BSPIndex node) const {
    const BSPIndex splitter = steps_[node].splitter;
    return splitter == kBSPNone ? nullptr : splitters_[splitter].object;
}

BSPIndex BSPTree::AddSplitter(Face* face, MapObject* object) {
    splitters_.push_back({face, object});
    return static_cast<BSPIndex>(splitters_.size() - 1);
}

void BSPTree::SetSplitter(BSPIndex node, BSPIndex splitter) {
    Step& step = steps_[node];
    step.splitter = splitter;
    // Faces do not change while the tree is built: the plane is the face's.
    step.normal = splitters_[splitter].face->normal;
    step.dist = splitters_[splitter].face->dist;
}

BSPIndex BSPTree::MakeLeaf(int32_t kind, BSPIndex newest, int32_t entryCount) {
    const BSPIndex leaf = leaves_.Add();
    leaves_[leaf] = BSPLeaf{newest, entryCount, kind};
    return leaf;
}

void BSPTree::SetBelow(BSPIndex entry, BSPIndex below) {
    Ends& ends = ends_[entry / 2];
    (entry % 2 ? ends.belowFront : ends.belowBack) = below;
}

BSPIndex BSPTree::Below(BSPIndex entry) const {
    const Ends& ends = ends_[entry / 2];
    return entry % 2 ? ends.belowFront : ends.belowBack;
}

BSPEntry BSPTree::Entry(BSPIndex entry) const { return {Splitter(entry / 2), entry % 2 ? kBSPFront : kBSPBack}; }

std::vector<BSPEntry> BSPTree::LeafEntries(const BSPLeaf& leaf) const {
    std::vector<BSPEntry> entries;
    entries.reserve(leaf.entryCount > 0 ? static_cast<size_t>(leaf.entryCount) : 0);
    for (BSPIndex entry = leaf.newest; entry != kBSPNone; entry = Below(entry)) entries.push_back(Entry(entry));
    std::reverse(entries.begin(), entries.end());
    return entries;
}

void Insert(BSPTree& tree, BSPIndex node, Face* face, MapObject* object) {
    // Kept from one insertion to the next, as a map inserts every one of its faces.
    thread_local Corners corners;
    thread_local std::vector<BSPIndex> pending;
    corners.Take(*face);
    const BSPIndex splitter = tree.AddSplitter(face, object);
    // Front subtrees still to be visited by a straddling face. The two sides
    // of a node are disjoint subtrees, so the order of visits does not matter.
    pending.clear();
    pending.push_back(node);
    while (!pending.empty()) {
        node = pending.back();
        pending.pop_back();
        while (node != kBSPNone) {
            const BSPTree::Step& step = tree.StepOf(node);
            if (step.splitter == kBSPNone) {
                tree.SetSplitter(node, splitter);
                break;
            }
            const FaceSide side = Classify(step.normal, step.dist, corners);
            if (side == FaceSide::On) break;
            if (side == FaceSide::Front) {
                node = FrontChild(tree, node);
                continue;
            }
            if (side == FaceSide::Spanning) pending.push_back(FrontChild(tree, node));
            // Behind: only a face of the splitter's own object opens its back side.
            if (tree.StepOf(node).back != kBSPNone) {
                node = tree.StepOf(node).back;
            } else if (tree.SplitterObject(node) == object) {
                const BSPIndex child = tree.AddNode();
                tree.StepOf(node).back = child;
                node = child;
            } else {
                node = kBSPNone;
            }
        }
    }
}

void BSPFacelist::Push(BSPIndex node, int32_t side) {
    const BSPIndex entry = EntryOf(node, side);
    tree_.SetBelow(entry, top);
    top = entry;
    ++count;
}

void CollectLeaves(BSPTree& tree, BSPIndex node, BSPFacelist& stack) {
    // Nodes whose back subtree is being collected, innermost last. Entries
    // pushed along a chain of front children stay on the stack when that
    // chain ends, so leaves made later list them too.
    std::vector<BSPIndex> waiting;
    while (node != kBSPNone) {
        stack.Push(node, kBSPBack);
        if (tree.StepOf(node).back != kBSPNone) {
            waiting.push_back(node);
            node = tree.StepOf(node).back;
            continue;
        }
        const BSPIndex backLeaf = tree.MakeLeaf(kBSPBackLeaf, stack.top, stack.count);
        tree.EndsOf(node).backLeaf = backLeaf;
        // Back side done: go on with the front side, here or further up.
        for (;;) {
            stack.Pop();  // every turn follows a Push: the stack is never empty here
            stack.Push(node, kBSPFront);
            if (tree.StepOf(node).front != kBSPNone) {
                node = tree.StepOf(node).front;
                break;
            }
            const BSPIndex frontLeaf = tree.MakeLeaf(kBSPFrontLeaf, stack.top, stack.count);
            tree.EndsOf(node).frontLeaf = frontLeaf;
            if (waiting.empty()) {
                node = kBSPNone;
                break;
            }
            node = waiting.back();
            waiting.pop_back();
        }
    }
}

BSPTree* BuildBSPTree(MapObject* objects) {
    auto* tree = new BSPTree;
    for (MapObject* object = objects; object; object = object->next)
        for (int32_t j = 0; j < object->faceCount; ++j) Insert(*tree, kBSPRoot, &object->faces[j], object);

    BSPFacelist stack(*tree);
    CollectLeaves(*tree, kBSPRoot, stack);
    return tree;
}

void DeleteBSPTree(BSPTree* tree) { delete tree; }

BSPStatistics MeasureBSPTree(const BSPTree* tree) {
    BSPStatistics statistics;
    if (!tree) return statistics;
    std::vector<std::pair<BSPIndex, int32_t>> pending{{kBSPRoot, 1}};
    while (!pending.empty()) {
        const auto [index, depth] = pending.back();
        pending.pop_back();
        const BSPNode node = tree->Node(index);
        ++statistics.nodes;
        statistics.depth = std::max(statistics.depth, depth);
        if (node.frontLeaf != kBSPNone) ++statistics.leaves;
        if (node.backLeaf != kBSPNone) ++statistics.leaves;
        if (node.front != kBSPNone) pending.push_back({node.front, depth + 1});
        if (node.back != kBSPNone) pending.push_back({node.back, depth + 1});
    }
    return statistics;
}
