// Flat face copies lose their link to a solid's faces when the solid is
// destroyed, as long as their list is registered.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "geometry/FaceCopyLinks.h"
#include "geometry/MapObject.h"

namespace {

TEST(FaceCopyLinks, ADestroyedSolidCutsTheLinksOfRegisteredCopiesOnly) {
    auto* first = new MapObject(kPrimitiveCube);
    auto* second = new MapObject(kPrimitiveCube);
    std::vector<Vertex> vertices(16);
    std::unique_ptr<Face[]> copies(new Face[12]);
    int32_t vertexCount = 0, faceCount = 0;
    first->AppendToFlatList(vertices.data(), copies.get(), vertexCount, faceCount);
    second->AppendToFlatList(vertices.data(), copies.get(), vertexCount, faceCount);
    RegisterFaceCopies(copies.get(), 6);
    RegisterFaceCopies(copies.get(), 12);  // the same list again: its count grows

    delete first;
    for (int32_t f = 0; f < 6; ++f) EXPECT_EQ(copies[f].sourceFace, nullptr) << f;
    for (int32_t f = 6; f < 12; ++f) EXPECT_EQ(copies[f].sourceFace, &second->faces[f - 6]) << f;

    UnregisterFaceCopies(copies.get());
    const Face* kept = copies[6].sourceFace;
    delete second;
    EXPECT_EQ(copies[6].sourceFace, kept) << "an unregistered list is not looked at";
}

}  // namespace
