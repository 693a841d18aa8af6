// What a built BSP tree must hold, checked node by node: every node's face
// lies on the side of each ancestor's plane it was sent down (faces are
// never split, so one that spans a plane goes down both sides and may reach
// across it), a back child holds a face of its parent's own object, and
// every absent child has a leaf. For tests of geometry and above.
#pragma once

#include <string>
#include <vector>

#include "geometry/BSP.h"
#include "geometry/MapObject.h"
#include "geometry/VectorMath.h"

namespace testsupport {

// Which sides of the plane n . x = dist a face's corners reach, with the
// builder's tolerance and its single-precision sum.
struct CornerSides {
    bool front = false, back = false;
};

inline CornerSides SidesOfFace(const Face& face, const Vec3& n, float dist) {
    CornerSides sides;
    for (int32_t k = 0; k < face.vertexCount; ++k) {
        const Vertex& p = face.vertices[face.indices[k]];
        const float s = n.x * p.x + n.y * p.y + n.z * p.z - dist;
        if (s > kOnPlaneEpsilon) sides.front = true;
        if (s < -kOnPlaneEpsilon) sides.back = true;
    }
    return sides;
}

// The first fault found, as text; empty when the tree holds everything.
inline std::string CheckBSPTree(const BSPTree& tree) {
    struct Ancestor {
        BSPIndex node;
        int32_t side;  // the side of its plane the walk went down
    };
    // A node still to look at: its parent, the side of the parent it hangs
    // on and how many ancestors it has. The walk goes depth first, so the
    // ancestors of the parent are still the first entries of `path`.
    struct Visit {
        BSPIndex node, parent;
        int32_t side;
        size_t depth;
    };
    std::vector<Ancestor> path;
    std::vector<Visit> pending{{kBSPRoot, kBSPNone, kBSPBack, 0}};
    while (!pending.empty()) {
        const Visit visit = pending.back();
        pending.pop_back();
        if (visit.depth > 0) {
            path.resize(visit.depth - 1);
            path.push_back({visit.parent, visit.side});
        }
        const BSPIndex index = visit.node;
        const BSPNode node = tree.Node(index);
        const std::string name = "node " + std::to_string(index);
        const Face* face = tree.Splitter(index);
        if (!face) {
            // Only the root of a tree of no faces has none.
            if (index != kBSPRoot || node.front != kBSPNone || node.back != kBSPNone) return name + " has no face";
            continue;
        }
        for (const Ancestor& ancestor : path) {
            const Face* plane = tree.Splitter(ancestor.node);
            const CornerSides sides = SidesOfFace(*face, plane->normal, plane->dist);
            if (ancestor.side == kBSPFront ? sides.front : sides.back) continue;
            return name + " is in the " + (ancestor.side == kBSPFront ? "front" : "back") + " subtree of node " +
                   std::to_string(ancestor.node) + ", but its face lies wholly " +
                   (sides.front || sides.back ? "on the other side" : "on that node's plane");
        }
        if ((node.front == kBSPNone) == (node.frontLeaf == kBSPNone))
            return name + (node.front == kBSPNone ? " has neither a front child nor a front leaf"
                                                  : " has both a front child and a front leaf");
        if ((node.back == kBSPNone) == (node.backLeaf == kBSPNone))
            return name + (node.back == kBSPNone ? " has neither a back child nor a back leaf"
                                                 : " has both a back child and a back leaf");
        if (node.back != kBSPNone && tree.SplitterObject(node.back) != tree.SplitterObject(index))
            return name + "'s back child holds a face of another object";
        if (node.front != kBSPNone) pending.push_back({node.front, index, kBSPFront, visit.depth + 1});
        if (node.back != kBSPNone) pending.push_back({node.back, index, kBSPBack, visit.depth + 1});
    }
    return {};
}

}  // namespace testsupport
