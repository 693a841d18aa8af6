// Registered references to faces are cleared when the faces are destroyed,
// with their solid or one by one; unregistered ones are not looked at.
#include <gtest/gtest.h>

#include <vector>

#include "geometry/FaceReferences.h"
#include "geometry/MapObject.h"

namespace {

TEST(FaceReferences, ADestroyedSolidClearsTheRegisteredReferencesToItsFacesOnly) {
    auto* first = new MapObject(kPrimitiveCube);
    auto* second = new MapObject(kPrimitiveCube);
    std::vector<Face*> references;
    for (MapObject* object : {first, second})
        for (int32_t f = 0; f < object->faceCount; ++f) references.push_back(&object->faces[f]);
    RegisterFaceReferences(references.data(), 6);
    RegisterFaceReferences(references.data(), 12);  // the same array again: its count grows

    delete first;
    for (int32_t f = 0; f < 6; ++f) EXPECT_EQ(references[f], nullptr) << f;
    for (int32_t f = 6; f < 12; ++f) EXPECT_EQ(references[f], &second->faces[f - 6]) << f;

    UnregisterFaceReferences(references.data());
    const Face* kept = references[6];
    delete second;
    EXPECT_EQ(references[6], kept) << "an unregistered array is not looked at";
}

TEST(FaceReferences, AFaceReplacedWithinItsSolidClearsItsReference) {
    MapObject cube(kPrimitiveCube);
    Face* faces = new Face[2];
    Face* references[3] = {&faces[0], &faces[1], &cube.faces[0]};
    RegisterFaceReferences(references, 3);
    delete[] faces;
    EXPECT_EQ(references[0], nullptr);
    EXPECT_EQ(references[1], nullptr);
    EXPECT_EQ(references[2], &cube.faces[0]);
    UnregisterFaceReferences(references);
}

}  // namespace
