// The BSP tree builder. Faces are sorted whole; a face that straddles a
// splitter goes down both sides. Every walk uses an explicit stack, because a
// map of many brushes makes chains thousands of nodes long.
#include "geometry/BSP.h"

#include <algorithm>
#include <utility>

#include "geometry/MapObject.h"
#include "platform/IntrusiveList.h"

namespace {

enum class FaceSide { Front, Back, Spanning, On };

// Sorts the face's corners against the splitter's plane.
FaceSide ClassifyFace(const Face& splitter, const Face& face) {
    bool front = false, back = false;
    if (face.indices && face.vertices) {
        for (int32_t k = 0; k < face.vertexCount; ++k) {
            const Vertex& v = face.vertices[face.indices[k]];
            const PlaneSide side = ClassifyPoint(splitter.normal, splitter.dist, {v.x, v.y, v.z});
            if (side == PlaneSide::Front) front = true;
            if (side == PlaneSide::Back) back = true;
        }
    }
    if (front && back) return FaceSide::Spanning;
    if (front) return FaceSide::Front;
    if (back) return FaceSide::Back;
    return FaceSide::On;
}

BSPNode* FrontChild(BSPNode* node) {
    if (!node->front) node->front = new BSPNode;
    return node->front;
}

BSPLeaf* MakeLeaf(int32_t kind, const BSPFacelist& stack, BSPNode* root) {
    auto* leaf = new BSPLeaf;
    leaf->kind = kind;
    leaf->newest = stack.top;
    leaf->entryCount = stack.count;
    LinkAtHead(root->leaves, new BSPLeafLink{leaf});
    ++root->leafCount;
    return leaf;
}

}  // namespace

void Insert(BSPNode* node, Face* face, MapObject* object) {
    // Front subtrees still to be visited by a straddling face. The two sides
    // of a node are disjoint subtrees, so the order of visits does not matter.
    std::vector<BSPNode*> pending;
    pending.push_back(node);
    while (!pending.empty()) {
        node = pending.back();
        pending.pop_back();
        while (node) {
            if (!node->splitter) {
                node->splitter = face;
                node->splitterObject = object;
                break;
            }
            const FaceSide side = ClassifyFace(*node->splitter, *face);
            if (side == FaceSide::On) break;
            if (side == FaceSide::Front) {
                node = FrontChild(node);
                continue;
            }
            if (side == FaceSide::Spanning) pending.push_back(FrontChild(node));
            // Behind: only a face of the splitter's own object opens its back side.
            if (node->back) {
                node = node->back;
            } else if (node->splitterObject == object) {
                node->back = new BSPNode;
                node = node->back;
            } else {
                node = nullptr;
            }
        }
    }
}

void CollectLeaves(BSPNode* node, BSPFacelist& stack, BSPNode* root) {
    // Nodes whose back subtree is being collected, innermost last. Entries
    // pushed along a chain of front children stay on the stack when that
    // chain ends, so leaves made later list them too.
    std::vector<BSPNode*> waiting;
    while (node) {
        stack.Push(node->splitter, kBSPBack);
        if (node->back) {
            waiting.push_back(node);
            node = node->back;
            continue;
        }
        node->backLeaf = MakeLeaf(kBSPBackLeaf, stack, root);
        // Back side done: go on with the front side, here or further up.
        for (;;) {
            stack.Pop();
            stack.Push(node->splitter, kBSPFront);
            if (node->front) {
                node = node->front;
                break;
            }
            node->frontLeaf = MakeLeaf(kBSPFrontLeaf, stack, root);
            if (waiting.empty()) {
                node = nullptr;
                break;
            }
            node = waiting.back();
            waiting.pop_back();
        }
    }
}

void DeleteBSPTree(BSPNode* tree) {
    if (!tree) return;
    for (BSPLeafLink* link = tree->leaves; link;) {
        BSPLeafLink* next = link->next;
        delete link;
        link = next;
    }
    FreeBSPFaceEntries(tree->entries);
    std::vector<BSPNode*> pending{tree};
    while (!pending.empty()) {
        BSPNode* node = pending.back();
        pending.pop_back();
        if (node->front) pending.push_back(node->front);
        if (node->back) pending.push_back(node->back);
        delete node->frontLeaf;
        delete node->backLeaf;
        delete node;
    }
}

BSPNode* BuildBSPTree(MapObject* objects) {
    BSPNode* root = new BSPNode;
    for (MapObject* object = objects; object; object = object->next)
        for (int32_t j = 0; j < object->faceCount; ++j) Insert(root, &object->faces[j], object);

    BSPFacelist stack;
    CollectLeaves(root, stack, root);
    root->entries = stack.ReleaseEntries();
    return root;
}

BSPStatistics MeasureBSPTree(const BSPNode* tree) {
    BSPStatistics statistics;
    if (!tree) return statistics;
    std::vector<std::pair<const BSPNode*, int32_t>> pending{{tree, 1}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        ++statistics.nodes;
        statistics.depth = std::max(statistics.depth, depth);
        if (node->frontLeaf) ++statistics.leaves;
        if (node->backLeaf) ++statistics.leaves;
        if (node->front) pending.push_back({node->front, depth + 1});
        if (node->back) pending.push_back({node->back, depth + 1});
    }
    return statistics;
}
