// The texture lock on the edits: every command that moves, turns, scales or
// reshapes solids, on every face of a box, keeps each corner's texel; with
// the lock off they change no alignment; the brush tools that move no face
// keep alignments as they are; and the lock's changes are part of the undo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/BrushCommands.h"
#include "document/Clipboard.h"
#include "document/EditCommands.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "document/SelectionTransforms.h"
#include "document/TextureLock.h"
#include "geometry/FaceTextureAxes.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace {

constexpr float kTexture = 64.0f;

float OffPeriod(float x) {
    const float r = std::fmod(std::fabs(x), kTexture);
    return std::fmin(r, kTexture - r);
}

// Every corner's texture coordinates, face by face.
std::vector<std::vector<float>> TexCoords(const MapObject& solid) {
    std::vector<std::vector<float>> all;
    for (int32_t j = 0; j < solid.faceCount; ++j)
        all.emplace_back(solid.faces[j].texCoords, solid.faces[j].texCoords + 2 * solid.faces[j].vertexCount);
    return all;
}

// The largest slip of a corner's texel, within one repeat of the texture.
float LargestSlip(const std::vector<std::vector<float>>& before, const MapObject& solid) {
    const auto after = TexCoords(solid);
    float largest = 0.0f;
    for (size_t j = 0; j < before.size() && j < after.size(); ++j)
        for (size_t k = 0; k < before[j].size() && k < after[j].size(); ++k)
            largest = std::fmax(largest, OffPeriod(after[j][k] - before[j][k]));
    return largest;
}

bool SameAlignments(const std::vector<TextureAlignment>& alignments, const MapObject& solid) {
    for (int32_t j = 0; j < solid.faceCount; ++j)
        if (!SameAlignmentBits(alignments[static_cast<size_t>(j)], solid.faces[j].alignment)) return false;
    return true;
}

std::vector<TextureAlignment> Alignments(const MapObject& solid) {
    std::vector<TextureAlignment> all;
    for (int32_t j = 0; j < solid.faceCount; ++j) all.push_back(solid.faces[j].alignment);
    return all;
}

// The box's face facing +z.
Face* TopFace(MapObject* box) {
    for (int32_t j = 0; j < box->faceCount; ++j)
        if (box->faces[j].normal.z > 0.9f) return &box->faces[j];
    return nullptr;
}

class TextureLockTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        std::strcpy(texture.name, "lockme");
        texture.width = texture.sourceWidth = 64;
        texture.height = texture.sourceHeight = 64;
    }

    // A box off the origin, each face (floor, ceiling and four walls) with
    // its own offsets, scales and a rotation by quarter turns, so that a
    // texture turned with the box needs no shear.
    MapObject* AddBox(float rotStep = 90.0f) {
        MapObject* box = MakeBoxBrush({36, -24, -44}, {164, 104, 84}, &texture).release();
        for (int32_t j = 0; j < box->faceCount; ++j) {
            const float n = static_cast<float>(j);
            box->faces[j].alignment = {3 + n, 5 + 2 * n, 0.5f + 0.25f * static_cast<float>(j % 3),
                                       2.0f - 0.5f * static_cast<float>(j % 2), rotStep * static_cast<float>(j % 4)};
        }
        box->Update();
        map.AddObject(box);
        map.SelectObject(box);
        return box;
    }

    Texture texture;
    Map map{"lock.vsp"};
    ScopedTextureLock lock{true};
};

struct Command {
    std::string name;
    // Runs the command on the map; returns the solid to look at afterwards
    // (the box itself, or the copy a paste made of it).
    std::function<MapObject*(Map&, MapObject*)> run;
};

std::vector<Command> Commands() {
    const auto same = [](auto command) {
        return [command](Map& map, MapObject* box) {
            command(map, box);
            return box;
        };
    };
    std::vector<Command> commands = {
        {"move", same([](Map& m, MapObject*) {
             MoveSelection(m, Scope::Brushes, Vec3{10, -6, 3});
         })},
        {"keyboard move in a side view",
         same([](Map& m, MapObject*) { MoveSelection(m, Scope::Brushes, ViewKind::Side, 16, 0, -8); })},
        {"paste relative",
         [](Map& m, MapObject*) {
             Clipboard clipboard;
             CopySelection(m, Scope::Brushes, clipboard);
             PasteRelative(m, Scope::Brushes, clipboard, {-300, 200, 17});
             return m.objectSelection->object;
         }},
        {"resize: top face up", same([](Map& m, MapObject* box) {
             m.SelectFace(TopFace(box));
             EXPECT_TRUE(MoveSelectedFaces(m, {0, 0, 16}));
         })},
        {"top vertices by key", same([](Map& m, MapObject* box) {
             for (int32_t i = 0; i < box->vertexCount; ++i)
                 if (box->vertices[i].z > 0.0f) m.SelectVertex(&box->vertices[i], box);
             MoveSelection(m, Scope::Brushes, Vec3{0, 0, -24});
         })},
        {"scale about a point", same([](Map& m, MapObject*) {
             ScaleSelectionAbout(m, 1.5f, {0, 0, 0});
         })},
        {"resize by the +x and -z sides", same([](Map& m, MapObject*) {
             EXPECT_TRUE(ResizeSelection(m, {36, -24, -60}, {200, 104, 84}));
         })},
    };
    const char* const kViews[] = {"top", "front", "side", "3d"};
    for (const ViewKind kind : {ViewKind::Top, ViewKind::Front, ViewKind::Side, ViewKind::ThreeD}) {
        const std::string view = kViews[static_cast<int>(kind)];
        for (const float degrees : {90.0f, 15.0f, -45.0f})
            commands.push_back(
                {"rotate " + std::to_string(degrees) + " in " + view,
                 same([kind, degrees](Map& m, MapObject*) { RotateSelection(m, Scope::Brushes, kind, degrees); })});
        for (const float factor : {1.25f, 0.8f})
            commands.push_back(
                {"scale " + std::to_string(factor) + " in " + view,
                 same([kind, factor](Map& m, MapObject*) { ScaleSelection(m, Scope::Brushes, kind, factor); })});
    }
    const char* const kAxes[] = {"x", "y", "z"};
    for (const Axis axis : {Axis::X, Axis::Y, Axis::Z})
        for (const float degrees : {90.0f, 30.0f, 180.0f, -15.0f})
            commands.push_back(
                {std::string("turn ") + std::to_string(degrees) + " about " + kAxes[static_cast<int>(axis)],
                 same([axis, degrees](Map& m, MapObject*) {
                     TurnSelection(m, axis, degrees, SelectionBoundsCentre(m));
                 })});
    return commands;
}

}  // namespace

TEST_F(TextureLockTest, EveryCommandKeepsEveryCornersTexel) {
    int index = 0;
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name + " #" + std::to_string(index++));
        MapObject* box = AddBox();
        const auto before = TexCoords(*box);
        MapObject* after = command.run(map, box);
        ASSERT_NE(after, nullptr);
        EXPECT_LT(LargestSlip(before, *after), 2e-3f);
        // Offsets the lock changed stay within one repeat of the texture.
        for (int32_t j = 0; j < after->faceCount; ++j) {
            const TextureAlignment& a = after->faces[j].alignment;
            EXPECT_TRUE(std::isfinite(a.sscale) && std::isfinite(a.tscale) && std::isfinite(a.rot)) << j;
            EXPECT_LT(std::fabs(a.soffs), kTexture + 1) << j;
            EXPECT_LT(std::fabs(a.toffs), kTexture + 1) << j;
        }
        ClearSelection(map);
        map.ClearFaceSelection();
    }
}

// Faces with texture axes of their own, sheared and turned by 15 degrees
// (no projection gives them): every command keeps every corner's texel, and
// every face keeps its own axes.
TEST_F(TextureLockTest, EveryCommandKeepsTheTexelsOfFacesWithTheirOwnAxes) {
    int index = 0;
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name + " #" + std::to_string(index++));
        MapObject* box = AddBox(15.0f);
        for (int32_t j = 0; j < box->faceCount; ++j) {
            TextureAlignment& a = box->faces[j].alignment;
            a = WithOwnAxes(a, box->faces[j].normal);
            // A shear: t leans towards s.
            a.tAxis = {a.tAxis.x + 0.3f * a.sAxis.x, a.tAxis.y + 0.3f * a.sAxis.y, a.tAxis.z + 0.3f * a.sAxis.z};
        }
        box->Update();
        const auto before = TexCoords(*box);
        MapObject* after = command.run(map, box);
        ASSERT_NE(after, nullptr);
        EXPECT_LT(LargestSlip(before, *after), 2e-3f);
        for (int32_t j = 0; j < after->faceCount; ++j) {
            const TextureAlignment& a = after->faces[j].alignment;
            EXPECT_TRUE(a.hasAxes) << j;
            EXPECT_LT(std::fabs(a.soffs), kTexture + 1) << j;
            EXPECT_LT(std::fabs(a.toffs), kTexture + 1) << j;
        }
        ClearSelection(map);
        map.ClearFaceSelection();
    }
}

TEST_F(TextureLockTest, OffEveryCommandLeavesEveryAlignment) {
    SetTextureLock(false);
    for (const Command& command : Commands()) {
        SCOPED_TRACE(command.name);
        MapObject* box = AddBox();
        const auto alignments = Alignments(*box);
        MapObject* after = command.run(map, box);
        EXPECT_TRUE(SameAlignments(alignments, *after));
        ClearSelection(map);
        map.ClearFaceSelection();
    }
}

TEST_F(TextureLockTest, ATurnThatWouldShearIsFittedNearerThanLeftAlone) {
    // Walls whose textures are turned by 30 degrees, the box turned by 30
    // degrees about z: the walls' projection would need a shear.
    MapObject* box = AddBox(30.0f);
    const auto before = TexCoords(*box);
    const auto alignments = Alignments(*box);
    TurnSelection(map, Axis::Z, 30.0f, SelectionBoundsCentre(map));
    const float locked = LargestSlip(before, *box);
    Undo(map);
    SetTextureLock(false);
    TurnSelection(map, Axis::Z, 30.0f, SelectionBoundsCentre(map));
    const float unlocked = LargestSlip(before, *box);
    EXPECT_LT(locked, unlocked / 2.0f);
    EXPECT_TRUE(SameAlignments(alignments, *box));
}

TEST_F(TextureLockTest, UndoPutsTheAlignmentsBack) {
    MapObject* box = AddBox();
    const auto alignments = Alignments(*box);
    MoveSelection(map, Scope::Brushes, Vec3{10, 0, 0});
    EXPECT_FALSE(SameAlignments(alignments, *box));
    ASSERT_TRUE(Undo(map));
    EXPECT_TRUE(SameAlignments(alignments, *box));
    ASSERT_TRUE(Redo(map));
    EXPECT_FALSE(SameAlignments(alignments, *box));
}

TEST_F(TextureLockTest, AVertexMoveThatSplitsFacesFitsOnlyTheFacesItTouches) {
    MapObject* box = AddBox();
    Face* bottom = nullptr;
    for (int32_t j = 0; j < box->faceCount; ++j)
        if (box->faces[j].normal.z < -0.9f) bottom = &box->faces[j];
    ASSERT_NE(bottom, nullptr);
    const TextureAlignment bottomAlignment = bottom->alignment;
    // One top corner pulled out along x: the +x wall bends and is split.
    ASSERT_TRUE(MoveVerticesAt(map, {{164, 104, 84}}, {16, 0, 0}));
    ASSERT_GT(box->faceCount, 6);
    bool found = false;
    for (int32_t j = 0; j < box->faceCount; ++j) {
        const Face& face = box->faces[j];
        for (int k = 0; k < 2 * face.vertexCount; ++k) EXPECT_TRUE(std::isfinite(face.texCoords[k]));
        if (face.normal.z < -0.9f) {
            EXPECT_TRUE(SameAlignmentBits(face.alignment, bottomAlignment));
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

TEST_F(TextureLockTest, ToolsThatMoveNoFaceKeepAlignments) {
    // Clip, hollow and merge leave every face that survives on its plane,
    // where the projected texture already stays put: their alignment is
    // kept as it was, lock or not.
    struct Tool {
        const char* name;
        std::function<bool(Map&)> run;
    };
    const Tool tools[] = {
        {"clip",
         [](Map& m) {
             return static_cast<bool>(ClipSelection(m, {{1, 0, 0}, 100}, ClipSide::Both, nullptr));
         }},
        {"hollow", [](Map& m) { return static_cast<bool>(HollowSelection(m, 8)); }},
        {"merge",
         [](Map& m) {
             MapObject* other = MakeBoxBrush({164, -24, -44}, {200, 104, 84}, m.objects->faces[0].texture).release();
             m.AddObject(other);
             m.SelectObject(other);
             return static_cast<bool>(MergeSelection(m));
         }},
    };
    for (const Tool& tool : tools) {
        SCOPED_TRACE(tool.name);
        MapObject* box = AddBox();
        struct Plane {
            Vec3 normal;
            float dist;
            TextureAlignment alignment;
        };
        std::vector<Plane> planes;
        for (int32_t j = 0; j < box->faceCount; ++j)
            planes.push_back({box->faces[j].normal, box->faces[j].dist, box->faces[j].alignment});
        ASSERT_TRUE(tool.run(map));
        int kept = 0;
        for (MapObject* solid = map.objects; solid; solid = solid->next) {
            for (int32_t j = 0; j < solid->faceCount; ++j) {
                const Face& face = solid->faces[j];
                for (const Plane& plane : planes) {
                    if (Dot(plane.normal, face.normal) < 0.9999f || std::fabs(plane.dist - face.dist) > 0.01f) continue;
                    EXPECT_TRUE(SameAlignmentBits(plane.alignment, face.alignment));
                    ++kept;
                }
            }
        }
        EXPECT_GT(kept, 0);
        ClearSelection(map);
        while (map.objects) map.DeleteObject(map.objects);
    }
}
