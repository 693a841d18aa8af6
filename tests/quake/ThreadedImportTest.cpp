// The import that reads as it goes and builds brushes on worker threads gives
// what the two-stage reader (QuakeMap::Load, ConvertToMap) gives, on one
// thread or on many: the same map bit for bit, the same diagnostics, the
// same output and messages; and the line reader over a file gives the
// same lines as over the whole text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "QuakeTestSupport.h"
#include "SharedData.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/WorkerThreads.h"
#include "quake/MapLineReader.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

// Writes the bit pattern in hex, so 1.0 becomes "3f800000 ". Unlike a comparison of floats, this
// tells 0 from -0 and lets a NaN equal itself. memcpy reads the bits without breaking the aliasing
// rules.
std::string Bits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    char text[16];
    std::snprintf(text, sizeof text, "%08x ", bits);
    return text;
}

std::string Point(float x, float y, float z) { return Bits(x) + Bits(y) + Bits(z); }

// Everything an import puts into a map, as text: objects in list order with
// every vertex, face, plane and texture coordinate, then the entities.
std::string Digest(const Map& map) {
    std::string out = std::string("wad ") + map.wadName + "\nstart " +
                      Point(map.startPosition.x, map.startPosition.y, map.startPosition.z) + Bits(map.startYaw) + "\n";
    for (const auto& pair : map.worldPairs) out += "world " + pair.first + "=" + pair.second + "\n";
    std::vector<const Entity*> entities;
    for (const Entity* e = map.entities; e; e = e->next) entities.push_back(e);
    auto entityIndex = [&](const Entity* entity) {
        for (size_t i = 0; i < entities.size(); ++i)
            if (entities[i] == entity) return static_cast<int>(i);
        return -1;
    };
    for (const MapObject* o = map.objects; o; o = o->next) {
        out += "object entity " + std::to_string(entityIndex(o->entity)) + " centre " +
               Point(o->centre.x, o->centre.y, o->centre.z) + "\n";
        for (int32_t i = 0; i < o->vertexCount; ++i)
            out += " v " + Point(o->vertices[i].x, o->vertices[i].y, o->vertices[i].z) +
                   std::to_string(o->vertices[i].selected) + "\n";
        for (int32_t j = 0; j < o->faceCount; ++j) {
            const Face& f = o->faces[j];
            out += " f " + std::string(f.texture ? f.texture->name : "(none)") + " " + Bits(f.alignment.soffs) +
                   Bits(f.alignment.toffs) + Bits(f.alignment.sscale) + Bits(f.alignment.tscale) +
                   Bits(f.alignment.rot) + "n " + Point(f.normal.x, f.normal.y, f.normal.z) + Bits(f.dist) + "c " +
                   Point(f.centre.x, f.centre.y, f.centre.z) + "p ";
            for (const Vertex& p : f.planePoints) out += Point(p.x, p.y, p.z);
            for (int32_t k = 0; k < f.vertexCount; ++k)
                out += std::to_string(f.indices[k]) + ":" + Bits(f.texCoords[2 * k]) + Bits(f.texCoords[2 * k + 1]);
            out += "\n";
        }
    }
    for (const Entity* e : entities) {
        out += "entity " + std::string(e->classname) + " colour " + std::to_string(e->colour) + " origin " +
               Point(e->origin.x, e->origin.y, e->origin.z) + std::to_string(e->noOrigin) +
               std::to_string(e->brushEntity) + " brushes " + std::to_string(e->brushCount) + "\n";
        for (int32_t i = 0; i < e->pairCount; ++i) out += " " + std::string(e->keys[i]) + "=" + e->values[i] + "\n";
    }
    return out;
}

// One import as the user sees it: the map, what was said and written.
struct Outcome {
    std::string map;  // empty when there is none
    std::vector<std::string> diagnostics;
    std::string output;
    std::vector<std::string> messages;
};

Outcome Run(bool twoStage, const std::string& path, int32_t threads) {
    SetWorkerThreadCount(threads);
    Outcome outcome;
    Map* map = nullptr;
    Result result;
    testing::internal::CaptureStdout();
    if (twoStage) {
        QuakeMap quakeMap(path.c_str());
        result = quakeMap.Load();
        if (result.ok()) map = quaketest::Convert(quakeMap, &result);
        outcome.diagnostics = quakeMap.diagnostics;
    } else {
        map = quaketest::Import(path, &outcome.diagnostics, &result);
    }
    outcome.output = testing::internal::GetCapturedStdout();
    SetWorkerThreadCount(0);
    if (map) outcome.map = Digest(*map);
    delete map;
    outcome.messages = testsupport::MessagesOf(result);
    return outcome;
}

void ExpectSame(const Outcome& expected, const Outcome& actual) {
    EXPECT_EQ(actual.map, expected.map);
    EXPECT_EQ(actual.diagnostics, expected.diagnostics);
    EXPECT_EQ(actual.output, expected.output);
    EXPECT_EQ(actual.messages, expected.messages);
}

// The import, one thread and eight, against the two-stage reader, whose
// outcome is returned.
Outcome ExpectSameImports(const std::string& path) {
    // The two-stage reader runs once, and both runs of the import are held against that one
    // outcome.
    Outcome reference = Run(true, path, 1);
    SCOPED_TRACE(path);
    {
        SCOPED_TRACE("one thread");
        ExpectSame(reference, Run(false, path, 1));
    }
    {
        SCOPED_TRACE("eight threads");
        ExpectSame(reference, Run(false, path, 8));
    }
    return reference;
}

// A brush 64 units wide on each axis, centred on x, y and z = 0: Cube(128, 0) reaches from 96 to
// 160 in x. The planes come in the order top, bottom, +x, -x, +y, -y, and their alignments include
// a turn, uneven scales, a negative scale and zero scales. Callers cut off the first two
// characters, "{\n", to put lines of their own ahead of the planes, so the text must begin with
// them.
std::string Cube(int x, int y, const char* texture = "WALL14_6") {
    char text[1024];
    std::snprintf(text, sizeof text,
                  "{\n"
                  "( %d %d 32 ) ( %d %d 32 ) ( %d %d 32 ) %s 0 0 0 1 1\n"
                  "( %d %d -32 ) ( %d %d -32 ) ( %d %d -32 ) %s 4 8 30 0.5 2\n"
                  "( %d %d 32 ) ( %d %d -32 ) ( %d %d -32 ) %s 0 0 0 1 1\n"
                  "( %d %d 32 ) ( %d %d -32 ) ( %d %d -32 ) %s 0 0 90 -1 1\n"
                  "( %d %d 32 ) ( %d %d -32 ) ( %d %d -32 ) %s 0 0 0 1 1\n"
                  "( %d %d 32 ) ( %d %d -32 ) ( %d %d -32 ) %s 0 0 0 0 0\n"
                  "}\n",
                  x - 32, y + 32, x + 32, y + 32, x + 32, y - 32, texture, x - 32, y - 32, x + 32, y - 32, x + 32,
                  y + 32, texture, x + 32, y + 32, x + 32, y + 32, x + 32, y - 32, texture, x - 32, y - 32, x - 32,
                  y - 32, x - 32, y + 32, texture, x - 32, y + 32, x - 32, y + 32, x + 32, y + 32, texture, x + 32,
                  y - 32, x + 32, y - 32, x - 32, y - 32, texture);
    return text;
}

class ThreadedImport : public testing::Test {
protected:
    // The file name is the same each time, so only the text written last can be imported.
    std::string Write(const std::string& text) {
        const std::string path = folder_.File("level.map");
        testsupport::WriteWholeFile(path, text);
        return path;
    }
    testsupport::TemporaryFolder folder_{"threaded"};
    // The start directory stays changed for as long as the fixture lives, so the runs that are
    // compared look for the class list in the same place.
    quaketest::StartDirectory classes_{std::string(VASP_ASSET_DIR)};
};

}  // namespace

TEST_F(ThreadedImport, ManyBrushesWithEveryKindOfBlock) {
    // More brushes than one run holds, brushes that fail in every way, an
    // entity that owns brushes, comments, CR LF ends, a line longer than a
    // piece of the file reader and keys given after the brushes.
    std::string text = "\xEF\xBB\xBF{\r\n\"classname\" \"worldspawn\"\r\n// the world\r\n";
    // The cubes stand in rows of 40, 128 units apart, so they do not touch: number 41 is centred
    // on x = 128, y = 128. The odd blocks go in between good cubes, so their effects must come out
    // at the right place among the results.
    for (int i = 0; i < 1100; ++i) {
        text += Cube(128 * (i % 40), 128 * (i / 40), i % 3 ? "WALL14_6" : "GROUND1_6");
        if (i == 100) text += "{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) A 0 0 0 1 1\n}\n";  // too few planes
        // The three points lie on one line and so give no normal. The rest of the block is a whole
        // cube without its opening brace, which makes seven planes.
        if (i == 200) text += "{\n( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 ) A 0 0 0 1 1\n" + Cube(0, 0).substr(2);  // no axis
        if (i == 300) text += "{\n( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) A 0 0 0 1 1\nnot a plane\n";  // read on outside
        if (i == 400) text += "{\n// " + std::string(3 << 19, 'x') + "\n" + Cube(0, 0).substr(2);
        if (i == 500) text += "{\n( 0 0 0 ) ( 1 0 0 A 0 0 0 1 1\n";  // parentheses missing
    }
    text += "\"wad\" \"gfx/none.wad\"\n}\n{\n\"classname\" \"func_door\"\n" + Cube(-512, 0) + Cube(-640, 0) +
            "}\n\"angle\" \"90\"\n{\n\"classname\" \"info_player_start\"\n\"origin\" \"1 2 3\"\n}\n";
    const Outcome reference = ExpectSameImports(Write(text));
    // Equal outcomes alone would also pass if each run failed in the same way. These checks show
    // that the reference really read the level.
    EXPECT_EQ(reference.diagnostics.size(), 2u);
    EXPECT_EQ(reference.output, "Could not find major axis\n");
    EXPECT_NE(reference.map.find("entity func_door"), std::string::npos);
}

TEST_F(ThreadedImport, FailuresAfterBrushesSayTheSame) {
    const std::string world = "{\n\"classname\" \"worldspawn\"\n";
    std::string brushes;
    for (int i = 0; i < 700; ++i) brushes += Cube(128 * i, 0);
    brushes += "{\n( 0 0 0 ) ( 1 1 1 ) ( 2 2 2 ) A 0 0 0 1 1\n" + Cube(0, 0).substr(2);
    for (const std::string& ending : {std::string("}\n}\n"), std::string("\"key\n}\n"), std::string("{\n"),
                                      std::string("}\n{\n( 0 0 0 )"), std::string()}) {
        SCOPED_TRACE(ending);
        ExpectSameImports(Write(world + brushes + ending));
    }
    EXPECT_TRUE(ExpectSameImports(Write(world + brushes + "}\n}\n")).map.empty());
    EXPECT_EQ(ExpectSameImports(folder_.File("missing.map")).messages,
              testsupport::Messages{"QuakeMap::Load(): Unable to open Quake Map file"});
}

TEST_F(ThreadedImport, RealMapsOnOneThreadAndOnMany) {
    VASP_SKIP_WITHOUT_SHARED_DATA("maps/e1m1.map");
    // The maps name their WADs relative to the data folder.
    testsupport::WorkingDirectory inData(testsupport::SharedDataFolder());
    ExpectSameImports("maps/e1m1.map");
}

TEST(MapLineReader, FileGivesTheLinesOfTheText) {
    std::string many;
    for (int i = 0; many.size() < (5u << 19); ++i) many += "line " + std::to_string(i) + (i % 7 ? "\n" : "\r\n");
    const std::string cases[] = {"",
                                 "no newline",
                                 "a\nb",
                                 "\xEF\xBB\xBF"
                                 "first\nsecond\n",
                                 "\xEF\xBB",
                                 "cr\r\nlf\n\r\n\rlone cr\r\r\n",
                                 std::string("nul\0inside\nafter\n", 18),
                                 std::string(3 << 20, 'x') + "\n" + "short\n",
                                 many,
                                 many + "tail"};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 20));
        MapLineReader whole(text);
        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        std::fwrite(text.data(), 1, text.size(), file);
        std::rewind(file);
        MapLineReader streamed(file);
        for (;;) {
            const char* a = whole.ReadLine();
            const char* b = streamed.ReadLine();
            ASSERT_EQ(a == nullptr, b == nullptr) << "line " << whole.lineNumber;
            if (!a) break;
            ASSERT_STREQ(a, b);
            ASSERT_EQ(whole.lineNumber, streamed.lineNumber);
        }
        EXPECT_FALSE(streamed.failed());
        std::fclose(file);
    }
}
