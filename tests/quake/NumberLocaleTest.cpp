// .MAP numbers are always written and read with a decimal point, whatever
// numeric locale the process runs in (a GUI toolkit may switch to the user's
// locale, where "%f" would write "0,500000").
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "TestSupport.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/headless/Headless.h"
#include "quake/BrushPolygons.h"
#include "quake/BrushReader.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

// Switches LC_NUMERIC to a locale whose decimal separator is a comma: an
// installed one, or one compiled once into the temporary folder when the
// locale compiler and its sources are there. False when neither works.
bool UseCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) return true;
    const std::string folder = testing::TempDir() + "vasp_comma_locale";
    const std::string compiled = folder + "/de_DE.UTF-8";
    if (access(compiled.c_str(), F_OK) != 0) {
        if (access("/usr/share/i18n/locales/de_DE", R_OK) != 0) return false;
        const std::string staging = folder + ".staging." + std::to_string(getpid());
        const std::string command = "mkdir -p '" + staging + "' && localedef -i de_DE -f UTF-8 '" + staging +
                                    "/de_DE.UTF-8' >/dev/null 2>&1 && mkdir -p '" + folder + "' && mv '" + staging +
                                    "/de_DE.UTF-8' '" + folder + "/'; rm -rf '" + staging + "'";
        if (std::system(command.c_str()) != 0 && access(compiled.c_str(), F_OK) != 0) return false;
    }
    setenv("LOCPATH", folder.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

class CommaLocale : public testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        if (!UseCommaLocale()) GTEST_SKIP() << "no locale with a decimal comma";
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        ASSERT_STREQ(probe, "0,5");
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
        platform::headless::Reset();
    }
};

}  // namespace

TEST_F(CommaLocale, ExportWritesDecimalPoints) {
    Map map("locale.vsp");
    MapObject* cube = new MapObject(kPrimitiveCube);
    map.AddObject(cube);
    cube->faces[0].alignment.sscale = 0.5f;
    cube->faces[0].alignment.tscale = -2.25f;
    const std::string path = testing::TempDir() + "vasp_locale_export.map";
    ASSERT_EQ(ExportMap(&map, path.c_str()), 1);
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    EXPECT_NE(text.str().find("default.t3d 0 0 0 0.500000 -2.250000\n"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find(','), std::string::npos);
}

TEST_F(CommaLocale, ImportReadsDecimalPoints) {
    // Plane fields on the quick path and on the general one (more digits than
    // the quick path takes), and the origin and angle of the player start.
    BrushPlane plane;
    ASSERT_TRUE(ParsePlaneLine("( 0.5 0 0 ) ( 1 0 0 ) ( 0 1 0 ) T 0 0 0 0.25 0.1234567890123\n", plane));
    EXPECT_EQ(plane.planePoints[0].x, 0.5f);
    EXPECT_EQ(plane.alignment.sscale, 0.25f);
    EXPECT_EQ(plane.alignment.tscale, 0.1234567890123f);

    QuakeMap quakeMap("locale.map");
    ASSERT_TRUE(
        quakeMap.Parse("{\n\"classname\" \"worldspawn\"\n}\n"
                       "{\n\"classname\" \"info_player_start\"\n\"origin\" \"1.5 -2.25 24.123456789\"\n"
                       "\"angle\" \"22.5\"\n}\n"));
    Map* map = ConvertToMap(quakeMap);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->startPosition.x, 1.5f);
    EXPECT_EQ(map->startPosition.y, -2.25f);
    EXPECT_EQ(map->startPosition.z, 24.123456789f);
    EXPECT_EQ(map->startYaw, 22.5f);
    delete map;
}
