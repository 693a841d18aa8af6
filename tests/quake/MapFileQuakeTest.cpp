// A real Quake map imported, saved as a .vsp, loaded and saved again: every
// solid, face and texture name, every entity and every brush owner survive.
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "QuakeTestSupport.h"
#include "SharedData.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

// Entity classnames with the number of solids each owns, in list order.
std::vector<std::pair<std::string, int32_t>> Owners(const Map& map) {
    std::vector<std::pair<std::string, int32_t>> owners;
    for (const Entity* entity = map.entities; entity; entity = entity->next) {
        // Counts only the brushes whose object points back to this entity. A node in the list
        // whose solid names another owner, or none, adds 0, so a link broken on either side
        // changes the count.
        int32_t owned = 0;
        for (const BrushNode* node = entity->brushes; node; node = node->next) owned += node->object->entity == entity;
        owners.emplace_back(entity->classname, owned);
    }
    return owners;
}

// Keeps the order of the solids and their faces, so a comparison also notices names that moved to
// another face. Each face must have a texture, as the pointer is used without a check.
std::vector<std::string> TextureNames(const Map& map) {
    std::vector<std::string> names;
    for (const MapObject* object = map.objects; object; object = object->next) {
        for (int32_t i = 0; i < object->faceCount; ++i) names.push_back(object->faces[i].texture->name);
    }
    return names;
}

class MapFileQuakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        VASP_SKIP_WITHOUT_SHARED_DATA("maps/e1m1.map");
        // The maps name their WADs relative to the data folder.
        inData = std::make_unique<testsupport::WorkingDirectory>(testsupport::SharedDataFolder());
    }
    void TearDown() override { inData.reset(); }
    std::unique_ptr<testsupport::WorkingDirectory> inData;
    testsupport::TemporaryFolder folder{"quake-vsp"};
};

}  // namespace

TEST_F(MapFileQuakeTest, ImportedMapSurvivesSaveAndLoad) {
    std::vector<std::string> diagnostics;
    Map* imported = quaketest::Import("maps/e1m1.map", &diagnostics);
    ASSERT_NE(imported, nullptr);
    ASSERT_GT(imported->objectCount, 100);
    int32_t ownedSolids = 0;
    for (const MapObject* object = imported->objects; object; object = object->next)
        ownedSolids += object->entity != nullptr;
    ASSERT_GT(ownedSolids, 0);

    const std::string first = folder.File("first.vsp");
    ASSERT_TRUE(testsupport::Quiet(SaveMap(imported, first.c_str())));
    Map loaded(first.c_str());
    ASSERT_TRUE(testsupport::Quiet(LoadMap(&loaded)));
    EXPECT_EQ(loaded.objectCount, imported->objectCount);
    EXPECT_EQ(loaded.entityCount, imported->entityCount);
    EXPECT_EQ(loaded.CountVertices(), imported->CountVertices());
    EXPECT_EQ(loaded.CountFaces(), imported->CountFaces());
    EXPECT_STREQ(loaded.wadName, imported->wadName);

    // Both lists come back reversed; the owners and texture names with them.
    auto owners = Owners(*imported);
    auto loadedOwners = Owners(loaded);
    std::reverse(loadedOwners.begin(), loadedOwners.end());
    EXPECT_EQ(loadedOwners, owners);
    std::vector<std::string> names = TextureNames(*imported);
    std::vector<std::string> loadedNames;
    for (const MapObject* object = loaded.objects; object; object = object->next) {
        std::vector<std::string> faces;
        for (int32_t i = 0; i < object->faceCount; ++i) faces.push_back(object->faces[i].texture->name);
        loadedNames.insert(loadedNames.begin(), faces.begin(), faces.end());
    }
    EXPECT_EQ(loadedNames, names);

    // Saving the loaded map and loading that again gives the first file back.
    const std::string second = folder.File("second.vsp");
    ASSERT_TRUE(testsupport::Quiet(SaveMap(&loaded, second.c_str())));
    Map again(second.c_str());
    ASSERT_TRUE(testsupport::Quiet(LoadMap(&again)));
    const std::string third = folder.File("third.vsp");
    ASSERT_TRUE(testsupport::Quiet(SaveMap(&again, third.c_str())));
    EXPECT_TRUE(testsupport::ReadWholeFile(third) == testsupport::ReadWholeFile(first));
    delete imported;
}
