// Quake maps through the import, the export and the .vsp file with nothing
// lost on the way: long values and WAD lists whole, fractional alignment,
// every face through its own plane line as long as it lies on it, snapped
// solids given back within a unit and no further on a second pass, what
// cannot be kept whole left out by name, and binary files refused. The maps
// are the fixtures of tests/quake/fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MapFileFixture.h"
#include "QuakeTestSupport.h"
#include "SolidDistance.h"
#include "TestSupport.h"
#include "document/EditCommands.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "document/MapHistory.h"
#include "document/Scope.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

std::string Fixture(const std::string& name) { return std::string(VASP_TEST_DIR) + "/quake/fixtures/" + name; }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

// The plane lines of a .MAP text, their leading blank and the "( )" layout
// as the file gives them, in file order.
std::vector<std::string> PlaneLines(const std::string& text) {
    std::vector<std::string> planes;
    for (const std::string& line : Lines(text)) {
        const size_t first = line.find_first_not_of(' ');
        if (first != std::string::npos && line[first] == '(') planes.push_back(line.substr(first));
    }
    return planes;
}

// The three points of a plane line, as its text gives them.
std::string PointsOf(const std::string& line) { return line.substr(0, line.rfind(')') + 1); }

std::string ValueOf(const Entity& entity, const char* key) {
    for (int32_t i = 0; i < entity.pairCount; ++i)
        if (std::string(entity.keys[i]) == key) return entity.values[i];
    return {};
}

std::string WorldValue(const Map& map, const char* key) {
    for (const auto& pair : map.worldPairs)
        if (pair.first == key) return pair.second;
    return {};
}

std::vector<MapObject*> Solids(const Map& map) {
    std::vector<MapObject*> list;
    for (MapObject* o = map.objects; o; o = o->next) list.push_back(o);
    return list;
}

// How far the solids of one map lie from those of the other: for each solid,
// the distance to the nearest solid of the other map, the largest of these.
// (A load reverses the order of the solids, and an export writes the world's
// before the entities'.)
float FarthestSolid(const Map& a, const Map& b) {
    float farthest = 0.0f;
    for (const MapObject* x : Solids(a)) {
        float nearest = INFINITY;
        for (const MapObject* y : Solids(b)) nearest = std::min(nearest, quaketest::VertexDistance(*x, *y));
        farthest = std::max(farthest, nearest);
    }
    return farthest;
}

class NothingLost : public testing::Test {
protected:
    std::unique_ptr<Map> Import(const std::string& path, std::vector<std::string>* diagnostics = nullptr,
                                Result* result = nullptr) {
        return std::unique_ptr<Map>(quaketest::Import(path, diagnostics, result));
    }
    std::string Export(Map& map, const std::string& name, Result* result = nullptr) {
        const std::string path = folder_.File(name);
        Result exported = ExportMap(&map, path.c_str());
        EXPECT_TRUE(exported.ok());
        if (result) *result = exported;
        return testsupport::ReadWholeFile(path);
    }
    // Saved (snapped unless `snap` is false) and loaded back.
    std::unique_ptr<Map> ThroughVsp(Map& map, const std::string& name, bool snap = true) {
        const std::string path = folder_.File(name);
        EXPECT_TRUE(testsupport::Quiet(SaveMap(&map, path.c_str(), snap)));
        auto loaded = std::make_unique<Map>(path.c_str());
        EXPECT_TRUE(testsupport::Quiet(LoadMap(loaded.get())));
        return loaded;
    }

    testsupport::TemporaryFolder folder_{"nothing-lost"};
};

}  // namespace

// Values up to 1,023 characters come back whole from the import, the export
// and the .vsp file; the map's own values stay in their pairs.
TEST_F(NothingLost, LongMessagesStayWhole) {
    const std::unique_ptr<Map> map = Import(Fixture("long-message.map"));
    ASSERT_NE(map, nullptr);
    const std::string world = WorldValue(*map, "message");
    EXPECT_GT(world.size(), 63u);
    EXPECT_EQ(world.substr(world.size() - 2), "\\n");
    ASSERT_EQ(map->entityCount, 2);
    const Entity& trigger = *map->entities;
    const std::string message = ValueOf(trigger, "message");
    EXPECT_EQ(message.substr(message.size() - 17), "or mail delivery.");
    const Entity& longest = *trigger.next;
    EXPECT_EQ(ValueOf(longest, "message").size(), 1023u);

    const std::string text = Export(*map, "long.map");
    EXPECT_NE(text.find("\"message\" \"" + world + "\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"message\" \"" + message + "\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"message\" \"" + ValueOf(longest, "message") + "\"\n"), std::string::npos);

    // Through the .vsp file, and exported from it: the same values.
    const std::unique_ptr<Map> loaded = ThroughVsp(*map, "long.vsp");
    EXPECT_EQ(WorldValue(*loaded, "message"), world);
    std::vector<std::string> messages;
    for (const Entity* e = loaded->entities; e; e = e->next) messages.push_back(ValueOf(*e, "message"));
    std::sort(messages.begin(), messages.end());
    std::vector<std::string> expected = {message, ValueOf(longest, "message")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(messages, expected);
    const std::string again = Export(*loaded, "again.map");
    EXPECT_NE(again.find("\"message\" \"" + world + "\"\n"), std::string::npos);
    EXPECT_NE(again.find("\"message\" \"" + message + "\"\n"), std::string::npos);
}

// A WAD list longer than 63 characters (and than the .vsp file's field of
// 127) is the map's whole list, and every WAD of it gives textures.
TEST_F(NothingLost, LongWadListsStayWholeAndAreRead) {
    // The list names WADs by absolute paths that lead, by their last two
    // parts, to gfx/ beside the map.
    const std::string map = folder_.File("maps/long-wads.map");
    std::filesystem::create_directories(folder_.File("maps"));
    std::filesystem::create_directories(folder_.File("gfx"));
    testsupport::WriteWholeFile(map, testsupport::ReadWholeFile(Fixture("long-wads.map")));
    testsupport::WriteWholeFile(folder_.File("gfx/last.wad"), fixture::EncodeWad({{"lasttex", 16}}));
    const std::unique_ptr<Map> imported = Import(map);
    ASSERT_NE(imported, nullptr);
    const std::string list = imported->wadName;
    EXPECT_GT(list.size(), 127u);
    EXPECT_EQ(list.substr(list.size() - 8), "last.wad");
    ASSERT_EQ(imported->objectCount, 1);
    EXPECT_EQ(imported->objects->faces[0].texture->fromWad, 1);

    const std::string text = Export(*imported, "out.map");
    EXPECT_NE(text.find("\"wad\" \"" + list + "\"\n"), std::string::npos);
    const std::string vsp = folder_.File("maps/long-wads.vsp");
    ASSERT_TRUE(SaveMap(imported.get(), vsp.c_str()).ok());
    Map loaded(vsp.c_str());
    (void)LoadMap(&loaded);
    EXPECT_EQ(std::string(loaded.wadName), list);
    ASSERT_EQ(loaded.objectCount, 1);
    EXPECT_STREQ(loaded.objects->faces[0].texture->name, "lasttex");
    EXPECT_EQ(loaded.objects->faces[0].texture->fromWad, 1);
}

// Offsets, rotation and scales are read as the numbers they are, kept in
// memory, written back as they are, and kept by the .vsp file to its steps
// (exactly with SnapOnSave 0).
TEST_F(NothingLost, FractionalAlignmentIsKept) {
    const std::unique_ptr<Map> map = Import(Fixture("fractional-offset.map"));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->objectCount, 1);
    const Face* faces = map->objects->faces;
    const struct {
        float soffs, toffs, rot, sscale, tscale;
        const char* written;
    } expected[] = {
        {8.5f, 4, 45, 2, 0.5f, " tex 8.5 4 45 2.000000 0.500000"},
        {-0.25f, 1.125f, 22.5f, 0.3f, 0.75f, " tex -0.25 1.125 22.5 0.300000 0.750000"},
        {8.3f, -7, 0, 1, 1, " tex 8.3 -7 0 1.000000 1.000000"},
        {16, 8, 90, -1, 1, " tex 16 8 90 -1.000000 1.000000"},
        // More decimals than "%f" keeps: the shortest text that reads back.
        {0, 0, 0, 0.123456789f, 1, " tex 0 0 0 0.12345679 1.000000"},
        {0, 0, 359.5f, 1, 1, " tex 0 0 359.5 1.000000 1.000000"},
    };
    const std::vector<std::string> lines = PlaneLines(Export(*map, "out.map"));
    ASSERT_EQ(lines.size(), 6u);
    for (int f = 0; f < 6; ++f) {
        SCOPED_TRACE(f);
        const TextureAlignment& a = faces[f].alignment;
        EXPECT_EQ(a.soffs, expected[f].soffs);
        EXPECT_EQ(a.toffs, expected[f].toffs);
        EXPECT_EQ(a.rot, expected[f].rot);
        EXPECT_EQ(a.sscale, expected[f].sscale);
        EXPECT_EQ(a.tscale, expected[f].tscale);
        EXPECT_EQ(lines[f].substr(lines[f].rfind(')') + 1), expected[f].written);
    }
    // Saved as it is, the alignment comes back exactly; snapped, to 1/16
    // (8.5 stays, 8.3 becomes 8.3125).
    const std::unique_ptr<Map> exact = ThroughVsp(*Import(Fixture("fractional-offset.map")), "exact.vsp", false);
    EXPECT_EQ(exact->objects->faces[2].alignment.soffs, 8.3f);
    EXPECT_EQ(exact->objects->faces[4].alignment.sscale, 0.123456789f);
    const std::unique_ptr<Map> snapped = ThroughVsp(*map, "snapped.vsp");
    EXPECT_EQ(snapped->objects->faces[0].alignment.soffs, 8.5f);
    EXPECT_EQ(snapped->objects->faces[2].alignment.soffs, 8.3125f);
}

// A face read from a plane line is written through that line's own points
// while its solid is as read, or moved by whole units (the points move with
// it, through undo and redo too); a solid changed otherwise is searched.
TEST_F(NothingLost, FacesKeepTheirOwnPlaneLines) {
    const std::string source = testsupport::ReadWholeFile(Fixture("sloped-whole-points.map"));
    const std::vector<std::string> original = PlaneLines(source);
    const std::unique_ptr<Map> map = Import(Fixture("sloped-whole-points.map"));
    ASSERT_NE(map, nullptr);
    std::vector<std::string> written = PlaneLines(Export(*map, "out.map"));
    ASSERT_EQ(written.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(PointsOf(written[i]), PointsOf(original[i])) << i;

    // Moved by whole units: every point moved by exactly that much.
    map->SelectObject(map->objects);
    ASSERT_TRUE(MoveSelection(*map, Scope::Brushes, Vec3{16, -32, 8}));
    written = PlaneLines(Export(*map, "moved.map"));
    ASSERT_EQ(written.size(), original.size());
    EXPECT_EQ(PointsOf(written[0]), "( 720 1707 840 ) ( 640 1728 840 ) ( 336 1808 1640 )");
    // Moved by a quarter of a unit: the faces across x leave their lines,
    // and the search writes whole points near the corners (the faces along x
    // keep theirs).
    ASSERT_TRUE(MoveSelection(*map, Scope::Brushes, Vec3{0.25f, 0, 0}));
    Result result;
    written = PlaneLines(Export(*map, "quarter.map", &result));
    ASSERT_EQ(written.size(), original.size());
    EXPECT_NE(PointsOf(written[0]), "( 720 1707 840 ) ( 640 1728 840 ) ( 336 1808 1640 )");
    EXPECT_EQ(PointsOf(written[1]), "( 916 1868 808 ) ( 336 1868 808 ) ( 336 1668 808 )");
    EXPECT_TRUE(result.whole()) << (result.errors().empty() ? "" : result.errors()[0].message);
    // Both moves undone: the lines are the file's own again.
    ASSERT_TRUE(Undo(*map));
    ASSERT_TRUE(Undo(*map));
    written = PlaneLines(Export(*map, "undone.map"));
    for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(PointsOf(written[i]), PointsOf(original[i])) << i;
    // A deleted solid brought back by undo keeps its lines as well. (Undo
    // gave the selection back: the solid is selected.)
    ASSERT_EQ(map->objectSelectionCount, 1);
    DeleteSelection(*map, Scope::Brushes);
    ASSERT_EQ(map->objectCount, 0);
    ASSERT_TRUE(Undo(*map));
    written = PlaneLines(Export(*map, "back.map"));
    for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(PointsOf(written[i]), PointsOf(original[i])) << i;
}

// Plane lines whose numbers are not plain whole numbers are written with the
// numbers as the file gave them.
TEST_F(NothingLost, FractionalPlanePointsAreWrittenAsRead) {
    const std::string text =
        "{\n\"classname\" \"worldspawn\"\n{\n"
        "( 64 64 64.5 ) ( 64 0 64.5 ) ( 0 0 64.50 ) t 0 0 0 1 1\n"
        "( 64 0 0 ) ( 64 64 0 ) ( 0 64 0 ) t 0 0 0 1 1\n"
        "( 64 0 +64 ) ( 64 0 0 ) ( 0 0 0 ) t 0 0 0 1 1\n"
        "( 0 64 64 ) ( 0 64 0 ) ( 64 64 0 ) t 0 0 0 1 1\n"
        "( 0 0 64 ) ( 0 0 0 ) ( 0 64 0 ) t 0 0 0 1 1\n"
        "( 64.125000 64 64 ) ( 64.125000 64 0 ) ( 64.125000 0 0 ) t 0 0 0 1 1\n}\n}\n";
    const std::string path = folder_.File("fractions.map");
    testsupport::WriteWholeFile(path, text);
    const std::unique_ptr<Map> map = Import(path);
    ASSERT_NE(map, nullptr);
    const std::vector<std::string> original = PlaneLines(text), written = PlaneLines(Export(*map, "out.map"));
    ASSERT_EQ(written.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) EXPECT_EQ(PointsOf(written[i]), PointsOf(original[i])) << i;
}

// Through the .vsp file, whose save snaps corners to whole units, a solid
// comes back within a unit of its snapped corners and of its corners as
// imported, and a second pass moves nothing further: the snapped corners
// build back to themselves, those where four or more faces meet too.
TEST_F(NothingLost, SnappedSolidsSettleAfterOnePass) {
    for (const char* name : {"sliver-snap.map", "sloped-whole-points.map", "long-message.map", "crowded-corners.map"}) {
        SCOPED_TRACE(name);
        const std::unique_ptr<Map> map = Import(Fixture(name));
        ASSERT_NE(map, nullptr);
        const std::unique_ptr<Map> saved = ThroughVsp(*map, "first.vsp");
        Result exported;
        const std::string path = folder_.File("first.map");
        testsupport::WriteWholeFile(path, Export(*saved, "first.map", &exported));
        EXPECT_TRUE(testsupport::Quiet(exported));
        const std::unique_ptr<Map> first = Import(path);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(first->objectCount, saved->objectCount);
        EXPECT_LE(FarthestSolid(*saved, *first), 1.0f);
        EXPECT_LE(FarthestSolid(*first, *saved), 1.0f);
        const std::unique_ptr<Map> imported = Import(Fixture(name));
        EXPECT_LE(FarthestSolid(*imported, *first), 1.0f);
        EXPECT_LE(FarthestSolid(*first, *imported), 1.0f);

        // Saved again, the first pass's solids snap to what the first save
        // made of the map; exported and imported, they come back as the
        // first pass did. (The save snaps the map it writes: the first
        // pass's file is read again for it.)
        const std::unique_ptr<Map> firstAgain = Import(path);
        ASSERT_NE(firstAgain, nullptr);
        const std::unique_ptr<Map> savedAgain = ThroughVsp(*firstAgain, "second.vsp");
        EXPECT_EQ(FarthestSolid(*savedAgain, *saved), 0.0f);
        EXPECT_EQ(FarthestSolid(*saved, *savedAgain), 0.0f);
        const std::string secondPath = folder_.File("second.map");
        Result exportedAgain;
        testsupport::WriteWholeFile(secondPath, Export(*savedAgain, "second.map", &exportedAgain));
        EXPECT_TRUE(testsupport::Quiet(exportedAgain));
        const std::unique_ptr<Map> second = Import(secondPath);
        ASSERT_NE(second, nullptr);
        ASSERT_EQ(second->objectCount, first->objectCount);
        EXPECT_LE(FarthestSolid(*second, *first), 0.01f);
        EXPECT_LE(FarthestSolid(*first, *second), 0.01f);
    }
}

// The sliver's slope, whose corners lie off the whole units, is flattened by
// the snap; the export says nothing, as the solid it writes is the snapped one.
TEST_F(NothingLost, TheSnapTiltsASliver) {
    const std::unique_ptr<Map> map = Import(Fixture("sliver-snap.map"));
    ASSERT_NE(map, nullptr);
    float lowest = INFINITY;
    for (int32_t i = 0; i < map->objects->vertexCount; ++i)
        if (map->objects->vertices[i].z > 0.0f) lowest = std::min(lowest, map->objects->vertices[i].z);
    EXPECT_LT(lowest, 3.0f);  // the slope's low end, off the whole units
    const std::unique_ptr<Map> saved = ThroughVsp(*map, "sliver.vsp");
    for (int32_t i = 0; i < saved->objects->vertexCount; ++i) {
        const float z = saved->objects->vertices[i].z;
        EXPECT_TRUE(z == 0.0f || z == 3.0f) << z;
    }
    const std::string text = Export(*saved, "sliver-out.map");
    const std::unique_ptr<Map> again = Import(folder_.File("sliver-out.map"));
    ASSERT_NE(again, nullptr);
    EXPECT_LE(quaketest::VertexDistance(*again->objects, *saved->objects), 0.001f) << text;
}

// With SnapOnSave 0 a save writes vertices, origins and alignment as they
// are: a .vsp round trip gives the map back exactly.
TEST_F(NothingLost, SavesWithoutSnappingAreExact) {
    const std::unique_ptr<Map> map = Import(Fixture("sloped-whole-points.map"));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->objects->vertexCount, 8);
    std::vector<float> before;
    for (int32_t i = 0; i < 8; ++i)
        before.insert(before.end(),
                      {map->objects->vertices[i].x, map->objects->vertices[i].y, map->objects->vertices[i].z, 0.0f});
    Config settings = GlobalConfig();
    settings.SnapOnSave = 0;
    const Config previous = GlobalConfig();
    SetGlobalConfig(settings);
    const std::string path = folder_.File("exact.vsp");
    const Result saved = SaveMap(map.get(), path.c_str());
    SetGlobalConfig(previous);
    ASSERT_TRUE(saved.ok());
    Map loaded(path.c_str());
    ASSERT_TRUE(LoadMap(&loaded).ok());
    ASSERT_EQ(loaded.objects->vertexCount, 8);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(loaded.objects->vertices[i].x, before[4 * i]);
        EXPECT_EQ(loaded.objects->vertices[i].y, before[4 * i + 1]);
        EXPECT_EQ(loaded.objects->vertices[i].z, before[4 * i + 2]);
    }
    // An origin off the whole units is kept as it is.
    auto* light = new Entity;
    light->AddPair("classname", "light");
    light->AddPair("origin", "10.7 -3.25 0.1");
    light->map = &loaded;
    loaded.AddEntity(light);
    ASSERT_TRUE(SaveMap(&loaded, path.c_str(), false).ok());
    Map again(path.c_str());
    ASSERT_TRUE(LoadMap(&again).ok());
    EXPECT_EQ(again.entities->origin.x, 10.7f);
    EXPECT_EQ(again.entities->origin.y, -3.25f);
    EXPECT_EQ(again.entities->origin.z, 0.1f);
    EXPECT_STREQ(again.entities->values[1], "10.7 -3.25 0.1");
}

// What the reader cannot keep whole is left out by its line, and the rest
// is read: a pair whose value is too long, a brush outside any entity, a
// face whose points lie out of range or whose texture name is too long.
TEST_F(NothingLost, WhatCannotBeKeptWholeIsLeftOutByItsLine) {
    // Five faces of a cube; the sixth (x = 64) follows.
    const std::string cube =
        "( 64 64 64 ) ( 64 0 64 ) ( 0 0 64 ) t 0 0 0 1 1\n"
        "( 64 0 0 ) ( 64 64 0 ) ( 0 64 0 ) t 0 0 0 1 1\n"
        "( 64 0 64 ) ( 64 0 0 ) ( 0 0 0 ) t 0 0 0 1 1\n"
        "( 0 64 64 ) ( 0 64 0 ) ( 64 64 0 ) t 0 0 0 1 1\n"
        "( 0 0 64 ) ( 0 0 0 ) ( 0 64 0 ) t 0 0 0 1 1\n";
    const std::string text =
        "{\n\"classname\" \"worldspawn\"\n"  // 1-2
        "\"message\" \"" +
        std::string(1024, 'm') +
        "\"\n"  // 3
        "{\n" +
        cube +                                                 // 4-9
        "( 64 64 1e38 ) ( 64 64 0 ) ( 64 0 0 ) t 0 0 0 1 1\n"  // 10
        "( 64 64 64 ) ( 64 64 0 ) ( 64 0 0 ) " +
        std::string(64, 'n') +
        " 0 0 0 1 1\n"  // 11
        "( 64 64 64 ) ( 64 64 0 ) ( 64 0 0 ) " +
        std::string(63, 'n') +
        " 0 0 0 1 1\n"  // 12
        "}\n}\n"        // 13-14
        "{\n" +
        cube +                                                   // 15-20
        "( 64 64 64 ) ( 64 64 0 ) ( 64 0 0 ) t 0 0 0 1 1\n}\n";  // 21-22
    const std::string path = folder_.File("refused.map");
    testsupport::WriteWholeFile(path, text);
    std::vector<std::string> diagnostics;
    Result result;
    const std::unique_ptr<Map> map = Import(path, &diagnostics, &result);
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(result.ok());
    EXPECT_FALSE(result.whole());
    EXPECT_EQ(diagnostics, (std::vector<std::string>{
                               "Pair on line 3 left out: its value is longer than 1023 characters",
                               "Face on line 10 left out: a point of its plane lies beyond +-16777216 units",
                               "Face on line 11 left out: its texture name is longer than 63 characters",
                               "Brush on line 15 left out: it stands outside any entity",
                           }));
    EXPECT_EQ(map->entityCount, 0);
    EXPECT_TRUE(WorldValue(*map, "message").empty());
    // The world's brush, with its face of the longest name whole.
    ASSERT_EQ(map->objectCount, 1);
    ASSERT_EQ(map->objects->faceCount, 6);
    EXPECT_EQ(std::string(map->objects->faces[5].texture->name), std::string(63, 'n'));
    // The .vsp file keeps it; the export writes it and says that no WAD can
    // hold a name that long.
    const std::unique_ptr<Map> loaded = ThroughVsp(*map, "refused.vsp");
    EXPECT_EQ(std::string(loaded->objects->faces[5].texture->name), std::string(63, 'n'));
    Result exported;
    const std::string out = Export(*loaded, "refused-out.map", &exported);
    EXPECT_NE(out.find(" " + std::string(63, 'n') + " 0 0 0 "), std::string::npos);
    EXPECT_TRUE(exported.whole());
    EXPECT_EQ(testsupport::MessagesOf(exported),
              testsupport::Messages{"ExportMap: 1 face has a texture name longer than 15 characters, which no WAD "
                                    "can hold (" +
                                    std::string(63, 'n') + ")."});
}

// A key with a blank is kept whole by the reader and by the .vsp file; no
// pair line of the export can hold it, so its pair is left out by name.
TEST_F(NothingLost, KeysWithBlanksAreKeptAndNotExported) {
    const std::string path = folder_.File("keys.map");
    testsupport::WriteWholeFile(path,
                                "{\n\"classname\" \"worldspawn\"\n}\n"
                                "{\n\"classname\" \"info_null\"\n\"key with space\" \"value\"\n\"target\" \"t1\"\n}\n");
    const std::unique_ptr<Map> map = Import(path);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->entityCount, 1);
    EXPECT_STREQ(map->entities->keys[1], "key with space");
    const std::unique_ptr<Map> loaded = ThroughVsp(*map, "keys.vsp");
    EXPECT_STREQ(loaded->entities->keys[1], "key with space");
    Result exported;
    const std::string text = Export(*loaded, "keys-out.map", &exported);
    EXPECT_EQ(text.find("key with space"), std::string::npos);
    EXPECT_NE(text.find("\"target\" \"t1\""), std::string::npos);
    EXPECT_FALSE(exported.whole());
    EXPECT_EQ(testsupport::MessagesOf(exported),
              testsupport::Messages{"ExportMap: The map was exported with these changes:\n1 pair left out: a key of "
                                    "a Quake map cannot hold a blank (entity 1: \"key with space\")."});
}

// The file of NUL bytes is not a Quake map: no map, and the message says so.
TEST_F(NothingLost, AFileOfNulBytesIsNotAMap) {
    Result result;
    EXPECT_EQ(Import(Fixture("zeros.map"), nullptr, &result), nullptr);
    EXPECT_EQ(testsupport::MessagesOf(result),
              testsupport::Messages{
                  "QuakeMap::Load(): Error in Quake Map file on line 1: not a Quake map: the text holds NUL bytes"});
}

// An edited solid that no planes give back within half a unit is named by
// the export's message, which is then not whole; the file is written all
// the same.
TEST_F(NothingLost, ABrushThatWillNotComeBackIsNamed) {
    fixture::MapRecord record;
    fixture::SolidRecord bent;
    // A box whose top corner is pulled up by 3 units: its top and two sides
    // are bent, and no planes hold them.
    bent.vertices = {{0, 0, 0, 0},  {64, 0, 0, 0},  {64, 64, 0, 0},     {0, 64, 0, 0},
                     {0, 0, 64, 0}, {64, 0, 64, 0}, {64, 64, 67.5f, 0}, {0, 64, 64, 0}};
    // Clockwise seen from outside.
    for (const std::vector<int32_t>& corners : std::vector<std::vector<int32_t>>{
             {7, 6, 5, 4}, {1, 2, 3, 0}, {4, 5, 1, 0}, {5, 6, 2, 1}, {6, 7, 3, 2}, {7, 4, 0, 3}}) {
        fixture::FaceRecord face;
        face.corners = corners;
        bent.faces.push_back(face);
    }
    record.solids = {bent};
    const std::string path = folder_.File("bent.vsp");
    testsupport::WriteWholeFile(path, fixture::Encode(record).data);
    Map map(path.c_str());
    ASSERT_TRUE(LoadMap(&map).ok());
    Result exported;
    const std::string text = Export(map, "bent.map", &exported);
    EXPECT_FALSE(PlaneLines(text).empty());
    EXPECT_TRUE(exported.ok());
    EXPECT_FALSE(exported.whole());
    ASSERT_EQ(exported.errors().size(), 1u);
    EXPECT_NE(exported.errors()[0].message.find("1 brush will not read back as it is: entity 0 brush 0 (a corner "),
              std::string::npos)
        << exported.errors()[0].message;
}
