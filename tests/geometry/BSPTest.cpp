// The BSP tree builder: tree shape for cubes and flat runs, faces left out,
// the leaves' splitter lists and the splitter stack.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BSPCheck.h"
#include "TestSupport.h"
#include "geometry/BSP.h"
#include "geometry/MapObject.h"
#include "geometry/ViewAxes.h"

namespace {

// An object list that is exactly the objects added, in the order added, and
// the tree built from it.
class BSPBuild : public ::testing::Test {
protected:
    ~BSPBuild() override { DeleteBSPTree(tree); }

    MapObject* Add(int32_t type, float dx = 0, float dy = 0, float dz = 0) {
        owned.push_back(std::make_unique<MapObject>(type));
        MapObject* object = owned.back().get();
        object->Move(dx, dy, dz);
        if (owned.size() > 1) owned[owned.size() - 2]->next = object;
        else objects = object;
        return object;
    }

    void Build() {
        DeleteBSPTree(tree);
        tree = BuildBSPTree(objects);
    }

    // Node navigation: kBSPNone stands for an absent child or leaf.
    BSPNode Node(BSPIndex node) const { return tree->Node(node); }
    const BSPLeaf* LeafOf(BSPIndex leaf) const { return leaf == kBSPNone ? nullptr : &tree->Leaf(leaf); }

    std::vector<std::unique_ptr<MapObject>> owned;
    MapObject* objects = nullptr;
    BSPTree* tree = nullptr;
};

struct EntryCheck {
    const Face* face;
    int32_t side;
};

void ExpectEntries(const BSPTree& tree, BSPIndex leafIndex, const std::vector<EntryCheck>& expected) {
    ASSERT_NE(leafIndex, kBSPNone);
    const BSPLeaf& leaf = tree.Leaf(leafIndex);
    const std::vector<BSPEntry> entries = tree.LeafEntries(leaf);
    ASSERT_EQ(entries.size(), expected.size());
    EXPECT_EQ(leaf.entryCount, static_cast<int32_t>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(entries[i].face, expected[i].face) << i;
        EXPECT_EQ(entries[i].side, expected[i].side) << i;
    }
}

TEST_F(BSPBuild, OneCubeIsAChainOfBackChildren) {
    MapObject* cube = Add(kPrimitiveCube);
    Build();
    ASSERT_NE(tree, nullptr);

    BSPIndex node = kBSPRoot;
    BSPIndex chain[6] = {};
    for (int j = 0; j < 6; ++j) {
        ASSERT_NE(node, kBSPNone) << j;
        chain[j] = node;
        EXPECT_EQ(tree->Splitter(node), &cube->faces[j]) << j;
        EXPECT_EQ(tree->SplitterObject(node), cube);
        EXPECT_EQ(Node(node).front, kBSPNone) << j;
        ASSERT_NE(LeafOf(Node(node).frontLeaf), nullptr) << j;
        EXPECT_EQ(LeafOf(Node(node).frontLeaf)->kind, kBSPFrontLeaf);
        EXPECT_EQ(Node(node).backLeaf == kBSPNone, j < 5) << j;
        node = Node(node).back;
    }
    EXPECT_EQ(node, kBSPNone);
    EXPECT_EQ(LeafOf(Node(chain[5]).backLeaf)->kind, kBSPBackLeaf);

    const BSPStatistics statistics = MeasureBSPTree(tree);
    EXPECT_EQ(statistics.nodes, 6);
    EXPECT_EQ(statistics.leaves, 7);
    EXPECT_EQ(statistics.depth, 6);
    EXPECT_EQ(tree->LeafCount(), 7u);

    const Face* f = cube->faces;
    // The back leaf lists every splitter on its back side.
    ExpectEntries(*tree, Node(chain[5]).backLeaf,
                  {{&f[0], 0}, {&f[1], 0}, {&f[2], 0}, {&f[3], 0}, {&f[4], 0}, {&f[5], 0}});
    ExpectEntries(*tree, Node(chain[5]).frontLeaf,
                  {{&f[0], 0}, {&f[1], 0}, {&f[2], 0}, {&f[3], 0}, {&f[4], 0}, {&f[5], 1}});
    // Going back up, each Pop takes the entry the deeper node left on top, so
    // the node's own back entry stays below its front entry.
    ExpectEntries(*tree, Node(chain[4]).frontLeaf,
                  {{&f[0], 0}, {&f[1], 0}, {&f[2], 0}, {&f[3], 0}, {&f[4], 0}, {&f[4], 1}});
    ExpectEntries(*tree, Node(chain[0]).frontLeaf,
                  {{&f[0], 0}, {&f[1], 0}, {&f[2], 0}, {&f[3], 0}, {&f[4], 0}, {&f[0], 1}});

    // The leaf list runs newest first: the root's front leaf was made last.
    ASSERT_GT(tree->LeafCount(), 0u);
    EXPECT_EQ(&tree->ListedLeaf(0), LeafOf(Node(chain[0]).frontLeaf));
    EXPECT_EQ(&tree->ListedLeaf(tree->LeafCount() - 1), LeafOf(Node(chain[5]).backLeaf));
}

TEST_F(BSPBuild, StraightRunIsOneNodeWithTwoLeaves) {
    MapObject* run = Add(kPrimitiveStraightRun);
    Build();
    ASSERT_NE(tree, nullptr);
    const BSPNode root = Node(kBSPRoot);
    EXPECT_EQ(tree->Splitter(kBSPRoot), &run->faces[0]);
    EXPECT_EQ(root.front, kBSPNone);
    EXPECT_EQ(root.back, kBSPNone);
    ExpectEntries(*tree, root.backLeaf, {{&run->faces[0], 0}});
    ExpectEntries(*tree, root.frontLeaf, {{&run->faces[0], 1}});
    const BSPStatistics statistics = MeasureBSPTree(tree);
    EXPECT_EQ(statistics.nodes, 1);
    EXPECT_EQ(statistics.leaves, 2);
    EXPECT_EQ(statistics.depth, 1);
}

TEST_F(BSPBuild, CoplanarFacesOfASecondCubeAreLeftOut) {
    MapObject* first = Add(kPrimitiveCube);
    MapObject* second = Add(kPrimitiveCube, 256, 0, 0);
    Build();

    // The second cube's top, bottom and y faces lie in planes of the first
    // cube; its two x faces open a front branch at the first cube's +x face.
    BSPIndex lastOfFirst = kBSPRoot;
    for (int j = 0; j < 5; ++j) lastOfFirst = Node(lastOfFirst).back;
    ASSERT_EQ(tree->Splitter(lastOfFirst), &first->faces[5]);
    const BSPIndex branch = Node(lastOfFirst).front;
    ASSERT_NE(branch, kBSPNone);
    EXPECT_EQ(tree->Splitter(branch), &second->faces[4]);
    ASSERT_NE(Node(branch).back, kBSPNone);
    EXPECT_EQ(tree->Splitter(Node(branch).back), &second->faces[5]);
    EXPECT_EQ(tree->SplitterObject(Node(branch).back), second);

    const BSPStatistics statistics = MeasureBSPTree(tree);
    EXPECT_EQ(statistics.nodes, 8);
    EXPECT_EQ(statistics.leaves, 9);
}

TEST_F(BSPBuild, ObjectInsideAnEarlierCubeIsLeftOut) {
    Add(kPrimitiveCube);
    MapObject* inner = Add(kPrimitiveCube);
    inner->ScaleInView(ViewKind::ThreeD, 0.25f);
    Build();
    const BSPStatistics statistics = MeasureBSPTree(tree);
    EXPECT_EQ(statistics.nodes, 6);
    EXPECT_EQ(statistics.leaves, 7);
}

TEST_F(BSPBuild, StraddlingFaceGoesDownBothSides) {
    MapObject* cube = Add(kPrimitiveCube);
    MapObject* run = Add(kPrimitiveStraightRun);
    // Stand the run up in the plane x = 0, (x, y, z) -> (z, y, -x), and lift
    // it so that it crosses the cube's top plane z = 64.
    run->Orient(1, 0, 0, 1, 1, 0);
    run->Move(0, 0, 64);
    Build();

    ASSERT_EQ(tree->Splitter(kBSPRoot), &cube->faces[0]);
    const BSPIndex front = Node(kBSPRoot).front;
    ASSERT_NE(front, kBSPNone);
    EXPECT_EQ(tree->Splitter(front), &run->faces[0]);
    EXPECT_EQ(tree->SplitterObject(front), run);
    // Behind the top face the run goes down the cube's chain and, not being
    // the splitter's object, is left out at its end.
    const BSPStatistics statistics = MeasureBSPTree(tree);
    EXPECT_EQ(statistics.nodes, 7);
    EXPECT_EQ(statistics.leaves, 8);
}

TEST_F(BSPBuild, EmptyMapGivesAnEmptyRoot) {
    Build();
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->Splitter(kBSPRoot), nullptr);
    const BSPStatistics statistics = MeasureBSPTree(tree);
    EXPECT_EQ(statistics.nodes, 1);
    EXPECT_EQ(statistics.leaves, 2);
}

TEST_F(BSPBuild, CubesAlongADiagonalChainThroughFrontChildren) {
    // Each cube lies wholly in front of the previous cube's top face.
    const int count = 300;
    for (int i = 0; i < count; ++i) Add(kPrimitiveCube, 200.0f * i, 200.0f * i, 200.0f * i);
    Build();
    const BSPStatistics statistics = MeasureBSPTree(tree);
    EXPECT_EQ(statistics.nodes, 6 * count);
    EXPECT_EQ(statistics.leaves, 6 * count + 1);
    EXPECT_EQ(statistics.depth, count + 5);
}

// A prism with many sides: every face lies behind every earlier face, so the
// faces form one chain of back children as long as the face count.
MapObject* MakePrism(int sides, float radius, float halfHeight) {
    auto* prism = new MapObject;
    prism->vertexCount = 2 * sides;
    prism->vertices = new Vertex[2 * sides];
    for (int k = 0; k < sides; ++k) {
        const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(sides);
        const float x = radius * std::cos(angle), y = radius * std::sin(angle);
        prism->vertices[k] = {x, y, halfHeight, 0};
        prism->vertices[sides + k] = {x, y, -halfHeight, 0};
    }
    prism->faceCount = sides + 2;
    prism->faces = new Face[sides + 2];
    auto setFace = [&](Face& face, std::vector<int32_t> corners) {
        face.vertexCount = static_cast<int32_t>(corners.size());
        face.indices = new int32_t[corners.size()];
        face.texCoords = new float[2 * corners.size()];
        for (size_t i = 0; i < corners.size(); ++i) face.indices[i] = corners[i];
        face.vertices = prism->vertices;
    };
    std::vector<int32_t> top, bottom;
    for (int k = sides - 1; k >= 0; --k) top.push_back(k);  // clockwise from above
    for (int k = 0; k < sides; ++k) bottom.push_back(sides + k);
    setFace(prism->faces[0], top);
    setFace(prism->faces[1], bottom);
    for (int k = 0; k < sides; ++k) {
        const int n = (k + 1) % sides;
        setFace(prism->faces[2 + k], {k, n, sides + n, sides + k});
    }
    prism->Update();
    return prism;
}

TEST_F(BSPBuild, ManySidedPrismIsOneLongBackChain) {
    const int sides = 1000;
    owned.emplace_back(MakePrism(sides, 4096.0f, 64.0f));
    objects = owned.back().get();
    ASSERT_NEAR(objects->faces[2].normal.x, 1.0f, 1e-3);

    Build();
    const BSPStatistics statistics = MeasureBSPTree(tree);
    EXPECT_EQ(statistics.nodes, sides + 2);
    EXPECT_EQ(statistics.leaves, sides + 3);
    EXPECT_EQ(statistics.depth, sides + 2);
    BSPIndex last = kBSPRoot;
    while (Node(last).back != kBSPNone) last = Node(last).back;
    EXPECT_EQ(tree->Splitter(last), &objects->faces[sides + 1]);
    EXPECT_EQ(LeafOf(Node(last).backLeaf)->entryCount, sides + 2);
}

// Cubes turned and scaled in a cluster, so that many faces span other
// faces' planes and go down both sides: every face still lies on the side
// of each ancestor's plane it was sent down. A tree with one node's
// children swapped breaks exactly that.
TEST_F(BSPBuild, EveryFaceLiesOnTheSideOfEachAncestorItWasSentDown) {
    for (int i = 0; i < 60; ++i) {
        MapObject* cube = Add(kPrimitiveCube, 37.0f * static_cast<float>(i % 5), 53.0f * static_cast<float>(i % 7),
                              29.0f * static_cast<float>(i % 3));
        cube->RotateInView(static_cast<ViewKind>(i % 3), 7.0f * static_cast<float>(i));
        cube->ScaleInView(static_cast<ViewKind>((i + 1) % 3), 0.5f + 0.05f * static_cast<float>(i % 9));
    }
    Build();
    const BSPStatistics statistics = MeasureBSPTree(tree);
    ASSERT_GT(statistics.nodes, 60 * 6);  // spanning faces are inserted more than once
    EXPECT_EQ(testsupport::CheckBSPTree(*tree), "");

    // The first node with both children, its sides swapped.
    BSPIndex both = kBSPNone;
    for (BSPIndex node = 0; node < tree->NodeCount() && both == kBSPNone; ++node)
        if (Node(node).front != kBSPNone && Node(node).back != kBSPNone) both = node;
    ASSERT_NE(both, kBSPNone);
    BSPTree::Step& step = tree->StepOf(both);
    std::swap(step.front, step.back);
    EXPECT_NE(testsupport::CheckBSPTree(*tree).find("node " + std::to_string(both)), std::string::npos);
}

TEST(BSPFacelist, PushPopAndEmptyPop) {
    // Two nodes whose splitters are the faces a and b.
    MapObject object(kPrimitiveCube);
    Face& a = object.faces[0];
    Face& b = object.faces[1];
    BSPTree tree;
    const BSPIndex second = tree.AddNode();
    tree.SetSplitter(kBSPRoot, tree.AddSplitter(&a, &object));
    tree.SetSplitter(second, tree.AddSplitter(&b, &object));
    BSPFacelist stack(tree);
    stack.Push(kBSPRoot, kBSPBack);
    stack.Push(second, kBSPFront);
    ASSERT_EQ(stack.count, 2);
    EXPECT_EQ(tree.Entry(stack.top).face, &b);
    EXPECT_EQ(tree.Entry(stack.top).side, kBSPFront);
    EXPECT_EQ(tree.Entry(tree.Below(stack.top)).face, &a);
    EXPECT_TRUE(stack.Pop());
    EXPECT_TRUE(stack.Pop());
    EXPECT_EQ(stack.top, kBSPNone);
    EXPECT_EQ(stack.count, 0);

    EXPECT_FALSE(stack.Pop());  // empty: refused, nothing changes
    EXPECT_EQ(stack.top, kBSPNone);
    EXPECT_EQ(stack.count, 0);

    // Pushing after an empty Pop works as before.
    stack.Push(kBSPRoot, kBSPFront);
    EXPECT_EQ(stack.count, 1);
    EXPECT_EQ(tree.Below(stack.top), kBSPNone);
}

}  // namespace
