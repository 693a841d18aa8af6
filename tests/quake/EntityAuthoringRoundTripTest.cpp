// Entities made in the editor go out and come back as any imported ones: a
// placed light and a door tied from world solids, with their keys and the
// world's, through the .MAP export and import and through a .vsp save and
// load.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "AuthoringDefinitions.h"
#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/EntityEdits.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

class EntityAuthoringRoundTrip : public ::testing::Test {
protected:
    void SetUp() override {
        map = std::make_unique<Map>(folder.File("made.vsp").c_str());
        for (float x : {0.0f, 256.0f, 512.0f}) {
            auto* cube = new MapObject(kPrimitiveCube);
            cube->Move(x, 0, 0);
            map->AddObject(cube);
        }
        std::string error;
        ASSERT_NE(PlacePointEntity(*map, "light", {64, 64, 96}, error), nullptr) << error;
        ASSERT_EQ(SetKeyOnSelectedEntities(*map, "light", "250"), "");
        // The two cubes nearest the origin become a door with a spawnflag.
        map->ClearEntitySelection();
        map->SelectObject(map->objects->next);
        map->SelectObject(map->objects->next->next);
        Entity* door = TieSelectionToEntity(*map, "func_door", error);
        ASSERT_NE(door, nullptr) << error;
        ASSERT_EQ(SetSpawnflag(*map, *door, 32, true), "");
        ASSERT_EQ(SetKeyValue(*map, nullptr, "message", "Made here"), "");
    }

    // The entities as (classname, brush count, pairs), by class (the readers
    // list them in an order of their own).
    struct Seen {
        std::string classname;
        int32_t brushes;
        std::vector<KeyValue> pairs;
        bool operator==(const Seen& other) const {
            return classname == other.classname && brushes == other.brushes && pairs == other.pairs;
        }
    };
    static std::vector<Seen> Entities(const Map& map) {
        std::vector<Seen> seen;
        for (const Entity* entity = map.entities; entity; entity = entity->next)
            seen.push_back({entity->classname, entity->brushCount, ListPairs(map, entity)});
        std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.classname < b.classname; });
        return seen;
    }
    friend void PrintTo(const Seen& seen, std::ostream* out) {
        *out << seen.classname << " with " << seen.brushes << " brushes:";
        for (const KeyValue& pair : seen.pairs) *out << " \"" << pair.key << "\" \"" << pair.value << "\"";
    }
    static int32_t WorldSolids(const Map& map) {
        int32_t count = 0;
        for (const MapObject* object = map.objects; object; object = object->next) count += object->entity ? 0 : 1;
        return count;
    }

    testsupport::TemporaryFolder folder{"authoring"};
    quaketest::StartDirectory start{VASP_ASSET_DIR};
    testsupport::ScopedAuthoringDefinitions definitions;
    std::unique_ptr<Map> map;
};

TEST_F(EntityAuthoringRoundTrip, TheExportWritesThemAndTheImportReadsThemBack) {
    ExportChanges changes;
    const std::string text = ExportMapText(*map, changes);
    const std::string path = folder.File("made.map");
    testsupport::WriteWholeFile(path, text);
    std::unique_ptr<Map> imported(quaketest::Import(path));
    ASSERT_NE(imported, nullptr);

    EXPECT_EQ(WorldSolids(*imported), 1);
    EXPECT_EQ(imported->worldPairs, (std::vector<std::pair<std::string, std::string>>{{"message", "Made here"}}));
    const std::vector<Seen> expected = {
        {"func_door", 2, {{"classname", "func_door"}, {"spawnflags", "32"}}},
        {"light", 0, {{"classname", "light"}, {"origin", "64 64 96"}, {"light", "250"}, {"style", "0"}}},
    };
    EXPECT_EQ(Entities(*imported), expected);
    for (const Entity* entity = imported->entities; entity; entity = entity->next)
        EXPECT_EQ(entity->brushEntity, entity->brushCount > 0 ? 1 : 0) << entity->classname;
}

TEST_F(EntityAuthoringRoundTrip, AVspSaveKeepsTheDoorsBrushesAndTheKeys) {
    ASSERT_TRUE(SaveMap(map.get(), map->name).ok());
    auto loaded = std::make_unique<Map>(map->name);
    ASSERT_TRUE(LoadMap(loaded.get()).ok());
    EXPECT_EQ(WorldSolids(*loaded), 1);
    EXPECT_EQ(Entities(*loaded), Entities(*map));
    EXPECT_EQ(loaded->worldPairs, map->worldPairs);
}

}  // namespace
