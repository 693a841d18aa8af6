// Faces with texture axes of their own in the .vsp file: the tagged block
// after the last solid, written only for a map that has such faces, read
// back bit for bit, and refused when it names no face, one face twice, or
// is followed by other bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/BrushTools.h"
#include "geometry/FaceTextureAxes.h"
#include "geometry/MapObject.h"

namespace {

class MapFileAxes : public testsupport::HeadlessTest {
protected:
    // Two boxes; the second box's faces 1 and 4 get axes of their own.
    void Fill(Map& map, bool withAxes) {
        map.AddObject(MakeBoxBrush({0, 0, 0}, {64, 64, 64}, nullptr).release());
        MapObject* second = MakeBoxBrush({128, 0, 0}, {192, 64, 64}, nullptr).release();
        if (withAxes)
            for (int32_t j : {1, 4}) {
                Face& face = second->faces[j];
                face.alignment = WithOwnAxes(face.alignment, face.normal);
                face.alignment.sAxis = {0.70710677f, 0.1f, 0.70710677f};
                face.alignment.tAxis = {-0.2f, 0.5f, -0.8660254f};
                face.alignment.soffs = 3.25f;
            }
        second->Update();
        map.AddObject(second);
    }

    std::vector<unsigned char> Image(bool withAxes) {
        Map map("axes.vsp");
        Fill(map, withAxes);
        return MapFileImage(map);
    }

    // Loads the bytes as a .vsp file; the map when it loads.
    std::unique_ptr<Map> Load(const std::vector<unsigned char>& bytes, Result* result = nullptr) {
        const std::string path = folder_.File("load.vsp");
        testsupport::WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
        auto map = std::make_unique<Map>(path.c_str());
        Result loaded = LoadMap(map.get());
        const bool ok = loaded.ok();
        if (result) *result = std::move(loaded);
        return ok ? std::move(map) : nullptr;
    }

    testsupport::TemporaryFolder folder_{"vsp-axes"};
};

size_t Find(const std::vector<unsigned char>& bytes, const char* tag) {
    for (size_t i = 0; i + 4 <= bytes.size(); ++i)
        if (std::memcmp(&bytes[i], tag, 4) == 0) return i;
    return std::string::npos;
}

void PutInt(std::vector<unsigned char>& bytes, size_t at, int32_t value) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<unsigned char>(static_cast<uint32_t>(value) >> (8 * k));
}

}  // namespace

TEST_F(MapFileAxes, AMapWithoutAxesIsWrittenWithoutTheBlock) {
    const std::vector<unsigned char> plain = Image(false);
    EXPECT_EQ(Find(plain, "AXES"), std::string::npos);
    // The block is all that the axes add: 4 tag bytes, a length, a count and
    // two records of 32 bytes.
    const std::vector<unsigned char> axes = Image(true);
    const size_t at = Find(axes, "AXES");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(axes.size(), at + 4 + 4 + 4 + 2 * 32);
}

TEST_F(MapFileAxes, TheAxesComeBackBitForBit) {
    Map map("axes.vsp");
    Fill(map, true);
    const std::string path = folder_.File("kept.vsp");
    ASSERT_TRUE(SaveMap(&map, path.c_str(), false).ok());
    Map loaded(path.c_str());
    ASSERT_TRUE(LoadMap(&loaded).ok());
    ASSERT_EQ(loaded.objectCount, 2);
    int withAxes = 0;
    for (const MapObject* a = map.objects; a; a = a->next) {
        // The load reverses the list: find the solid of the same corners.
        const MapObject* b = loaded.objects;
        while (b && b->vertices[0].x != a->vertices[0].x) b = b->next;
        ASSERT_NE(b, nullptr);
        for (int32_t j = 0; j < a->faceCount; ++j) {
            EXPECT_TRUE(SameAlignmentBits(a->faces[j].alignment, b->faces[j].alignment)) << j;
            withAxes += b->faces[j].alignment.hasAxes;
            for (int32_t k = 0; k < 2 * b->faces[j].vertexCount; ++k)
                EXPECT_EQ(a->faces[j].texCoords[k], b->faces[j].texCoords[k]);
        }
    }
    EXPECT_EQ(withAxes, 2);
    // Saving the loaded map again gives the same bytes (the list order aside,
    // which a second load puts back).
    const std::string again = folder_.File("again.vsp");
    ASSERT_TRUE(SaveMap(&loaded, again.c_str(), false).ok());
    Map twice(again.c_str());
    ASSERT_TRUE(LoadMap(&twice).ok());
    EXPECT_EQ(MapFileImage(twice), MapFileImage(map));
}

TEST_F(MapFileAxes, ADamagedBlockIsRefusedAndLoadsNothing) {
    const std::vector<unsigned char> good = Image(true);
    const size_t at = Find(good, "AXES");
    ASSERT_NE(at, std::string::npos);
    const size_t first = at + 12;  // the first record: solid, face, axes
    struct Damage {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    std::vector<Damage> damages;
    auto with = [&](const char* what, size_t offset, int32_t value) {
        std::vector<unsigned char> bytes = good;
        PutInt(bytes, offset, value);
        damages.push_back({what, bytes});
    };
    with("a solid beyond the map", first, 2);
    with("a negative solid", first, -1);
    with("a face beyond the solid", first + 4, 6);
    with("the same face twice", first + 32 + 4, 1);
    with("a count larger than the block", at + 8, 3);
    with("a length beyond the file", at + 4, 1000);
    std::vector<unsigned char> trailing = good;
    trailing.push_back(0);
    damages.push_back({"a byte after the block", trailing});
    std::vector<unsigned char> twice = good;
    twice.insert(twice.end(), good.begin() + static_cast<long>(at), good.end());
    damages.push_back({"the block twice", twice});
    for (const Damage& damage : damages) {
        Result result;
        EXPECT_EQ(Load(damage.bytes, &result), nullptr) << damage.what;
        EXPECT_FALSE(result.ok()) << damage.what;
    }
    EXPECT_NE(Load(good), nullptr);
}
