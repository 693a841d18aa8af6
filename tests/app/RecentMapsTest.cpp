// The recent maps: the list's file read and written (a damaged one ignored
// with one message), the maps opened, imported, saved and exported put at
// its front, the File menu's entries, and a map that is no longer there
// taken off with a message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "document/MapFile.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"

namespace headless = platform::headless;

namespace {

std::vector<std::string> Paths(std::initializer_list<const char*> paths) { return {paths.begin(), paths.end()}; }

TEST(RecentMapsList, TheFileIsAHeaderAndAbsolutePaths) {
    const std::string header = std::string(kRecentMapsHeader) + "\n";
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> paths;
        bool damaged;
    } cases[] = {
        {"empty file", "", {}, false},
        {"header only", header, {}, false},
        {"two maps", header + "/maps/a.vsp\n/maps/b.map\n", Paths({"/maps/a.vsp", "/maps/b.map"}), false},
        {"no last line end", header + "/maps/a.vsp", Paths({"/maps/a.vsp"}), false},
        {"written elsewhere", header + "/maps/a.vsp\r\n", Paths({"/maps/a.vsp"}), false},
        {"twice the same", header + "/a.vsp\n/b.vsp\n/a.vsp\n", Paths({"/b.vsp", "/a.vsp"}), false},
        {"more than eight", header + "/1\n/2\n/3\n/4\n/5\n/6\n/7\n/8\n/9\n",
         Paths({"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}), false},
        {"no header", "/maps/a.vsp\n", {}, true},
        {"another header", "# other list\n/maps/a.vsp\n", {}, true},
        {"a relative path", header + "maps/a.vsp\n", {}, true},
        {"a blank line", header + "/maps/a.vsp\n\n/maps/b.vsp\n", {}, true},
        {"a control character", header + "/maps/a\tb.vsp\n", {}, true},
        {"a NUL byte", header + std::string("/maps/a\0.vsp\n", 13), {}, true},
        {"too long to open", header + "/" + std::string(kMapNameSize - 1, 'x') + "\n", {}, true},
        {"binary",
         std::string("\x7f"
                     "ELF\x02\x01\x01",
                     7),
         {},
         true},
    };
    for (const auto& c : cases) {
        const RecentMapsRead read = ParseRecentMaps(c.text);
        EXPECT_EQ(read.paths, c.paths) << c.what;
        EXPECT_EQ(read.damaged, c.damaged) << c.what;
    }
    EXPECT_EQ(FormatRecentMaps(Paths({"/a.vsp", "/b.map"})), header + "/a.vsp\n/b.map\n");
    EXPECT_EQ(ParseRecentMaps(FormatRecentMaps(Paths({"/a.vsp", "/b.map"}))).paths, Paths({"/a.vsp", "/b.map"}));
}

TEST(RecentMapsList, ANewMapGoesToTheFrontAndTheOldestFallsOff) {
    std::vector<std::string> paths;
    for (const char* path : {"/1", "/2", "/3", "/4", "/5", "/6", "/7", "/8"}) paths = WithRecentMap(paths, path);
    EXPECT_EQ(paths, Paths({"/8", "/7", "/6", "/5", "/4", "/3", "/2", "/1"}));
    EXPECT_EQ(WithRecentMap(paths, "/9"), Paths({"/9", "/8", "/7", "/6", "/5", "/4", "/3", "/2"}));
    EXPECT_EQ(WithRecentMap(paths, "/3"), Paths({"/3", "/8", "/7", "/6", "/5", "/4", "/2", "/1"}));
    EXPECT_EQ(WithoutRecentMap(paths, "/3"), Paths({"/8", "/7", "/6", "/5", "/4", "/2", "/1"}));
    EXPECT_EQ(WithoutRecentMap(paths, "/none"), paths);
}

TEST(RecentMapsList, LabelsAreNumberedWithAmpersandsShown) {
    EXPECT_EQ(RecentMapLabel(0, "/maps/e1m1.map"), "&1 /maps/e1m1.map");
    EXPECT_EQ(RecentMapLabel(7, "/maps/R&D.vsp"), "&8 /maps/R&&D.vsp");
    const std::string longPath = "/home/mapper/projects/episode-one/maps/" + std::string(40, 'm') + "/e1m1.vsp";
    const std::string label = RecentMapLabel(2, longPath);
    EXPECT_EQ(label.substr(0, 3), "&3 ");
    EXPECT_LE(label.size(), 3u + 60u);
    EXPECT_NE(label.find("..."), std::string::npos);
    EXPECT_EQ(label.substr(label.size() - 9), "/e1m1.vsp") << "the file's own name stays";
}

class RecentMapsTest : public shelltest::ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        SetRecentMapsFile(DefaultRecentMapsFile());
    }
    std::string ListFile() const { return Path("config/vasp/recent-maps"); }
    // The File menu's recent entries, as the main window shows them.
    std::vector<std::string> MenuEntries() const {
        std::vector<std::string> labels;
        const platform::MenuBar* menu = headless::WindowMenu(MainWindow());
        if (!menu) return labels;
        for (const platform::MenuItem& item : (*menu)[0].children)
            if (item.id >= CmdRecentMapFirst && item.id < CmdRecentMapFirst + kRecentMapsKept)
                labels.push_back(item.label);
        return labels;
    }
    std::string SaveEmptyMap(const std::string& name) {
        Map map(Path(name).c_str());
        EXPECT_TRUE(SaveMap(&map, map.name).ok());
        return Path(name);
    }
};

TEST_F(RecentMapsTest, EveryMapOpenedImportedSavedOrExportedIsListedNewestFirst) {
    EXPECT_EQ(DefaultRecentMapsFile(), ListFile());
    const std::string opened = SaveEmptyMap("opened.vsp");
    headless::QueueChooserAnswer(opened);
    Command(CmdOpen);
    const std::string imported = CopySmallMap("imported.map");
    headless::QueueChooserAnswer(imported);
    Command(CmdImport);
    headless::QueueChooserAnswer(Path("saved.vsp"));
    Command(CmdSaveAs);
    headless::QueueChooserAnswer(Path("exported.map"));
    Command(CmdExport);
    EXPECT_EQ(RecentMaps(), std::vector<std::string>({Path("exported.map"), Path("saved.vsp"), imported, opened}));
    EXPECT_EQ(testsupport::ReadWholeFile(ListFile()), FormatRecentMaps(RecentMaps()));
    EXPECT_EQ(MenuEntries(), std::vector<std::string>({"&1 " + Path("exported.map"), "&2 " + Path("saved.vsp"),
                                                       "&3 " + imported, "&4 " + opened}));

    // Opening one again brings it to the front. Save of a .vsp map counts too.
    headless::QueueChooserAnswer(opened);
    Command(CmdOpen);
    EXPECT_EQ(RecentMaps().front(), opened);
    Command(CmdSave);
    EXPECT_EQ(RecentMaps().front(), opened);
    EXPECT_EQ(RecentMaps().size(), 4u);

    // A file that could not be read is not listed.
    testsupport::WriteWholeFile(Path("damaged.vsp"), "not a map");
    headless::QueueChooserAnswer(Path("damaged.vsp"));
    Command(CmdOpen);
    EXPECT_EQ(RecentMaps().front(), opened);
}

TEST_F(RecentMapsTest, ChoosingAnEntryOpensOrImportsItAfterTheQuestion) {
    const std::string vsp = SaveEmptyMap("a.vsp");
    const std::string quake = CopySmallMap("b.map");
    NoteRecentMap(vsp);
    NoteRecentMap(quake);
    Command(CmdRecentMapFirst + 1);
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_EQ(std::string(App().currentMap->name), vsp);
    EXPECT_EQ(RecentMaps().front(), vsp);
    Command(CmdRecentMapFirst + 1);
    ASSERT_NE(App().currentMap, nullptr);
    EXPECT_EQ(App().currentMap->workingMapFile, quake) << "imported, as File > Import does";

    // A changed map is asked about first; Cancel keeps it.
    {
        EditScope edit(*App().currentMap);
        App().currentMap->objects->Move(16, 0, 0);
    }
    Map* changed = App().currentMap;
    Command(CmdRecentMapFirst + 1);  // unscripted: Cancel
    EXPECT_EQ(headless::Questions().size(), 1u);
    EXPECT_EQ(App().currentMap, changed);
    Command(CmdRecentMapFirst + 5);  // no such entry: nothing
    EXPECT_EQ(App().currentMap, changed);
}

TEST_F(RecentMapsTest, AMapThatIsGoneIsTakenOffWithAMessage) {
    const std::string kept = SaveEmptyMap("kept.vsp");
    const std::string gone = SaveEmptyMap("gone.vsp");
    NoteRecentMap(kept);
    NoteRecentMap(gone);
    ASSERT_EQ(::unlink(gone.c_str()), 0);
    headless::ClearMessageBoxes();
    Command(CmdRecentMapFirst);
    EXPECT_EQ(App().currentMap, nullptr);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>(
                              {"Recent Maps: " + gone + " is no longer there; it was taken off the recent maps."}));
    EXPECT_EQ(RecentMaps(), std::vector<std::string>({kept}));
    EXPECT_EQ(MenuEntries(), std::vector<std::string>({"&1 " + kept}));
}

TEST_F(RecentMapsTest, ADamagedListIsIgnoredWithOneMessageAndWrittenAfresh) {
    ASSERT_EQ(::mkdir(Path("config").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(Path("config/vasp").c_str(), 0755), 0);
    testsupport::WriteWholeFile(ListFile(), "garbage\x01\x02\n");
    headless::ClearMessageBoxes();
    EXPECT_TRUE(RecentMaps().empty());
    EXPECT_TRUE(RecentMaps().empty());
    platform::SetWindowMenu(MainWindow(), MainWindowMenu());
    ASSERT_EQ(headless::MessageBoxes().size(), 1u) << "once a session";
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "Recent Maps");
    EXPECT_NE(headless::MessageBoxes()[0].text.find(ListFile()), std::string::npos);
    const std::string map = SaveEmptyMap("a.vsp");
    NoteRecentMap(map);
    EXPECT_EQ(RecentMaps(), std::vector<std::string>({map}));
    EXPECT_EQ(headless::MessageBoxes().size(), 1u);
}

TEST_F(RecentMapsTest, AListThatCannotBeWrittenSaysSoOnceAndOpeningGoesOn) {
    testsupport::WriteWholeFile(Path("config"), "a file where the settings folder should be");
    const std::string map = SaveEmptyMap("a.vsp");
    headless::ClearMessageBoxes();
    for (int i = 0; i < 3; ++i) {
        headless::QueueChooserAnswer(map);
        Command(CmdOpen);
        EXPECT_NE(App().currentMap, nullptr);
    }
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text,
              "The list of recent maps could not be written to " + ListFile() + ": Not a directory.");
}

TEST_F(RecentMapsTest, WithoutAFileNothingIsListed) {
    SetRecentMapsFile("");
    NoteRecentMap(SaveEmptyMap("a.vsp"));
    EXPECT_TRUE(RecentMaps().empty());
    EXPECT_TRUE(MenuEntries().empty());
    EXPECT_NE(::access(ListFile().c_str(), F_OK), 0);
}

}  // namespace
