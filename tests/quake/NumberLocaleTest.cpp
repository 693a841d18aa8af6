// .MAP numbers are always written and read with a decimal point, whatever
// numeric locale the process runs in (a GUI toolkit may switch to the user's
// locale, where "%f" would write "0,500000").
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "quake/BrushPolygons.h"
#include "quake/BrushReader.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

// Runs localedef with its output thrown away; true when it made `target`.
bool CompileLocale(const std::string& target) {
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) {
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
        }
        const char* const argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), nullptr};
        ::execvp(argv[0], const_cast<char* const*>(argv));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // localedef may warn (and exit non-zero) about a locale it still wrote.
    return ::access((target + "/LC_NUMERIC").c_str(), R_OK) == 0;
}

// Switches LC_NUMERIC to a locale whose decimal separator is a comma: an
// installed one, or de_DE.UTF-8 compiled once into the temporary folder
// from the locale sources of Debian's locales package (one of the packages
// the build installs), which needs no root. Empty when it worked, otherwise
// what is missing.
std::string UseCommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if (std::setlocale(LC_NUMERIC, name)) return {};
    const std::string folder = testing::TempDir() + "vasp_comma_locale";
    const std::string compiled = folder + "/de_DE.UTF-8";
    if (::access((compiled + "/LC_NUMERIC").c_str(), R_OK) != 0) {
        if (::access("/usr/share/i18n/locales/de_DE", R_OK) != 0)
            return "no locale with a decimal comma is installed, and /usr/share/i18n/locales/de_DE, from "
                   "which one is made, is absent: install the locales package (scripts/install-deps.sh does)";
        // Made beside the folder and moved in whole, as tests running at the
        // same time may be making it too.
        const std::string staging = folder + ".staging." + std::to_string(::getpid());
        std::error_code ignored;
        std::filesystem::create_directories(staging, ignored);
        const bool made = CompileLocale(staging + "/de_DE.UTF-8");
        std::filesystem::create_directories(folder, ignored);
        if (made) std::filesystem::rename(staging + "/de_DE.UTF-8", compiled, ignored);
        std::filesystem::remove_all(staging, ignored);
        if (::access((compiled + "/LC_NUMERIC").c_str(), R_OK) != 0)
            return "localedef could not make de_DE.UTF-8 in " + folder;
    }
    setenv("LOCPATH", folder.c_str(), 1);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return "the de_DE.UTF-8 made in " + folder + " does not load";
    return {};
}

class CommaLocale : public testing::Test {
protected:
    void SetUp() override {
        // The comma locale is made when it is not installed, so these
        // tests never pass by not running.
        const std::string missing = UseCommaLocale();
        ASSERT_TRUE(missing.empty()) << missing;
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        ASSERT_STREQ(probe, "0,5");
    }
    void TearDown() override {
        std::setlocale(LC_NUMERIC, "C");
        unsetenv("LOCPATH");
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
    ASSERT_TRUE(ExportMap(&map, path.c_str()).ok());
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
    ASSERT_TRUE(quakeMap
                    .Parse("{\n\"classname\" \"worldspawn\"\n}\n"
                           "{\n\"classname\" \"info_player_start\"\n\"origin\" \"1.5 -2.25 24.123456789\"\n"
                           "\"angle\" \"22.5\"\n}\n")
                    .ok());
    Map* map = quaketest::Convert(quakeMap);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->startPosition.x, 1.5f);
    EXPECT_EQ(map->startPosition.y, -2.25f);
    EXPECT_EQ(map->startPosition.z, 24.123456789f);
    EXPECT_EQ(map->startYaw, 22.5f);
    delete map;
}
