// .MAP text on the system clipboard: the selection written as the export
// writes it, text that other editors put there pasted into the map (bare
// brushes, entities without a world, Valve 220 lines, CR LF), the import's
// messages for text that is not a map, and a paste as one undo step.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../texture/TextureFixtures.h"
#include "BrushEntity.h"
#include "MapFingerprint.h"
#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapHistory.h"
#include "document/Selection.h"
#include "geometry/BrushTools.h"
#include "geometry/MapObject.h"
#include "quake/MapTextClipboard.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

using namespace texture_fixtures;

std::string Fixture(const std::string& name) {
    return testsupport::ReadWholeFile(std::string(VASP_TEST_DIR) + "/quake/fixtures/clipboard/" + name);
}

std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// One box of the plane lines the fixtures use, from (x, 0, 0) to (x + 64, 64, 64).
std::string BoxBrush(int x, const char* texture) {
    const std::string a = std::to_string(x), b = std::to_string(x + 64), c = std::to_string(x + 1);
    const std::string t = std::string(" ") + texture + " 0 0 0 1 1\n";
    return "{\n( " + a + " 0 0 ) ( " + a + " 1 0 ) ( " + a + " 0 1 )" + t + "( " + b + " 0 0 ) ( " + b + " 0 1 ) ( " +
           b + " 1 0 )" + t + "( " + a + " 0 0 ) ( " + a + " 0 1 ) ( " + c + " 0 0 )" + t + "( " + a + " 64 0 ) ( " +
           c + " 64 0 ) ( " + a + " 64 1 )" + t + "( " + a + " 0 0 ) ( " + c + " 0 0 ) ( " + a + " 1 0 )" + t + "( " +
           a + " 0 64 ) ( " + a + " 1 64 ) ( " + c + " 0 64 )" + t + "}\n";
}

class MapTextClipboardTest : public testsupport::HeadlessTest {
protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        ::mkdir(folder.File("gfx").c_str(), 0755);
        ::mkdir(folder.File("maps").c_str(), 0755);
        WriteBytes(folder.File("gfx/cb.wad"),
                   BuildWad({TextureLump("cb_stone", 64, 64, 1), TextureLump("cb_metal", 32, 32, 2)}));
        std::strcpy(plain.name, "cb_plain");
        map = std::make_unique<Map>(folder.File("maps/target.vsp").c_str());
        std::strcpy(map->wadName, "gfx/cb.wad");
        map->worldPairs = {{"message", "The target"}};
    }

    std::vector<MapObject*> WorldSolids() const {
        std::vector<MapObject*> solids;
        for (MapObject* object = map->objects; object; object = object->next)
            if (!object->entity) solids.push_back(object);
        return solids;
    }
    std::vector<std::string> Classes() const {
        std::vector<std::string> classes;
        for (const Entity* entity = map->entities; entity; entity = entity->next) classes.push_back(entity->classname);
        return classes;
    }
    int32_t SelectedEntities() const {
        int32_t count = 0;
        for (const EntitySelectionNode* node = map->entitySelection; node; node = node->next) ++count;
        return count;
    }

    testsupport::TemporaryFolder folder{"clipboard"};
    Texture plain;
    std::unique_ptr<Map> map;
};

// The box a solid's vertices span.
struct Bounds {
    Vec3 low, high;
};
Bounds BoundsOf(const MapObject& solid) {
    Bounds b{{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (int32_t i = 0; i < solid.vertexCount; ++i) {
        const Vertex& v = solid.vertices[i];
        b.low = {std::min(b.low.x, v.x), std::min(b.low.y, v.y), std::min(b.low.z, v.z)};
        b.high = {std::max(b.high.x, v.x), std::max(b.high.y, v.y), std::max(b.high.z, v.z)};
    }
    return b;
}

}  // namespace

TEST_F(MapTextClipboardTest, TextOtherEditorsWritePastesIntoTheMap) {
    struct Case {
        const char* name;
        std::string text;
        size_t worldSolids;
        std::vector<std::string> classes;  // the new entities, in the map's order
        int32_t selectedSolids, selectedEntities;
    };
    const Case cases[] = {
        {"bare brushes", Fixture("bare-brushes.txt"), 2, {}, 2, 0},
        {"bare brushes, CR LF", WithCrLf(Fixture("bare-brushes.txt")), 2, {}, 2, 0},
        {"entities without a world", Fixture("entities-without-world.txt"), 0, {"light", "func_door"}, 1, 1},
        {"a Valve 220 world", Fixture("world-valve220.txt"), 1, {"info_player_start"}, 1, 1},
        {"bare Valve 220 brushes", Fixture("bare-brushes-valve220.txt"), 1, {}, 1, 0},
        {"brushes around an entity", Fixture("brushes-and-entities.txt"), 2, {"light"}, 2, 1},
        {"a brush in a block without pairs", "{\n" + BoxBrush(0, "cb_stone") + "}\n", 1, {}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearSelection(*map);
        while (map->entities) map->DeleteEntity(map->entities);
        while (map->objects) map->DeleteObject(map->objects);
        const Result result = PasteMapText(*map, c.text);
        EXPECT_TRUE(result.ok());
        EXPECT_TRUE(result.errors().empty());
        EXPECT_EQ(WorldSolids().size(), c.worldSolids);
        EXPECT_EQ(Classes(), c.classes);
        EXPECT_EQ(map->objectSelectionCount, c.selectedSolids);
        EXPECT_EQ(SelectedEntities(), c.selectedEntities);
        // The map's own world keys and WAD stay; textures come from its WAD.
        EXPECT_STREQ(map->wadName, "gfx/cb.wad");
        ASSERT_EQ(map->worldPairs.size(), 1u);
        EXPECT_EQ(map->worldPairs[0].second, "The target");
        for (MapObject* solid = map->objects; solid; solid = solid->next)
            for (int32_t j = 0; j < solid->faceCount; ++j) EXPECT_EQ(solid->faces[j].texture->fromWad, 1);
    }
}

TEST_F(MapTextClipboardTest, PastedBrushesKeepTheirPlaceTexturesAndAlignment) {
    ASSERT_TRUE(PasteMapText(*map, Fixture("bare-brushes.txt")).ok());
    const std::vector<MapObject*> solids = WorldSolids();
    ASSERT_EQ(solids.size(), 2u);
    // In the text's order at the head of the map's list.
    const Bounds first = BoundsOf(*solids[0]);
    const Bounds second = BoundsOf(*solids[1]);
    EXPECT_EQ(first.low.x, 0.0f);
    EXPECT_EQ(first.high.z, 64.0f);
    EXPECT_EQ(second.low.x, 128.0f);
    EXPECT_EQ(second.high.x, 192.0f);
    EXPECT_STREQ(solids[0]->faces[0].texture->name, "cb_stone");
    EXPECT_EQ(solids[0]->faces[0].texture->sourceWidth, 64);
    const Face& metal = solids[1]->faces[0];
    EXPECT_STREQ(metal.texture->name, "cb_metal");
    EXPECT_EQ(metal.texture->sourceWidth, 32);
    EXPECT_EQ(metal.alignment.soffs, 16.0f);
    EXPECT_EQ(metal.alignment.toffs, 8.0f);
    EXPECT_EQ(metal.alignment.sscale, 0.5f);

    // A 220 line's offsets are read as the import reads them.
    ASSERT_TRUE(PasteMapText(*map, Fixture("bare-brushes-valve220.txt")).ok());
    ASSERT_EQ(map->objectSelectionCount, 1);
    const MapObject* valve = map->objectSelection->object;
    for (int32_t j = 0; j < valve->faceCount; ++j) EXPECT_EQ(valve->faces[j].alignment.soffs, 16.0f) << j;

    // The door's brush is the door's.
    ASSERT_TRUE(PasteMapText(*map, Fixture("entities-without-world.txt")).ok());
    const Entity* door = map->entities->next;
    ASSERT_STREQ(door->classname, "func_door");
    EXPECT_EQ(door->brushCount, 1);
    EXPECT_EQ(door->brushEntity, 1);
    EXPECT_EQ(door->brushes->object->entity, door);
    EXPECT_EQ(BoundsOf(*door->brushes->object).high.z, 96.0f);
    // The start in the text is an entity like any other: the map's start stays.
    const Vec3 start = map->startPosition;
    ASSERT_TRUE(PasteMapText(*map, Fixture("world-valve220.txt")).ok());
    EXPECT_EQ(map->startPosition.x, start.x);
    EXPECT_EQ(map->startPosition.z, start.z);
}

TEST_F(MapTextClipboardTest, APasteIsOneUndoStep) {
    MapObject* own = MakeBoxBrush({0, 0, 0}, {32, 32, 32}, &plain).release();
    map->AddObject(own);
    map->SelectObject(own);
    const std::string before = testsupport::MapFingerprint(*map);
    ASSERT_TRUE(PasteMapText(*map, Fixture("brushes-and-entities.txt")).ok());
    EXPECT_EQ(map->objectCount, 3);
    ASSERT_TRUE(Undo(*map));
    EXPECT_EQ(testsupport::MapFingerprint(*map), before);
    EXPECT_FALSE(CanUndo(*map));
    ASSERT_TRUE(Redo(*map));
    EXPECT_EQ(map->objectCount, 3);
    EXPECT_EQ(map->entityCount, 1);
}

TEST_F(MapTextClipboardTest, TextThatIsNotAMapIsRefusedWithTheImportsMessage) {
    const std::string cutBrush = "// brush 0\n{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) cb_stone 0 0 0 1 1\n";
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"hello, world\n", "Error in Quake Map file: no entity in the file"},
        {"https://example.org/a-map", "Error in Quake Map file: no entity in the file"},
        {std::string("\x01\x02\x7f\xff\n", 5), "Error in Quake Map file: no entity in the file"},
        {"}\n", "Error in Quake Map file on line 1: \"}\" without an open entity"},
        {"{\"key\": 1}\n", "Error in Quake Map file on line 1: the file ends inside an entity"},
        {"{\n\"classname\"\n}\n", "Error in Quake Map file on line 2: key without a value"},
        // Lines are the text's own, bare brushes or not.
        {cutBrush, "Error in Quake Map file on line 3: the file ends inside a brush"},
        {BoxBrush(0, "cb_stone") + "\n" + cutBrush, "Error in Quake Map file on line 12: the file ends inside a brush"},
        // Brushes that read, then text that is not a map: nothing of it is added.
        {BoxBrush(0, "cb_stone") + "thanks for reading\n", "Error in Quake Map file: no entity in the file"},
    };
    const std::string before = testsupport::MapFingerprint(*map);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Result result = PasteMapText(*map, c.text);
        EXPECT_FALSE(result.ok());
        ASSERT_EQ(result.errors().size(), 1u);
        EXPECT_EQ(result.errors()[0].message, c.message);
        EXPECT_EQ(result.errors()[0].caption, kQuakeLoadCaption);
        EXPECT_EQ(testsupport::MapFingerprint(*map), before);
        EXPECT_FALSE(CanUndo(*map));
    }
}

TEST_F(MapTextClipboardTest, BrushesThatCannotBeBuiltAreLeftOutWithTheImportsNotice) {
    // Three planes bound nothing; the brush after it pastes.
    const std::string open =
        "{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) cb_stone 0 0 0 1 1\n"
        "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) cb_stone 0 0 0 1 1\n"
        "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) cb_stone 0 0 0 1 1\n}\n";
    const Result result = PasteMapText(*map, open + BoxBrush(128, "cb_stone"));
    EXPECT_TRUE(result.ok());
    ASSERT_EQ(result.errors().size(), 1u);
    EXPECT_EQ(result.errors()[0].caption, kQuakeLoadCaption);
    EXPECT_NE(result.errors()[0].message.find("1 brush could not be built."), std::string::npos);
    EXPECT_EQ(map->objectCount, 1);
}

TEST_F(MapTextClipboardTest, PasteOntoATargetMovesEverythingRigidly) {
    // The light alone: its origin lands on the target.
    ASSERT_TRUE(PasteMapText(*map, "{\n\"classname\" \"light\"\n\"origin\" \"8 8 8\"\n}\n", nullptr).ok());
    const Vec3 target{100, 200, 300};
    ASSERT_TRUE(PasteMapText(*map, "{\n\"classname\" \"light\"\n\"origin\" \"8 8 8\"\n}\n", &target).ok());
    EXPECT_EQ(map->entities->origin.x, 100.0f);
    EXPECT_STREQ(map->entities->values[1], "100 200 300");
    // Solids and points: the solids' centre lands there, the points keep their place among them.
    ASSERT_TRUE(PasteMapText(*map, Fixture("brushes-and-entities.txt"), &target).ok());
    const std::vector<MapObject*> solids = WorldSolids();
    const float centreX = (solids[0]->centre.x + solids[1]->centre.x) / 2.0f;
    EXPECT_EQ(centreX, 100.0f);
    EXPECT_EQ(BoundsOf(*solids[0]).low.z, 300.0f - 32.0f);
    EXPECT_EQ(map->entities->origin.z, 300.0f - 32.0f + 128.0f);
}

TEST_F(MapTextClipboardTest, TheSelectionIsWrittenByTheExportsWriter) {
    auto* a = MakeBoxBrush({0, 0, 0}, {64, 64, 64}, &plain).release();
    auto* b = MakeBoxBrush({128, 0, 0}, {192, 64, 64}, &plain).release();
    auto* c = MakeBoxBrush({0, 128, 0}, {64, 192, 64}, &plain).release();
    auto* d = MakeBoxBrush({128, 128, 0}, {192, 192, 64}, &plain).release();
    for (MapObject* solid : {a, b, c, d}) map->AddObject(solid);
    Entity* door = testsupport::AddBrushEntity(*map, "func_door", {c, d});
    door->AddPair("speed", "100");
    auto* light = new Entity;
    light->AddPair("classname", "light");
    light->AddPair("origin", "32 32 96");
    light->AddPair("_note", "say \"hi\"");
    map->AddEntity(light);
    auto* start = new Entity;
    start->AddPair("classname", "info_player_start");
    start->AddPair("origin", "0 0 24");
    map->AddEntity(start);

    std::string text = "untouched";
    // Nothing selected, and faces, give no text.
    EXPECT_TRUE(SelectionMapText(*map, Scope::Brushes, text).ok());
    EXPECT_EQ(text, "");
    map->SelectObject(a);
    map->SelectObject(c);
    map->SelectEntity(light);
    EXPECT_TRUE(SelectionMapText(*map, Scope::Faces, text).ok());
    EXPECT_EQ(text, "");

    // Brushes: the world block with the map's WAD and only its selected
    // solid, the door's block with its pairs and only its selected solid.
    Result result = SelectionMapText(*map, Scope::Brushes, text);
    EXPECT_TRUE(result.errors().empty());
    const std::string worldBlock = "{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/cb.wad\"\n{\n";
    EXPECT_EQ(text.compare(0, worldBlock.size(), worldBlock), 0) << text;
    EXPECT_EQ(text.find("The target"), std::string::npos);
    EXPECT_NE(text.find("\"classname\" \"func_door\"\n\"speed\" \"100\"\n{\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("light"), std::string::npos);
    QuakeMap read("");
    ASSERT_TRUE(read.Parse(text).ok());
    EXPECT_EQ(read.entityCount, 2);
    EXPECT_EQ(read.brushCount, 2);
    // Plane lines as the export writes them: six to a box.
    size_t lines = 0;
    for (size_t at = text.find(" cb_plain 0 0 0 1.000000 1.000000\n"); at != std::string::npos;
         at = text.find(" cb_plain 0 0 0 1.000000 1.000000\n", at + 1))
        ++lines;
    EXPECT_EQ(lines, 12u);

    // Entities: the light's block, with the export's character rules and notice.
    result = SelectionMapText(*map, Scope::Entities, text);
    EXPECT_EQ(text, "{\n\"classname\" \"light\"\n\"origin\" \"32 32 96\"\n\"_note\" \"say 'hi'\"\n}\n");
    ASSERT_EQ(result.errors().size(), 1u);
    EXPECT_TRUE(result.ok());
    EXPECT_EQ(result.errors()[0].caption, "ExportMap");
    EXPECT_NE(result.errors()[0].message.find("2 characters in keys, values or the WAD name replaced"),
              std::string::npos);
    // A brush entity chosen as an entity goes with all its solids.
    map->SelectEntity(door);
    ASSERT_TRUE(SelectionMapText(*map, Scope::Entities, text).ok());
    ASSERT_TRUE(read.Parse(text).ok());
    EXPECT_EQ(read.entityCount, 2);
    EXPECT_EQ(read.brushCount, 2);
    EXPECT_EQ(text.find("worldspawn"), std::string::npos);
}

TEST_F(MapTextClipboardTest, TextCopiedFromOneMapPastesTheSameIntoAnother) {
    ASSERT_TRUE(PasteMapText(*map, Fixture("entities-without-world.txt")).ok());
    ASSERT_TRUE(PasteMapText(*map, Fixture("bare-brushes.txt")).ok());
    SelectAll(*map);
    std::string brushes, entities;
    ASSERT_TRUE(SelectionMapText(*map, Scope::Brushes, brushes).ok());
    ASSERT_TRUE(SelectionMapText(*map, Scope::Entities, entities).ok());

    Map other(folder.File("maps/other.vsp").c_str());
    std::strcpy(other.wadName, "gfx/cb.wad");
    ASSERT_TRUE(PasteMapText(other, brushes).ok());
    ASSERT_TRUE(PasteMapText(other, entities).ok());
    // The solids, their faces and the pairs are the same; copy and paste once
    // more and the text is the same too.
    EXPECT_EQ(other.objectCount, map->objectCount);
    std::string again;
    SelectAll(other);
    ASSERT_TRUE(SelectionMapText(other, Scope::Brushes, again).ok());
    EXPECT_EQ(again, brushes);
    ASSERT_TRUE(SelectionMapText(other, Scope::Entities, again).ok());
    EXPECT_EQ(again, "{\n\"classname\" \"light\"\n\"origin\" \"32 32 96\"\n\"light\" \"200\"\n}\n");
}

// Brushes with texture axes keep them through a copy and a paste: the text
// is in the map's own form, with "mapversion" "220" in its world block, and
// the pasted faces show the texels the copied ones showed.
TEST_F(MapTextClipboardTest, TextureAxesGoThroughTheClipboardAsTheyAre) {
    const std::string sheared =
        "{\n( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) cb_stone [ 0 0.9659258 0.25881904 3.5 ] [ 0 0.5 -0.8660254 0 ] 15 0.5 3\n"
        "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) cb_stone [ 0 1 0 16 ] [ 0 0 -1 0 ] 0 1 1\n"
        "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) cb_stone [ 1 0 0 16 ] [ 0 0 -1 0 ] 0 1 1\n"
        "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) cb_stone [ 1 0 0 16 ] [ 0 0 -1 0 ] 0 1 1\n"
        "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) cb_stone [ 0.70710677 0.70710677 0 0 ] [ 0.70710677 -0.70710677 0 0 ] 45 1 1\n"
        "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) cb_stone [ 1 0 0 16 ] [ 0 -1 0 0 ] 0 1 1\n}\n";
    ASSERT_TRUE(PasteMapText(*map, sheared).ok());
    const MapObject* pasted = map->objectSelection->object;
    for (int32_t j = 0; j < pasted->faceCount; ++j) EXPECT_TRUE(pasted->faces[j].alignment.hasAxes) << j;
    std::string text;
    ASSERT_TRUE(SelectionMapText(*map, Scope::Brushes, text).ok());
    EXPECT_NE(text.find("\"mapversion\" \"220\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find(" cb_stone [ 0 0.9659258 0.25881904 3.5 ] [ 0 0.5 -0.8660254 0 ] 15 0.500000 3.000000\n"),
              std::string::npos)
        << text;

    Map other(folder.File("maps/other.vsp").c_str());
    std::strcpy(other.wadName, "gfx/cb.wad");
    ASSERT_TRUE(PasteMapText(other, text).ok());
    const MapObject* copy = other.objectSelection->object;
    ASSERT_EQ(copy->faceCount, pasted->faceCount);
    for (int32_t j = 0; j < copy->faceCount; ++j) {
        EXPECT_TRUE(SameAlignmentBits(copy->faces[j].alignment, pasted->faces[j].alignment)) << j;
        for (int32_t k = 0; k < 2 * copy->faces[j].vertexCount; ++k)
            EXPECT_EQ(copy->faces[j].texCoords[k], pasted->faces[j].texCoords[k]) << j;
    }
}
