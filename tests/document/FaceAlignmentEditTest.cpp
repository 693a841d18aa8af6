// Setting a face's alignment as an edit of the map: the face and its texture
// coordinates change, the change is one undo step (or part of an open
// gesture's), and a face that is none of the map's is refused untouched.
#include <gtest/gtest.h>

#include <memory>

#include "document/FaceAlignmentEdit.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "texture/TextureLibrary.h"

namespace {

class FaceAlignmentTest : public ::testing::Test {
protected:
    FaceAlignmentTest() : map("align.vsp") {
        texture.width = texture.height = texture.sourceWidth = texture.sourceHeight = 64;
        cube = new MapObject(kPrimitiveCube);
        for (int32_t f = 0; f < cube->faceCount; ++f) cube->faces[f].texture = &texture;
        cube->Update();
        map.AddObject(cube);
    }

    Texture texture;
    Map map;
    MapObject* cube = nullptr;
};

const TextureAlignment kShifted{8.0f, -4.0f, 0.5f, 2.0f, 90.0f};

TEST_F(FaceAlignmentTest, TheFaceTakesTheAlignmentWithItsCoordinatesAsOneUndoStep) {
    Face& top = cube->faces[0];
    const float s1 = top.texCoords[2];
    ASSERT_TRUE(SetFaceAlignment(map, top, kShifted));
    EXPECT_TRUE(SameAlignmentBits(top.alignment, kShifted));
    EXPECT_NE(top.texCoords[2], s1);
    // The coordinates are those an update of the solid gives.
    float computed[8];
    for (int k = 0; k < 8; ++k) computed[k] = top.texCoords[k];
    cube->Update();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(top.texCoords[k], computed[k]) << k;

    EXPECT_EQ(GetHistoryStatistics(map).undoSteps, 1);
    ASSERT_TRUE(Undo(map));
    EXPECT_TRUE(SameAlignmentBits(top.alignment, kIdentityAlignment));
    EXPECT_EQ(top.texCoords[2], s1);
    ASSERT_TRUE(Redo(map));
    EXPECT_TRUE(SameAlignmentBits(top.alignment, kShifted));
}

TEST_F(FaceAlignmentTest, ChangesWithinAGestureAreItsOneStep) {
    BeginGesture(map);
    for (int32_t f = 0; f < cube->faceCount; ++f) ASSERT_TRUE(SetFaceAlignment(map, cube->faces[f], kShifted));
    EXPECT_EQ(GetHistoryStatistics(map).undoSteps, 0);
    EndGesture(map);
    EXPECT_EQ(GetHistoryStatistics(map).undoSteps, 1);
    ASSERT_TRUE(Undo(map));
    for (int32_t f = 0; f < cube->faceCount; ++f)
        EXPECT_TRUE(SameAlignmentBits(cube->faces[f].alignment, kIdentityAlignment)) << f;
}

TEST_F(FaceAlignmentTest, AFaceThatIsNoneOfTheMapsIsRefusedUntouched) {
    MapObject outside(kPrimitiveCube);  // a solid of no map
    Face loose;                         // a face of no solid
    for (Face* face : {&outside.faces[3], &loose}) {
        const TextureAlignment before = face->alignment;
        EXPECT_FALSE(SetFaceAlignment(map, *face, kShifted));
        EXPECT_TRUE(SameAlignmentBits(face->alignment, before));
    }
    EXPECT_EQ(GetHistoryStatistics(map).undoSteps, 0);
    EXPECT_FALSE(CanUndo(map));
}

}  // namespace
