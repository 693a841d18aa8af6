// A Quake map as the working file: the map imported from a .map, or last
// exported to one, keeps that path; File > Export Again (Ctrl+Shift+E, in
// the main window or a map window) writes there without a chooser, and what
// it writes counts as saved. Save still writes only .vsp files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ShellTestSupport.h"
#include "document/MapHistory.h"
#include "geometry/MapObject.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace headless = platform::headless;
using platform::BoxAnswer;

namespace {

class WorkingMapFileTest : public shelltest::ShellFixture {
protected:
    Map* Import(const std::string& path) {
        headless::QueueChooserAnswer(path);
        Command(CmdImport);
        headless::ClearMessageBoxes();  // the fixture's brush that cannot be built
        return App().currentMap;
    }
    static void Edit(Map& map) {
        EditScope edit(map);
        map.objects->Move(16, 0, 0);
    }
};

TEST_F(WorkingMapFileTest, AnImportedMapIsExportedAgainWhereItCameFromAndCountsAsSaved) {
    const std::string path = CopySmallMap("e1m1.map");
    Map* map = Import(path);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->workingMapFile, path);
    const std::string before = testsupport::ReadWholeFile(path);
    Edit(*map);
    ASSERT_TRUE(HasUnsavedChanges(*map));

    const size_t choosers = headless::ChooserRequests().size();
    Command(CmdExportAgain);
    EXPECT_EQ(headless::ChooserRequests().size(), choosers) << "no chooser";
    EXPECT_NE(testsupport::ReadWholeFile(path), before);
    EXPECT_FALSE(HasUnsavedChanges(*map));
    EXPECT_TRUE(CanUndo(*map)) << "the history stays";
    Command(CmdClose);
    EXPECT_TRUE(headless::Questions().empty()) << "written: nothing to ask";
    EXPECT_EQ(App().currentMap, nullptr);
}

TEST_F(WorkingMapFileTest, AnExportElsewhereMovesTheWorkingFileThere) {
    Map* map = Import(CopySmallMap("e1m1.map"));
    ASSERT_NE(map, nullptr);
    Edit(*map);
    headless::QueueChooserAnswer(Path("copy.map"));
    Command(CmdExport);
    EXPECT_EQ(map->workingMapFile, Path("copy.map"));
    EXPECT_FALSE(HasUnsavedChanges(*map));
    Edit(*map);
    const std::string exported = testsupport::ReadWholeFile(Path("copy.map"));
    Command(CmdExportAgain);
    EXPECT_NE(testsupport::ReadWholeFile(Path("copy.map")), exported);
    EXPECT_FALSE(HasUnsavedChanges(*map));

    // A .vsp name is refused as before and moves nothing.
    headless::ClearMessageBoxes();
    headless::QueueChooserAnswer(Path("copy.vsp"));
    Command(CmdExport);
    EXPECT_EQ(map->workingMapFile, Path("copy.map"));
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].text, kExportAsVspText);
}

TEST_F(WorkingMapFileTest, AReadOnlyQuakeMapIsNotReplacedByExportOrExportAgain) {
    const std::string path = CopySmallMap("e1m1.map");
    Map* map = Import(path);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const std::string before = testsupport::ReadWholeFile(path);
    Edit(*map);
    for (const int32_t command : {CmdExportAgain, CmdExport}) {
        SCOPED_TRACE(command);
        headless::ClearMessageBoxes();
        if (command == CmdExport) headless::QueueChooserAnswer(path);
        Command(command);
        // Refused as a folder that cannot be written is: the file and the
        // map's unsaved changes stay.
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(headless::MessageBoxes()[0].caption, "ExportMap");
        EXPECT_EQ(headless::MessageBoxes()[0].text, "Couldn't save map");
        EXPECT_EQ(testsupport::ReadWholeFile(path), before);
        EXPECT_TRUE(HasUnsavedChanges(*map));
    }
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    ::chmod(path.c_str(), 0644);
}

TEST_F(WorkingMapFileTest, WithoutAWorkingFileExportAgainAsksForOne) {
    NewMap(Path("new.vsp"));
    Map* map = App().currentMap;
    map->AddObject(new MapObject(kPrimitiveCube));
    Command(CmdExportAgain);  // the chooser is cancelled
    ASSERT_EQ(headless::ChooserRequests().size(), 1u);
    EXPECT_EQ(headless::ChooserRequests()[0].title, "Export Quake Map");
    EXPECT_TRUE(map->workingMapFile.empty());
    headless::QueueChooserAnswer(Path("new.map"));
    Command(CmdExportAgain);
    EXPECT_EQ(map->workingMapFile, Path("new.map"));
    EXPECT_FALSE(testsupport::ReadWholeFile(Path("new.map")).empty());
    // Save keeps writing the .vsp file of the map's own name.
    Command(CmdSave);
    EXPECT_FALSE(testsupport::ReadWholeFile(Path("new.vsp")).empty());
    EXPECT_EQ(headless::ChooserRequests().size(), 2u);

    App().currentMap = nullptr;
    DestroyMap(map);
    Command(CmdExportAgain);  // no map: nothing at all
    EXPECT_EQ(headless::ChooserRequests().size(), 2u);
}

TEST_F(WorkingMapFileTest, TheKeyWorksInTheMainWindowAndInAMapWindow) {
    const std::string path = CopySmallMap("e1m1.map");
    Map* map = Import(path);
    ASSERT_NE(map, nullptr);
    OpenView(*map, ViewKind::Top);
    const platform::WindowHandle mapWindow = FirstView(*map)->window;
    for (platform::WindowHandle window : {mapWindow, MainWindow()}) {
        Edit(*map);
        const std::string before = testsupport::ReadWholeFile(path);
        headless::PostKey(window, 'E', platform::ModControl | platform::ModShift);
        headless::PumpPending(&ShellAccelerators());
        EXPECT_NE(testsupport::ReadWholeFile(path), before) << window;
        EXPECT_FALSE(HasUnsavedChanges(*map)) << window;
    }
    // Ctrl+E alone is still the map window's Entities scope.
    headless::PostKey(mapWindow, 'E', platform::ModControl);
    headless::PumpPending(&ShellAccelerators());
    EXPECT_EQ(FirstView(*map)->scope, Scope::Entities);
}

TEST_F(WorkingMapFileTest, YesToSaveChangesWritesAQuakeMapWhereItLives) {
    const std::string path = CopySmallMap("e1m1.map");
    Map* map = Import(path);
    ASSERT_NE(map, nullptr);
    Edit(*map);
    const std::string before = testsupport::ReadWholeFile(path);
    headless::QueueQuestionAnswer(BoxAnswer::Yes);
    Command(CmdClose);
    ASSERT_EQ(headless::Questions().size(), 1u);
    EXPECT_EQ(headless::Questions()[0].text, "Save changes to " + path + "?");
    EXPECT_TRUE(headless::ChooserRequests().size() == 1u) << "only the import's: no Save As chooser";
    EXPECT_NE(testsupport::ReadWholeFile(path), before);
    EXPECT_EQ(App().currentMap, nullptr);
}

TEST_F(WorkingMapFileTest, AnExportThatFailsLeavesTheMapUnsaved) {
    ASSERT_EQ(::mkdir(Path("maps").c_str(), 0755), 0);
    const std::string path = CopySmallMap("maps/e1m1.map");
    Map* map = Import(path);
    ASSERT_NE(map, nullptr);
    Edit(*map);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    ASSERT_EQ(::rmdir(Path("maps").c_str()), 0);
    Command(CmdExportAgain);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, "ExportMap");
    EXPECT_TRUE(HasUnsavedChanges(*map));
    // The question that follows stops when the export fails.
    headless::QueueQuestionAnswer(BoxAnswer::Yes);
    Command(CmdClose);
    EXPECT_EQ(App().currentMap, map);
}

}  // namespace

TEST_F(WorkingMapFileTest, TheExportChoosersFilterChoosesTheFormAndExportAgainKeepsIt) {
    testsupport::WriteWholeFile(
        Path("axes.map"), testsupport::ReadWholeFile(std::string(VASP_TEST_DIR) + "/quake/fixtures/valve220.map"));
    Map* map = Import(Path("axes.map"));
    ASSERT_NE(map, nullptr);
    const size_t choosers = headless::ChooserRequests().size();
    // Filter 0 writes the map in its own form: texture axes.
    headless::QueueChooserAnswer(Path("own.map"), 0);
    Command(CmdExport);
    ASSERT_EQ(headless::ChooserRequests().size(), choosers + 1);
    const platform::FileChooserRequest& request = headless::ChooserRequests().back();
    EXPECT_EQ(request.filterLabel, "Quake MAP Files (*.MAP)");
    EXPECT_EQ(request.moreFilterLabels, (std::vector<std::string>{kExportStandardFilter, kExportValveFilter}));
    EXPECT_NE(testsupport::ReadWholeFile(Path("own.map")).find("] [ "), std::string::npos);

    // Filter 1, the standard form: no axes, and the box counts what was lost.
    headless::ClearMessageBoxes();
    headless::QueueChooserAnswer(Path("standard.map"), 1);
    Command(CmdExport);
    const std::string standard = testsupport::ReadWholeFile(Path("standard.map"));
    EXPECT_EQ(standard.find('['), std::string::npos);
    EXPECT_EQ(standard.find("mapversion"), std::string::npos);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_NE(headless::MessageBoxes()[0].text.find("2 faces with texture axes lost a shear or a free rotation"),
              std::string::npos);
    // Export Again writes that file in that form again.
    Edit(*map);
    Command(CmdExportAgain);
    EXPECT_EQ(testsupport::ReadWholeFile(Path("standard.map")).find('['), std::string::npos);

    // Filter 2 gives a plain map texture axes.
    Command(CmdClose);
    map = Import(CopySmallMap("plain.map"));
    ASSERT_NE(map, nullptr);
    headless::QueueChooserAnswer(Path("valve.map"), 2);
    Command(CmdExport);
    const std::string valve = testsupport::ReadWholeFile(Path("valve.map"));
    EXPECT_NE(valve.find("\"mapversion\" \"220\"\n"), std::string::npos);
    EXPECT_NE(valve.find(" GROUND1_6 [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1.000000 1.000000\n"), std::string::npos) << valve;
}
