// Finding a map's WAD: the current directory first, then the map's folder
// and its parent, by the name as given or by the last two parts of an
// absolute Windows or Unix path.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "texture/MapWadLookup.h"

namespace {

// quake/ holds maps/ (the map's folder); the working directory is work/.
class MapWadLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"work", "quake", "quake/maps", "quake/gfx", "quake/maps/gfx", "work/gfx"})
            ::mkdir(root_.File(folder).c_str(), 0755);
    }
    void Put(const std::string& path) const { testsupport::WriteWholeFile(root_.File(path), "WAD2"); }
    std::string MapPath() const { return root_.File("quake/maps/x.map"); }
    std::string Path(const std::string& path) const { return root_.File(path); }

    testsupport::TemporaryFolder root_{"wadlookup"};
};

}  // namespace

TEST_F(MapWadLookupTest, FirstHitWinsAndAMissKeepsTheName) {
    const struct {
        const char* wadName;
        std::vector<std::string> files;  // relative to the root
        std::string found;               // relative to the root; "" for the name unchanged
    } cases[] = {
        // Relative to the current directory, as the map says.
        {"gfx/base.wad", {"work/gfx/base.wad", "quake/gfx/base.wad"}, "work/gfx/base.wad"},
        // Then beside the map, then beside the map's folder.
        {"gfx/base.wad", {"quake/maps/gfx/base.wad", "quake/gfx/base.wad"}, "quake/maps/gfx/base.wad"},
        {"gfx/base.wad", {"quake/gfx/base.wad"}, "quake/gfx/base.wad"},
        // A Windows path, relative or absolute (by its last two parts).
        {"gfx\\base.wad", {"quake/gfx/base.wad"}, "quake/gfx/base.wad"},
        {"C:\\QUAKE\\id1\\gfx\\base.wad", {"quake/gfx/base.wad"}, "quake/gfx/base.wad"},
        {"d:/quake/gfx/base.wad", {"quake/maps/gfx/base.wad"}, "quake/maps/gfx/base.wad"},
        {"C:\\base.wad", {"quake/base.wad"}, "quake/base.wad"},
        // An absolute Unix path that is not there, by its last two parts.
        {"/home/someone/quake/gfx/base.wad", {"quake/gfx/base.wad"}, "quake/gfx/base.wad"},
        // Parts matched without regard to case where not there as written.
        {"C:\\QUAKE\\ID1\\GFX\\BASE.WAD", {"quake/gfx/base.wad"}, "quake/gfx/base.wad"},
        {"GFX/Base.Wad", {"quake/maps/gfx/base.wad"}, "quake/maps/gfx/base.wad"},
        {"gfx/BASE.wad", {"quake/gfx/BASE.wad", "quake/maps/gfx/base.wad"}, "quake/gfx/BASE.wad"},
        // A list: the first WAD found, each piece looked up as a name of its own.
        {"gfx/missing.wad; C:\\quake\\gfx\\base.wad;gfx/other.wad",
         {"quake/gfx/base.wad", "quake/gfx/other.wad"},
         "quake/gfx/base.wad"},
        {";;gfx/base.wad;", {"quake/maps/gfx/base.wad"}, "quake/maps/gfx/base.wad"},
        {"gfx/a.wad;gfx/b.wad", {}, ""},
        // Misses: the name stays as the map gives it.
        {"gfx/base.wad", {}, ""},
        {"gfx/base.wad", {"quake/maps/base.wad"}, ""},
        {"C:\\QUAKE\\id1\\gfx\\base.wad", {"work/gfx/base.wad"}, ""},
        {"", {"quake/gfx/base.wad"}, ""},
    };
    for (const auto& c : cases) {
        SetUp();
        for (const std::string& file : c.files) Put(file);
        {
            testsupport::WorkingDirectory work(Path("work"));
            const std::string expected = c.found.empty()                  ? c.wadName
                                         : c.found.rfind("work/", 0) == 0 ? c.found.substr(5)
                                                                          : Path(c.found);
            EXPECT_EQ(FindMapWad(c.wadName, MapPath()), expected)
                << c.wadName << " with " << c.files.size() << " files";
        }
        for (const std::string& file : c.files) ::unlink(Path(file).c_str());
    }
}

TEST_F(MapWadLookupTest, AnAbsolutePathThatExistsIsTakenAsItIs) {
    Put("quake/gfx/base.wad");
    Put("quake/maps/gfx/base.wad");
    testsupport::WorkingDirectory work(Path("work"));
    EXPECT_EQ(FindMapWad(Path("quake/gfx/base.wad"), MapPath()), Path("quake/gfx/base.wad"));
    // A map named without a folder lies in the current directory.
    Put("work/gfx/base.wad");
    EXPECT_EQ(FindMapWad("gfx/base.wad", "x.map"), "gfx/base.wad");
    EXPECT_EQ(FindMapWad("gfx\\base.wad", "x.map"), "./gfx/base.wad");
}
