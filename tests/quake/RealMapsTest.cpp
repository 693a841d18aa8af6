// Every real map of the shared data imports with its WAD textures and comes
// back as the README promises: exported and imported again, each face through
// the plane line it was read with and every solid within 0.05 units, the same
// texture names and alignment, every key and value; through a .vsp save and
// load first, within a unit of the snapped corners with the alignment the
// save snapped; and a second pass through the .vsp file moves no solid the
// first pass gave back to its snapped corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "QuakeTestSupport.h"
#include "SharedData.h"
#include "SolidDistance.h"
#include "TestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"
#include "texture/TextureLibrary.h"

namespace {

// The maps of the shared data by name, so that each is a test of its own
// and skips on its own when its file is absent.
const char* const kMapNames[] = {"dm1",  "dm2",  "dm3",  "e1m1", "e1m2", "e1m3",
                                 "e1m4", "e1m5", "e1m6", "e1m7", "e1m8", "start"};

// README: "A .vsp save snaps what it writes: corners to whole units, texture
// offsets and rotation to 1/16, scales to 1/1600": half a step either way (a
// little more for the scale, whose snap multiplies in single precision).
constexpr float kSnappedOffset = 1.0f / 32.0f;
constexpr float kSnappedScale = 1.0f / 3200.0f + 1e-6f;
// README: "every corner compared with the solid's: within 0.05 unit for a
// solid as read, 1 unit for one whose corners a save snapped".
constexpr float kAsRead = 0.05f;
constexpr float kSnapped = 1.0f;

std::vector<MapObject*> ListOrder(const Map& map) {
    std::vector<MapObject*> list;
    for (MapObject* o = map.objects; o; o = o->next) list.push_back(o);
    return list;
}

// The solids of a map in the order the export writes them: the world's,
// then each entity's.
std::vector<MapObject*> ExportOrder(const Map& map) {
    std::vector<MapObject*> list;
    for (MapObject* o = map.objects; o; o = o->next)
        if (!o->entity) list.push_back(o);
    for (Entity* e = map.entities; e; e = e->next)
        for (BrushNode* node = e->brushes; node; node = node->next) list.push_back(node->object);
    return list;
}

// What a face shows: its texture name and alignment.
struct FaceLook {
    std::string texture;
    TextureAlignment alignment;
};

FaceLook LookOf(const Face& face) { return {face.texture ? face.texture->name : "", face.alignment}; }

// README: "every face keeps the spelling its map gave": names compare
// case and all (the maps spell some names two ways, and the maps read before
// in this process other ways again).
bool SameName(const std::string& a, const std::string& b) { return a == b; }

bool SameLook(const FaceLook& a, const FaceLook& b, float offsetStep, float scaleStep) {
    return SameName(a.texture, b.texture) && std::fabs(a.alignment.soffs - b.alignment.soffs) <= offsetStep &&
           std::fabs(a.alignment.toffs - b.alignment.toffs) <= offsetStep &&
           std::fabs(a.alignment.rot - b.alignment.rot) <= offsetStep &&
           std::fabs(a.alignment.sscale - b.alignment.sscale) <= scaleStep &&
           std::fabs(a.alignment.tscale - b.alignment.tscale) <= scaleStep;
}

std::string Describe(const FaceLook& look) {
    std::ostringstream text;
    text << look.texture << " " << look.alignment.soffs << " " << look.alignment.toffs << " " << look.alignment.rot
         << " " << look.alignment.sscale << " " << look.alignment.tscale;
    return text.str();
}

// Solid by solid (the lists in corresponding order): every vertex within
// `tolerance` of the other solid's, and each face of `after` showing what a
// face of `before` showed, within the given steps (face by face when both
// have as many faces; else, README: "the face is split into triangles
// through its own corners (the brush then comes back with more faces)",
// each face of `after` as some face of `before`). The largest vertex distance.
float CompareSolids(const std::vector<MapObject*>& before, const std::vector<MapObject*>& after, float tolerance,
                    float offsetStep, float scaleStep) {
    EXPECT_EQ(after.size(), before.size());
    float worst = 0.0f;
    int32_t reported = 0;  // a fault on every face of a map says no more than the first few
    for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
        const MapObject& a = *before[i];
        const MapObject& b = *after[i];
        const float distance = quaketest::VertexDistance(a, b);
        worst = std::max(worst, distance);
        if (distance > tolerance && reported++ < 10) ADD_FAILURE() << "solid " << i << " moved " << distance;
        const bool split = b.faceCount > a.faceCount;
        EXPECT_TRUE(b.faceCount == a.faceCount || split) << "solid " << i;
        for (int32_t f = 0; f < b.faceCount && reported < 10; ++f) {
            const FaceLook look = LookOf(b.faces[f]);
            bool same = false;
            if (!split && f < a.faceCount) same = SameLook(LookOf(a.faces[f]), look, offsetStep, scaleStep);
            for (int32_t g = 0; split && !same && g < a.faceCount; ++g)
                same = SameLook(LookOf(a.faces[g]), look, offsetStep, scaleStep);
            if (same) continue;
            ++reported;
            ADD_FAILURE() << "solid " << i << " face " << f << " shows " << Describe(look)
                          << (f < a.faceCount ? ", was " + Describe(LookOf(a.faces[f])) : std::string());
        }
    }
    return worst;
}

// An entity as a mapper sees it: its pairs in order and how many brushes it owns.
struct EntityText {
    std::vector<std::pair<std::string, std::string>> pairs;
    int32_t brushes = 0;
    bool operator==(const EntityText& other) const { return pairs == other.pairs && brushes == other.brushes; }
};

std::vector<EntityText> Entities(const Map& map) {
    std::vector<EntityText> list;
    for (const Entity* e = map.entities; e; e = e->next) {
        EntityText text;
        for (int32_t i = 0; i < e->pairCount; ++i) text.pairs.emplace_back(e->keys[i], e->values[i]);
        text.brushes = e->brushCount;
        list.push_back(text);
    }
    return list;
}

void CompareEntities(const std::vector<EntityText>& before, const std::vector<EntityText>& after) {
    ASSERT_EQ(after.size(), before.size());
    int32_t reported = 0;
    for (size_t i = 0; i < before.size() && reported < 10; ++i) {
        if (after[i] == before[i]) continue;
        ++reported;
        std::string text;
        for (const auto& pair : before[i].pairs) text += " \"" + pair.first + "\" \"" + pair.second + "\"";
        text += " brushes " + std::to_string(before[i].brushes) + "\n  came back as";
        for (const auto& pair : after[i].pairs) text += " \"" + pair.first + "\" \"" + pair.second + "\"";
        text += " brushes " + std::to_string(after[i].brushes);
        ADD_FAILURE() << "entity " << i << ":" << text;
    }
}

// The three points of every plane line of a .MAP text ("x y z x y z x y z",
// the numbers as the text gives them).
std::vector<std::string> PlanePoints(const std::string& text) {
    std::vector<std::string> points;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find_first_not_of(' ');
        if (open == std::string::npos || line[open] != '(') continue;
        std::string numbers = line.substr(open, line.rfind(')') - open);
        std::replace(numbers.begin(), numbers.end(), '(', ' ');
        std::replace(numbers.begin(), numbers.end(), ')', ' ');
        std::istringstream words(numbers);
        std::string word, joined;
        while (words >> word) joined += (joined.empty() ? "" : " ") + word;
        points.push_back(joined);
    }
    return points;
}

// The texture names of the plane lines of a .MAP text, as spelled there
// (the import leaves out a face that bounds nothing, so the counts may differ).
std::set<std::string> PlaneTextures(const std::string& text) {
    std::set<std::string> names;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find_first_not_of(' ');
        if (open == std::string::npos || line[open] != '(') continue;
        std::istringstream words(line.substr(line.rfind(')') + 1));
        std::string name;
        if (words >> name) names.insert(name);
    }
    return names;
}

// The corners of a solid rounded to whole units, as a save snaps them.
std::multiset<std::tuple<float, float, float>> SnappedCorners(const MapObject& solid) {
    std::multiset<std::tuple<float, float, float>> corners;
    for (int32_t i = 0; i < solid.vertexCount; ++i)
        corners.insert({std::nearbyint(solid.vertices[i].x), std::nearbyint(solid.vertices[i].y),
                        std::nearbyint(solid.vertices[i].z)});
    return corners;
}

// The most faces that meet at one corner of the solid.
int32_t CrowdedCorner(const MapObject& solid) {
    std::vector<int32_t> faces(static_cast<size_t>(solid.vertexCount), 0);
    for (int32_t j = 0; j < solid.faceCount; ++j)
        for (int32_t k = 0; k < solid.faces[j].vertexCount; ++k)
            ++faces[static_cast<size_t>(solid.faces[j].indices[k])];
    return faces.empty() ? 0 : *std::max_element(faces.begin(), faces.end());
}

class RealMaps : public testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(RealMaps, ComeBackWhole) {
    const std::string name = std::string("maps/") + GetParam() + ".map";
    VASP_SKIP_WITHOUT_SHARED_DATA(name);
    // The maps name their WADs relative to the data folder.
    testsupport::WorkingDirectory inData(testsupport::SharedDataFolder());
    testsupport::TemporaryFolder folder("realmaps");
    const std::string exported = folder.File("again.map");
    const std::string saved = folder.File("saved.vsp");

    std::vector<std::string> diagnostics;
    const std::unique_ptr<Map> first(quaketest::Import(name, &diagnostics));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(diagnostics.empty());
    EXPECT_GT(first->objectCount, 100);
    EXPECT_NE(first->wadName[0], '\0');
    EXPECT_FALSE(first->worldPairs.empty());
    int wadTextures = 0;
    for (MapObject* o = first->objects; o; o = o->next)
        for (int32_t f = 0; f < o->faceCount; ++f) wadTextures += o->faces[f].texture && o->faces[f].texture->fromWad;
    EXPECT_GT(wadTextures, first->CountFaces() / 2);

    // Direct: every face goes out through the plane line it was read with
    // (the very numbers of the file), and comes back on it with its texture
    // and alignment as read; nothing to report.
    ASSERT_TRUE(testsupport::Quiet(ExportMap(first.get(), exported.c_str())));
    const std::vector<std::string> own = PlanePoints(testsupport::ReadWholeFile(name));
    const std::set<std::string> ownSet(own.begin(), own.end());
    const std::vector<std::string> written = PlanePoints(testsupport::ReadWholeFile(exported));
    EXPECT_EQ(static_cast<int32_t>(written.size()), first->CountFaces());
    int32_t foreign = 0;
    for (const std::string& points : written) foreign += ownSet.count(points) ? 0 : 1;
    EXPECT_EQ(foreign, 0);
    // Each face's texture name as the map spelled it, whatever other maps
    // read before spelled it.
    const std::set<std::string> ownTextures = PlaneTextures(testsupport::ReadWholeFile(name));
    EXPECT_TRUE(PlaneTextures(testsupport::ReadWholeFile(exported)) == ownTextures);
    const std::unique_ptr<Map> second(quaketest::Import(exported, &diagnostics));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(diagnostics.empty());
    EXPECT_STREQ(second->wadName, first->wadName);
    EXPECT_EQ(second->worldPairs, first->worldPairs);
    const float direct = CompareSolids(ListOrder(*first), ListOrder(*second), kAsRead, 0.0f, 0.0f);
    CompareEntities(Entities(*first), Entities(*second));

    // Through the editor's own file: saved (snapped), loaded, exported. The
    // save snaps the map it writes, so a second import of the file is saved
    // and the first kept to compare with. The load lists solids and entities
    // in the reverse of the order saved.
    {
        const std::unique_ptr<Map> saving(quaketest::Import(name, &diagnostics));
        ASSERT_NE(saving, nullptr);
        ASSERT_TRUE(testsupport::Quiet(SaveMap(saving.get(), saved.c_str(), true)));
    }
    Map loaded(saved.c_str());
    ASSERT_TRUE(testsupport::Quiet(LoadMap(&loaded)));
    EXPECT_STREQ(loaded.wadName, first->wadName);
    EXPECT_EQ(loaded.worldPairs, first->worldPairs);
    std::vector<MapObject*> savedOrder = ListOrder(loaded);
    std::reverse(savedOrder.begin(), savedOrder.end());
    const float snapped =
        CompareSolids(ListOrder(*first), savedOrder, std::sqrt(0.75f) + 1e-4f, kSnappedOffset, kSnappedScale);
    std::vector<EntityText> loadedEntities = Entities(loaded);
    std::reverse(loadedEntities.begin(), loadedEntities.end());
    CompareEntities(Entities(*first), loadedEntities);

    // Every solid comes back within a unit of its snapped corners, which
    // the export checks itself: nothing to report. The loaded map's
    // alignment is written as it is.
    ASSERT_TRUE(testsupport::Quiet(ExportMap(&loaded, exported.c_str())));
    EXPECT_TRUE(PlaneTextures(testsupport::ReadWholeFile(exported)) == ownTextures);
    const std::unique_ptr<Map> third(quaketest::Import(exported, &diagnostics));
    ASSERT_NE(third, nullptr);
    const std::vector<MapObject*> thirdOrder = ListOrder(*third);
    EXPECT_TRUE(diagnostics.empty());
    EXPECT_STREQ(third->wadName, first->wadName);
    EXPECT_EQ(third->worldPairs, first->worldPairs);
    const std::vector<MapObject*> throughOrder = ExportOrder(loaded);
    const float throughFile = CompareSolids(throughOrder, ListOrder(*third), kSnapped, 0.0f, 0.0f);
    // And within a unit of the solids as first imported, before the snap.
    std::map<const MapObject*, const MapObject*> imported;
    const std::vector<MapObject*> firstOrder = ListOrder(*first);
    for (size_t i = 0; i < savedOrder.size() && i < firstOrder.size(); ++i) imported[savedOrder[i]] = firstOrder[i];
    float fromImport = 0.0f;
    int32_t farFromImport = 0;
    for (size_t i = 0; i < throughOrder.size() && i < thirdOrder.size(); ++i) {
        const float distance = quaketest::VertexDistance(*imported[throughOrder[i]], *thirdOrder[i]);
        fromImport = std::max(fromImport, distance);
        if (distance > kSnapped && farFromImport++ < 10)
            ADD_FAILURE() << "solid " << i << " came back " << distance << " from the import";
    }
    CompareEntities(Entities(loaded), Entities(*third));

    // A second pass through the .vsp file: every solid the first pass gave
    // back rounds to its snapped corners (those where four or more faces
    // meet too), snaps to them again, and is written and read back as the
    // first pass wrote it.
    std::vector<uint8_t> settled(thirdOrder.size(), 0);
    int32_t unsettled = 0;
    for (size_t i = 0; i < thirdOrder.size() && i < throughOrder.size(); ++i) {
        settled[i] = SnappedCorners(*thirdOrder[i]) == SnappedCorners(*throughOrder[i]);
        if (settled[i]) continue;
        if (unsettled++ < 10)
            ADD_FAILURE() << "solid " << i << " did not settle (" << CrowdedCorner(*throughOrder[i])
                          << " faces at its most crowded corner)";
    }
    // (The save snaps the map it writes: a map read again from the same
    // export is saved, the third kept as the first pass gave it.)
    const std::string savedAgain = folder.File("again.vsp");
    {
        const std::unique_ptr<Map> saving(quaketest::Import(exported, &diagnostics));
        ASSERT_NE(saving, nullptr);
        ASSERT_TRUE(testsupport::Quiet(SaveMap(saving.get(), savedAgain.c_str(), true)));
    }
    Map reloaded(savedAgain.c_str());
    ASSERT_TRUE(testsupport::Quiet(LoadMap(&reloaded)));
    std::vector<MapObject*> reloadedOrder = ListOrder(reloaded);
    std::reverse(reloadedOrder.begin(), reloadedOrder.end());
    ASSERT_EQ(reloadedOrder.size(), thirdOrder.size());
    ASSERT_TRUE(testsupport::Quiet(ExportMap(&reloaded, exported.c_str())));
    const std::unique_ptr<Map> fourth(quaketest::Import(exported, &diagnostics));
    ASSERT_NE(fourth, nullptr);
    const std::vector<MapObject*> fourthOrder = ListOrder(*fourth);
    const std::vector<MapObject*> reloadedExport = ExportOrder(reloaded);
    ASSERT_EQ(fourthOrder.size(), reloadedExport.size());
    // The pass's export writes the reloaded map's solids in its order; each
    // is found again among the third map's by its corners (solids on the
    // same corners, brushes given twice, against the nearest of them).
    float secondPass = 0.0f;
    int32_t moved = 0;
    for (size_t i = 0; i < fourthOrder.size(); ++i) {
        const auto corners = SnappedCorners(*reloadedExport[i]);
        float distance = INFINITY;
        for (size_t j = 0; j < thirdOrder.size(); ++j)
            if (settled[j] && SnappedCorners(*thirdOrder[j]) == corners)
                distance = std::min(distance, quaketest::VertexDistance(*fourthOrder[i], *thirdOrder[j]));
        if (!(distance < INFINITY)) {
            // Reported above: the first pass did not settle it.
            if (unsettled == 0 && moved++ < 10) ADD_FAILURE() << "solid " << i << " is on corners of no solid before";
            continue;
        }
        secondPass = std::max(secondPass, distance);
        if (distance > 0.01f && moved++ < 10) ADD_FAILURE() << "solid " << i << " moved again by " << distance;
    }
    std::printf(
        "%-14s objects %5d entities %4d  farthest vertex: exported %.4f, saved %.4f, through .vsp %.4f "
        "(%.4f from the import), second pass %.4f (%d not settled)\n",
        name.c_str(), first->objectCount, first->entityCount, direct, snapped, throughFile, fromImport, secondPass,
        unsettled);
}

INSTANTIATE_TEST_SUITE_P(SharedData, RealMaps, testing::ValuesIn(kMapNames),
                         [](const testing::TestParamInfo<const char*>& param) { return std::string(param.param); });
