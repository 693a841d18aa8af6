// Every real map of the shared data imports with its WAD textures, exports,
// and imports again to the same solids. Rounding the first three corners of a
// face to whole units may tilt a non-axial plane; such objects are counted
// and allowed, any other difference is a failure.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/headless/Headless.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

std::vector<std::string> MapFiles(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(folder.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".map") names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// True when some non-axial face has a first three corners off whole units,
// so that the exported plane through the rounded corners may tilt.
bool RoundingMovesAPlane(const MapObject& object) {
    for (int32_t f = 0; f < object.faceCount; ++f) {
        const Face& face = object.faces[f];
        const int zeros = (face.normal.x == 0.0f) + (face.normal.y == 0.0f) + (face.normal.z == 0.0f);
        if (zeros == 2) continue;
        for (int k = 0; k < 3 && k < face.vertexCount; ++k) {
            const Vertex& v = object.vertices[face.indices[k]];
            if (v.x != std::nearbyint(v.x) || v.y != std::nearbyint(v.y) || v.z != std::nearbyint(v.z)) return true;
        }
    }
    return false;
}

using RealMaps = testsupport::HeadlessTest;

}  // namespace

TEST_F(RealMaps, ImportExportImport) {
    const std::string data = VASP_SHARED_DATA_DIR;
    const auto names = MapFiles(data + "/maps");
    if (names.empty()) GTEST_SKIP() << "no maps in " << data;
    // The maps name their WADs relative to the data folder.
    testsupport::WorkingDirectory inData(data);
    testsupport::TemporaryFolder folder("realmaps");
    const std::string exported = folder.File("again.map");

    int tilted = 0;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        std::vector<std::string> diagnostics;
        Map* first = ImportQuakeMap(("maps/" + name).c_str(), &diagnostics);
        ASSERT_NE(first, nullptr);
        EXPECT_GT(first->objectCount, 100);
        EXPECT_NE(first->wadName[0], '\0');
        int wadTextures = 0;
        for (MapObject* o = first->objects; o; o = o->next)
            for (int32_t f = 0; f < o->faceCount; ++f)
                wadTextures += o->faces[f].texture && o->faces[f].texture->fromWad;
        EXPECT_GT(wadTextures, first->CountFaces() / 2);

        ASSERT_EQ(ExportMap(first, exported.c_str()), 1);
        std::vector<std::string> again;
        Map* second = ImportQuakeMap(exported.c_str(), &again);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->objectCount, first->objectCount);
        EXPECT_EQ(second->entityCount, first->entityCount);
        EXPECT_STREQ(second->wadName, first->wadName);
        int mapTilted = 0;
        MapObject* b = second->objects;
        for (MapObject* a = first->objects; a; a = a->next, b = b->next) {
            if (a->faceCount == b->faceCount && a->vertexCount == b->vertexCount) continue;
            EXPECT_TRUE(RoundingMovesAPlane(*a)) << "object with whole corners changed: " << a->faceCount << "/"
                                                 << a->vertexCount << " -> " << b->faceCount << "/" << b->vertexCount;
            ++mapTilted;
        }
        tilted += mapTilted;
        std::printf("%-10s objects %5d entities %4d diagnostics %d/%zu tilted %d\n", name.c_str(),
                    first->objectCount, first->entityCount, static_cast<int>(diagnostics.size()), again.size(),
                    mapTilted);
        delete first;
        delete second;
    }
    std::printf("objects whose face or vertex count changed through rounding: %d\n", tilted);
}
