// Maps with texture axes ("mapversion" "220"): the axes read and kept, the
// export in the map's own form and in either form asked for, the nearest
// fit's count of what it loses, and round trips through the .MAP text and
// the .vsp file held to their bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "QuakeTestSupport.h"
#include "SharedData.h"
#include "TestSupport.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/BrushTools.h"
#include "geometry/FaceTextureAxes.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"

namespace {

const std::string kFixtures = std::string(VASP_TEST_DIR) + "/quake/fixtures/";

class Valve220 : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return folder_.File(name); }

    // The map imported from `path`; the test fails without one.
    Map* Import(const std::string& path) {
        Map* map = quaketest::Import(path);
        EXPECT_NE(map, nullptr) << path;
        maps_.emplace_back(map);
        return map;
    }

    testsupport::TemporaryFolder folder_{"valve220"};
    quaketest::StartDirectory start_{VASP_ASSET_DIR};
    std::vector<std::unique_ptr<Map>> maps_;
};

// Every face, ordered by where it is (its first corner, then its normal):
// a .vsp save and load reverse the order of the solids.
std::vector<const Face*> Faces(const Map& map) {
    std::vector<const Face*> faces;
    for (const MapObject* object = map.objects; object; object = object->next)
        for (int32_t j = 0; j < object->faceCount; ++j) faces.push_back(&object->faces[j]);
    const auto key = [](const Face* face) {
        const Vertex& v = face->vertices[face->indices[0]];
        return std::make_tuple(std::lround(v.x), std::lround(v.y), std::lround(v.z), std::lround(face->normal.x * 1000),
                               std::lround(face->normal.y * 1000), std::lround(face->normal.z * 1000));
    };
    std::stable_sort(faces.begin(), faces.end(), [&](const Face* a, const Face* b) { return key(a) < key(b); });
    return faces;
}

// The largest difference between the texels two faces of the same corners
// show at those corners.
float TexelDifference(const Face& a, const Face& b) {
    float largest = 0.0f;
    for (int32_t k = 0; k < a.vertexCount && k < b.vertexCount; ++k) {
        const Vertex& v = a.vertices[a.indices[k]];
        float sa, ta, sb, tb;
        TexelOfPoint(a.alignment, a.normal, {v.x, v.y, v.z}, sa, ta);
        TexelOfPoint(b.alignment, b.normal, {v.x, v.y, v.z}, sb, tb);
        largest = std::fmax(largest, std::fmax(std::fabs(sa - sb), std::fabs(ta - tb)));
    }
    return largest;
}

// Every axis of b within 1e-5 of a's, every offset and scale within 1e-4,
// the rotation as it was.
void ExpectSameAxes(const Map& a, const Map& b, const char* how) {
    const std::vector<const Face*> fa = Faces(a), fb = Faces(b);
    ASSERT_EQ(fa.size(), fb.size()) << how;
    for (size_t i = 0; i < fa.size(); ++i) {
        const TextureAlignment& x = fa[i]->alignment;
        const TextureAlignment& y = fb[i]->alignment;
        ASSERT_TRUE(x.hasAxes && y.hasAxes) << how << " face " << i;
        const float axes[][2] = {{x.sAxis.x, y.sAxis.x}, {x.sAxis.y, y.sAxis.y}, {x.sAxis.z, y.sAxis.z},
                                 {x.tAxis.x, y.tAxis.x}, {x.tAxis.y, y.tAxis.y}, {x.tAxis.z, y.tAxis.z}};
        for (const auto& pair : axes) EXPECT_NEAR(pair[0], pair[1], 1e-5f) << how << " face " << i;
        const float numbers[][2] = {{x.soffs, y.soffs}, {x.toffs, y.toffs}, {x.sscale, y.sscale}, {x.tscale, y.tscale}};
        for (const auto& pair : numbers) EXPECT_NEAR(pair[0], pair[1], 1e-4f) << how << " face " << i;
        EXPECT_EQ(x.rot, y.rot) << how << " face " << i;
    }
}

}  // namespace

TEST_F(Valve220, TheAxesAreReadAsWrittenAndTheVersionKeyKept) {
    Map* map = Import(kFixtures + "valve220.map");
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(MapIsValve(*map));
    ASSERT_FALSE(map->worldPairs.empty());
    EXPECT_EQ(map->worldPairs[0], (std::pair<std::string, std::string>("mapversion", "220")));
    // The room's top: turned by 15 degrees, offsets 8 and -4, scales 0.5.
    const Face& top = map->objects->faces[0];
    ASSERT_TRUE(top.alignment.hasAxes);
    EXPECT_EQ(top.alignment.sAxis.x, 0.9659258f);
    EXPECT_EQ(top.alignment.sAxis.y, 0.25881904f);
    EXPECT_EQ(top.alignment.tAxis.y, -0.9659258f);
    EXPECT_EQ(top.alignment.soffs, 8.0f);
    EXPECT_EQ(top.alignment.toffs, -4.0f);
    EXPECT_EQ(top.alignment.rot, 15.0f);
    EXPECT_EQ(top.alignment.sscale, 0.5f);
    for (const Face* face : Faces(*map)) EXPECT_TRUE(face->alignment.hasAxes);
}

TEST_F(Valve220, ImportExportImportKeepsEveryAxisOffsetAndScale) {
    Map* first = Import(kFixtures + "valve220.map");
    ASSERT_NE(first, nullptr);
    const std::string text = Path("again.map");
    ASSERT_TRUE(ExportMap(first, text.c_str()).ok());
    const std::string written = testsupport::ReadWholeFile(text);
    EXPECT_NE(written.find("\"mapversion\" \"220\"\n"), std::string::npos);
    Map* second = Import(text);
    ASSERT_NE(second, nullptr);
    ExpectSameAxes(*first, *second, "through the .MAP text");
    // And a second export writes the same text.
    const std::string twice = Path("twice.map");
    ASSERT_TRUE(ExportMap(second, twice.c_str()).ok());
    EXPECT_EQ(testsupport::ReadWholeFile(twice), written);

    // Through a .vsp file saved as it is, and one whose save snapped it.
    for (bool snap : {false, true}) {
        const std::string vsp = Path(snap ? "snapped.vsp" : "kept.vsp");
        ASSERT_TRUE(SaveMap(second, vsp.c_str(), snap).ok());
        auto loaded = std::make_unique<Map>(vsp.c_str());
        ASSERT_TRUE(LoadMap(loaded.get()).ok());
        const std::string out = Path(snap ? "snapped.map" : "kept.map");
        ASSERT_TRUE(ExportMap(loaded.get(), out.c_str()).ok());
        Map* third = Import(out);
        ASSERT_NE(third, nullptr);
        ExpectSameAxes(*first, *third, snap ? "through a snapped .vsp" : "through a .vsp");
    }
}

TEST_F(Valve220, PlainToValveIsExactAndBackGivesThePlainText) {
    Map* plain = Import(kFixtures + "small.map");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(MapIsValve(*plain));
    const std::string direct = Path("direct.map");
    ASSERT_TRUE(ExportMap(plain, direct.c_str()).ok());
    const std::string directText = testsupport::ReadWholeFile(direct);
    EXPECT_EQ(directText.find('['), std::string::npos);
    EXPECT_EQ(directText.find("mapversion"), std::string::npos);

    const std::string valve = Path("valve.map");
    ASSERT_TRUE(ExportMap(plain, valve.c_str(), ExportForm::Valve).ok());
    const std::string valveText = testsupport::ReadWholeFile(valve);
    EXPECT_NE(valveText.find("\"wad\" \"gfx/base.wad\"\n\"mapversion\" \"220\"\n"), std::string::npos) << valveText;
    Map* axes = Import(valve);
    ASSERT_NE(axes, nullptr);
    const std::vector<const Face*> before = Faces(*plain), after = Faces(*axes);
    ASSERT_EQ(before.size(), after.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_TRUE(after[i]->alignment.hasAxes);
        EXPECT_LE(TexelDifference(*before[i], *after[i]), 1e-4f) << "face " << i;
    }
    // The axes map written in the standard form is the plain map's text again.
    const std::string back = Path("back.map");
    ASSERT_TRUE(testsupport::Quiet(ExportMap(axes, back.c_str(), ExportForm::Standard)));
    EXPECT_EQ(testsupport::ReadWholeFile(back), directText);
}

// A projected face whose corners, moved by a save's snap, pick another axis
// plane than the plane written would be given axes that show that plane no
// texture; it is written with the written plane's projection instead, so that
// its offsets, turn and scales come back (before, the reader dropped the
// axes and the face came back as 0 0 0).
TEST_F(Valve220, AFaceWhoseCornersPickAnotherAxisPlaneKeepsItsNumbersAsAxes) {
    Map* plain = Import(kFixtures + "long-face-snapped-off-its-axis-plane.map");
    ASSERT_NE(plain, nullptr);
    const std::string vsp = Path("snapped.vsp");
    ASSERT_TRUE(SaveMap(plain, vsp.c_str(), true).ok());
    auto loaded = std::make_unique<Map>(vsp.c_str());
    ASSERT_TRUE(LoadMap(loaded.get()).ok());
    const std::string direct = Path("direct.map");
    ASSERT_TRUE(ExportMap(loaded.get(), direct.c_str(), ExportForm::Standard).ok());
    const std::string directText = testsupport::ReadWholeFile(direct);
    ASSERT_NE(directText.find(" base 64 0 32 "), std::string::npos) << directText;

    const std::string valve = Path("valve.map");
    ASSERT_TRUE(ExportMap(loaded.get(), valve.c_str(), ExportForm::Valve).ok());
    Map* axes = Import(valve);
    ASSERT_NE(axes, nullptr);
    for (const Face* face : Faces(*axes)) EXPECT_TRUE(face->alignment.hasAxes);
    const std::string back = Path("back.map");
    ASSERT_TRUE(testsupport::Quiet(ExportMap(axes, back.c_str(), ExportForm::Standard)));
    EXPECT_EQ(testsupport::ReadWholeFile(back), directText);
}

TEST_F(Valve220, TheStandardFormCountsTheFacesThatLoseAShearOrAFreeTurn) {
    Map* map = Import(kFixtures + "valve220.map");
    ASSERT_NE(map, nullptr);
    ExportChanges changes;
    const std::string text = ExportMapText(*map, changes, nullptr, ExportForm::Standard);
    EXPECT_EQ(text.find('['), std::string::npos);
    EXPECT_EQ(text.find("mapversion"), std::string::npos);
    // The room's wall turned by 22.5 degrees and its sheared wall.
    EXPECT_EQ(changes.facesLostShear, 2);
    EXPECT_NE(ExportChangesText(changes).find("2 faces with texture axes lost a shear or a free rotation"),
              std::string::npos);
    EXPECT_TRUE(ExportIsWhole(changes));

    // Every other face shows the same texels in the standard form.
    const std::string path = Path("standard.map");
    testsupport::WriteWholeFile(path, text);
    Map* plain = Import(path);
    ASSERT_NE(plain, nullptr);
    const std::vector<const Face*> before = Faces(*map), after = Faces(*plain);
    ASSERT_EQ(before.size(), after.size());
    int lost = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_FALSE(after[i]->alignment.hasAxes);
        const float difference = TexelDifference(*before[i], *after[i]);
        if (difference > 1e-2f) ++lost;
    }
    EXPECT_EQ(lost, 2);

    // Nothing is counted in the valve form, nor for a plain map.
    ExportChanges valve;
    ExportMapText(*map, valve, nullptr, ExportForm::Valve);
    EXPECT_EQ(valve.facesLostShear, 0);
}

TEST_F(Valve220, TheVersionKeyFollowsTheFormWritten) {
    Map* map = Import(kFixtures + "valve220.map");
    ASSERT_NE(map, nullptr);
    ExportChanges changes;
    // The valve form writes the key once, in its place.
    const std::string valve = ExportMapText(*map, changes, nullptr, ExportForm::Valve);
    EXPECT_NE(valve.find("\"wad\" \"gfx/base.wad\"\n\"mapversion\" \"220\"\n\"message\""), std::string::npos);
    EXPECT_EQ(valve.find("mapversion"), valve.rfind("mapversion"));
    // A map whose key says another version keeps it in the standard form
    // and is given 220 in the valve form.
    map->worldPairs[0].second = "100";
    const std::string other = ExportMapText(*map, changes, nullptr, ExportForm::Standard);
    EXPECT_NE(other.find("\"mapversion\" \"100\"\n"), std::string::npos);
    const std::string given = ExportMapText(*map, changes, nullptr, ExportForm::Valve);
    EXPECT_NE(given.find("\"mapversion\" \"220\"\n"), std::string::npos);
    EXPECT_EQ(given.find("\"100\""), std::string::npos);
}

TEST(ExportFormText, TakesStandardAndValveOnly) {
    ExportForm form = ExportForm::AsMap;
    EXPECT_TRUE(ParseExportForm("standard", form));
    EXPECT_EQ(form, ExportForm::Standard);
    EXPECT_TRUE(ParseExportForm("valve", form));
    EXPECT_EQ(form, ExportForm::Valve);
    for (const char* text : {"", "Valve", "220", "quake"}) EXPECT_FALSE(ParseExportForm(text, form)) << text;
}

TEST_F(Valve220, AFaceTheEditorMadeIsWrittenInTheFormOfItsMap) {
    for (const char* fixture : {"valve220.map", "small.map"}) {
        Map* map = Import(kFixtures + fixture);
        ASSERT_NE(map, nullptr);
        const bool valve = MapIsValve(*map);
        MapObject* box = MakeBoxBrush({1000, 0, 0}, {1064, 64, 64}, nullptr).release();
        map->AddObject(box);
        ExportChanges changes;
        const std::string text = ExportMapText(*map, changes);
        // The new box comes first in the list, so first among the world's brushes.
        const size_t brush = text.find("\n{\n");
        ASSERT_NE(brush, std::string::npos);
        const std::string line = text.substr(brush + 3, text.find('\n', brush + 3) - brush - 3);
        EXPECT_NE(line.find("1064"), std::string::npos) << line;
        EXPECT_EQ(line.find(" [ ") != std::string::npos, valve) << fixture << ": " << line;
        EXPECT_EQ(changes.facesLostShear, 0);
    }
}

namespace {

const char* const kRealMaps[] = {"dm1",  "dm2",  "dm3",  "e1m1", "e1m2", "e1m3",
                                 "e1m4", "e1m5", "e1m6", "e1m7", "e1m8", "start"};

class RealMapsInTextureAxes : public testing::TestWithParam<const char*> {};

std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

}  // namespace

// A real map written with texture axes shows every texel where it was, and
// written back in the standard form gives its own text again, but for faces
// at 45 degrees whose corners pick the other axis plane when read back
// (their numbers then fit that plane exactly: nothing is counted as lost).
TEST_P(RealMapsInTextureAxes, GoThereAndBackExactly) {
    const std::string name = std::string("maps/") + GetParam() + ".map";
    VASP_SKIP_WITHOUT_SHARED_DATA(name);
    testsupport::WorkingDirectory inData(testsupport::SharedDataFolder());
    testsupport::TemporaryFolder folder("realaxes");
    const std::unique_ptr<Map> plain(quaketest::Import(name));
    ASSERT_NE(plain, nullptr);
    ExportChanges changes;
    const std::string direct = ExportMapText(*plain, changes);
    const std::string valvePath = folder.File("valve.map");
    ASSERT_TRUE(ExportMap(plain.get(), valvePath.c_str(), ExportForm::Valve).ok());
    const std::unique_ptr<Map> axes(quaketest::Import(valvePath));
    ASSERT_NE(axes, nullptr);
    ASSERT_EQ(axes->objectCount, plain->objectCount);
    float largest = 0.0f;
    const MapObject* b = axes->objects;
    for (const MapObject* a = plain->objects; a && b; a = a->next, b = b->next) {
        ASSERT_EQ(a->faceCount, b->faceCount);
        for (int32_t j = 0; j < a->faceCount; ++j) {
            EXPECT_TRUE(b->faces[j].alignment.hasAxes);
            largest = std::fmax(largest, TexelDifference(a->faces[j], b->faces[j]));
        }
    }
    EXPECT_LE(largest, 1e-2f);

    ExportChanges back;
    const std::string standard = ExportMapText(*axes, back, nullptr, ExportForm::Standard);
    EXPECT_EQ(back.facesLostShear, 0);
    const std::vector<std::string> before = LinesOf(direct), after = LinesOf(standard);
    ASSERT_EQ(before.size(), after.size());
    size_t differing = 0;
    for (size_t i = 0; i < before.size(); ++i) differing += before[i] != after[i];
    EXPECT_LE(differing, before.size() / 1000);
    std::printf("%-14s texels within %.5f through the axes; %zu of %zu lines differ back in the standard form\n",
                name.c_str(), largest, differing, before.size());
}

INSTANTIATE_TEST_SUITE_P(SharedData, RealMapsInTextureAxes, testing::ValuesIn(kRealMaps),
                         [](const testing::TestParamInfo<const char*>& param) { return std::string(param.param); });

TEST_F(Valve220, QuarterTurnsGiveAxesOfWholeNumbers) {
    // A box whose faces turn their textures by each multiple of 90 degrees:
    // written with texture axes, every component is 0, 1 or -1, not a float
    // sine's remainder such as -4.371139e-08.
    const std::string plain = Path("quarters.map");
    testsupport::WriteWholeFile(plain,
                                "{\n\"classname\" \"worldspawn\"\n{\n"
                                "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) base 0 0 90 1 1\n"
                                "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) base 0 0 180 1 1\n"
                                "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) base 0 0 270 1 1\n"
                                "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) base 0 0 -90 1 1\n"
                                "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) base 0 0 450 1 1\n"
                                "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) base 0 0 -720 1 1\n"
                                "}\n}\n");
    Map* map = Import(plain);
    ASSERT_NE(map, nullptr);
    const std::string valve = Path("quarters-220.map");
    ASSERT_TRUE(ExportMap(map, valve.c_str(), ExportForm::Valve).ok());
    const std::string text = testsupport::ReadWholeFile(valve);
    EXPECT_EQ(text.find("e-"), std::string::npos) << text;
    Map* axes = Import(valve);
    ASSERT_NE(axes, nullptr);
    for (const Face* face : Faces(*axes)) {
        const TextureAlignment& a = face->alignment;
        for (float component : {a.sAxis.x, a.sAxis.y, a.sAxis.z, a.tAxis.x, a.tAxis.y, a.tAxis.z})
            EXPECT_TRUE(component == 0.0f || component == 1.0f || component == -1.0f) << component;
    }
    // Turning the axes on by a quarter keeps them whole.
    TextureAlignment turned = Faces(*axes)[0]->alignment;
    for (int32_t i = 0; i < 3; ++i) TurnOwnAxes(turned, Faces(*axes)[0]->normal, 90.0f);
    for (float component :
         {turned.sAxis.x, turned.sAxis.y, turned.sAxis.z, turned.tAxis.x, turned.tAxis.y, turned.tAxis.z})
        EXPECT_TRUE(component == 0.0f || component == 1.0f || component == -1.0f) << component;
}
