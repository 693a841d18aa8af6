// Compiling in the editor, on the headless backend with stand-in tools the
// tests write: Map > Compile... through its profile chooser, the compile
// window's log, status and progress, a failing step, Cancel, a second
// compile refused, edits during a compile, the leak trail loaded, drawn and
// walked, Run, and Load and Clear Pointfile.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TestSupport.h"
#include "ToolScripts.h"
#include "app/App.h"
#include "app/EditorCompile.h"
#include "document/BrushCommands.h"
#include "document/Map.h"
#include "document/PointFile.h"
#include "platform/Config.h"
#include "platform/headless/Headless.h"
#include "texture/TextureWindow.h"
#include "view/LeakNavigation.h"
#include "view/LeakTrailView.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace headless = platform::headless;
using platform::MessageType;

namespace {

// A room of one brush and a start above it, without a WAD.
constexpr const char* kBoxMap =
    "{\n\"classname\" \"worldspawn\"\n"
    "{\n"
    "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) base 0 0 0 1 1\n"
    "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) base 0 0 0 1 1\n"
    "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) base 0 0 0 1 1\n"
    "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) base 0 0 0 1 1\n"
    "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) base 0 0 0 1 1\n"
    "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) base 0 0 0 1 1\n"
    "}\n}\n"
    "{\n\"classname\" \"info_player_start\"\n\"origin\" \"32 48 100\"\n}\n";

// The profiles, in chooser order.
enum Profile { kFull, kFast, kFailing, kMissing, kHanging, kLeaking, kGated, kLeakThenFail };

class EditorCompileTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        savedConfig_ = GlobalConfig();
        SetGlobalConfig(Config(folder_.path()));
        App() = AppState{};
        TextureWindowHandle() = 0;
        SetMainWindow(CreateMainWindow());
        ClearCurrentLeakTrail();

        Tool("qbsp", "echo \"qbsp $1\"\nprintf BSP > \"$2\"\n");
        Tool("say", "echo first line\nprintf 'second '\nprintf 'line\\n'\nprintf 'unfinished'\n");
        Tool("light", "echo light output\n");
        Tool("fail", "echo about to fail\nexit 3\n");
        Tool("hang", "echo $$ > \"$1\"\nexec sleep 1000\n");
        Tool("leak", "printf '0 32 32\\n64 32 32\\n64 64 32\\n' > \"${1%.map}.pts\"\nprintf BSP > \"${1%.map}.bsp\"\n");
        Tool("gate", "while [ ! -e \"$1\" ]; do sleep 0.02; done\n");
        Tool("copy", "echo \"$@\" > \"$(dirname \"$1\")/copied\"\n");
        Tool("game", "echo \"$@\" > \"" + Path("game-ran") + ".part\"\nmv \"" + Path("game-ran") + ".part\" \"" +
                         Path("game-ran") + "\"\n");
        WriteProfiles("gamedir = " + Path("games") + "\n");
        testsupport::WriteWholeFile(Path("box.map"), kBoxMap);
        ImportMap(Path("box.map"));
        ASSERT_NE(App().currentMap, nullptr);
        headless::ClearMessageBoxes();
    }
    void TearDown() override {
        EndEditorCompile();
        ClearCurrentLeakTrail();
        DestroyMap(App().currentMap);
        App() = AppState{};
        platform::DestroyAppWindow(MainWindow());
        SetMainWindow(0);
        SetGlobalConfig(savedConfig_);
        headless::Reset();
    }

    std::string Path(const std::string& name) const { return folder_.File(name); }
    std::string Work(const std::string& name) const { return folder_.File("build/" + name); }
    void Tool(const std::string& name, const std::string& body) const {
        testsupport::WriteToolScript(Path("tool-" + name), body);
    }
    // compile.cfg in the editor's folder: the tools, `settings`, a work
    // folder beside the map, and the profiles.
    void WriteProfiles(const std::string& settings) const {
        std::string text;
        for (const char* tool : {"qbsp", "say", "light", "fail", "hang", "leak", "gate", "copy", "game"})
            text += std::string(tool) + " = " + Path(std::string("tool-") + tool) + "\n";
        text += settings;
        text += "work build\n";
        text +=
            "[profile full]\nstep qbsp: ${qbsp} ${map} ${bsp}\nstep say: ${say}\nstep light: ${light} ${bsp}\n"
            "run copy: ${copy} ${bsp} ${gamedir}\nrun game: ${game} +map ${name}\n"
            "[profile fast]\nstep qbsp: ${qbsp} ${map} ${bsp}\nstep light: ${light} ${bsp}\n"
            "[profile failing]\nstep qbsp: ${qbsp} ${map} ${bsp}\nstep fail: ${fail}\nstep light: ${light}\n"
            "[profile missing]\nstep qbsp: vasp-no-such-compiler ${map}\nstep light: ${light}\n"
            "[profile hanging]\nstep hang: ${hang} " +
            Path("pid") +
            "\nstep light: ${light}\n"
            "[profile leaking]\nstep leak: ${leak} ${map}\n"
            "[profile gated]\nstep gate: ${gate} " +
            Path("go") +
            "\n"
            "[profile leakfail]\nstep leak: ${leak} ${map}\nstep fail: ${fail}\n";
        testsupport::WriteWholeFile(Path("compile.cfg"), text);
    }

    void Command(int32_t id) {
        platform::Message message;
        message.window = MainWindow();
        message.type = MessageType::Command;
        message.param = id;
        platform::SendAppMessage(message);
    }
    // Map > Compile... with the profile chosen in its chooser.
    void Compile(Profile profile) {
        headless::QueueModalStep([profile](platform::WindowHandle dialog) {
            headless::SelectItem(dialog, kCompileProfileChooserId, profile);
        });
        Command(CmdCompile);
    }
    // Turns of the editor's loop until the compile is over (or 20 seconds).
    void RunUntilDone() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int exitCode = 0;
        while (EditorCompileRunning() && std::chrono::steady_clock::now() < end) {
            RunLoopTurn(exitCode);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        RunLoopTurn(exitCode);
        ASSERT_FALSE(EditorCompileRunning()) << "the compile did not end";
    }
    // Turns until the file has text.
    void RunUntilFile(const std::string& path) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int exitCode = 0;
        while (testsupport::ReadWholeFile(path).find('\n') == std::string::npos &&
               std::chrono::steady_clock::now() < end) {
            RunLoopTurn(exitCode);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    headless::ControlInfo Control(int32_t id) const { return headless::Control(CompileWindowHandle(), id); }
    std::string Log() const { return Control(kCompileLogId).text; }
    std::string Status() const { return Control(kCompileStatusId).text; }
    std::vector<std::string> MessageTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : headless::MessageBoxes()) texts.push_back(box.caption + ": " + box.text);
        return texts;
    }
    static bool Holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    testsupport::TemporaryFolder folder_{"editor-compile"};
    Config savedConfig_;
};

TEST_F(EditorCompileTest, ACompileRunsItsStepsAndItsLogStreamsIntoTheCompileWindow) {
    Compile(kFull);
    // The chooser offered every profile, each with what it runs.
    ASSERT_FALSE(headless::Dialogs().empty());
    const headless::RecordedDialog& chooser = headless::Dialogs().front();
    EXPECT_TRUE(chooser.modal);
    EXPECT_EQ(chooser.desc.caption, kCompileCaption);
    ASSERT_NE(CompileWindowHandle(), 0u);
    EXPECT_EQ(platform::GetWindowTitle(CompileWindowHandle()), "Compile box (full)");
    // (Whether Cancel is on while the steps run is the hanging tool's test:
    // these steps may all be over before the first loop turn.)
    RunUntilDone();

    const std::string log = Log();
    const std::string bsp = Work("box.bsp");
    const std::string expected[] = {
        "--- compiling " + Path("box.map") + " with profile full in " + Path("build") + "\n",
        "--- step 1/3 qbsp: " + Path("tool-qbsp") + " " + Work("box.map") + " " + bsp + "\n",
        "qbsp " + Work("box.map") + "\n",
        "--- step 1/3 qbsp: exit status 0 (",
        "--- step 2/3 say: " + Path("tool-say") + "\n",
        // Whole lines however the tool wrote them; its unfinished last one
        // ends with the step.
        "first line\nsecond line\nunfinished\n--- step 2/3 say: exit status 0 (",
        "--- step 3/3 light: exit status 0 (",
        "--- compiled: " + bsp + "\n",
    };
    size_t at = 0;
    for (const std::string& part : expected) {
        const size_t found = log.find(part, at);
        ASSERT_NE(found, std::string::npos) << "missing, in order: " << part << "\nin:\n" << log;
        at = found + part.size();
    }
    EXPECT_EQ(testsupport::ReadWholeFile(bsp), "BSP");
    EXPECT_TRUE(Holds(Status(), "Compiled in ")) << Status();
    const headless::ControlInfo progress = Control(kCompileProgressId);
    EXPECT_EQ(progress.progressMax, 3);
    EXPECT_EQ(progress.progressValue, 3);
    EXPECT_FALSE(Control(kCompileCancelId).enabled);
    EXPECT_TRUE(headless::MessageBoxes().empty()) << MessageTexts()[0];

    // Close closes the window; the next compile offers the profile chosen last.
    headless::Click(CompileWindowHandle(), kCompileCloseId);
    headless::PumpPending();
    EXPECT_EQ(CompileWindowHandle(), 0u);
    Command(CmdCompile);  // the chooser's OK on what it offers
    RunUntilDone();
    EXPECT_EQ(platform::GetWindowTitle(CompileWindowHandle()), "Compile box (full)");
}

TEST_F(EditorCompileTest, TheChooserNamesEachProfilesStepsAndCancellingItRunsNothing) {
    std::vector<headless::ControlInfo> seen;
    headless::QueueModalStep([&seen](platform::WindowHandle dialog) {
        seen.push_back(headless::Control(dialog, kCompileProfileChooserId));
    });
    headless::QueueModalCommand(2);
    Command(CmdCompile);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].items, (std::vector<std::string>{"full", "fast", "failing", "missing", "hanging", "leaking",
                                                       "gated", "leakfail"}));
    EXPECT_EQ(seen[0].selection, 0);
    EXPECT_EQ(seen[0].description, "steps: qbsp, say, light; run: copy, game");
    EXPECT_FALSE(EditorCompileRunning());
    EXPECT_EQ(CompileWindowHandle(), 0u);
    EXPECT_FALSE(testsupport::ReadWholeFile(Work("box.map")).size() > 0) << "nothing was exported";
}

TEST_F(EditorCompileTest, AFailingStepStopsTheCompileAndTheLogSaysWhichAndWhy) {
    const struct {
        Profile profile;
        const char* step;    // "1/2 qbsp"
        const char* why;     // the start of the reason
        const char* output;  // what the failing tool wrote
        bool leaks;          // an earlier step left a pointfile
    } cases[] = {
        {kFailing, "2/3 fail", "exit status 3", "about to fail\n", false},
        {kMissing, "1/2 qbsp", "cannot start vasp-no-such-compiler: no program of that name on PATH", "", false},
        // A leak makes the tools after qbsp fail (vis wants the portals a
        // sealed map gives): the end says so beside the failure.
        {kLeakThenFail, "2/2 fail", "exit status 3", "about to fail\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Compile(c.profile);
        RunUntilDone();
        const std::string log = Log();
        const std::string name = std::string(c.step).substr(std::string(c.step).find(' ') + 1);
        EXPECT_TRUE(Holds(log, std::string("--- step ") + c.step + ": " + c.why)) << log;
        EXPECT_TRUE(Holds(log, "; the compile stops\n")) << log;
        EXPECT_TRUE(Holds(log, "--- the compile failed: step " + name + ": " + c.why)) << log;
        EXPECT_TRUE(Holds(log, c.output)) << log;
        EXPECT_FALSE(Holds(log, "light output")) << "no step runs after the failing one";
        EXPECT_TRUE(Holds(Status(), "Failed: step " + name + ": " + c.why)) << Status();
        EXPECT_EQ(Holds(Status(), "; the map leaks"), c.leaks) << Status();
        EXPECT_EQ(Holds(log, "--- the compile failed: step " + name + ": " + c.why + "; the map leaks"), c.leaks)
            << log;
        EXPECT_LT(Control(kCompileProgressId).progressValue, Control(kCompileProgressId).progressMax);
    }
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(EditorCompileTest, CancelEndsTheHangingToolLeavesNoProcessAndRunsNoOtherStep) {
    Compile(kHanging);
    RunUntilFile(Path("pid"));
    const pid_t pid = static_cast<pid_t>(std::stol(testsupport::ReadWholeFile(Path("pid"))));
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(EditorCompileRunning());
    EXPECT_TRUE(Holds(Status(), "Step 1 of 2: hang, ")) << Status();
    EXPECT_TRUE(Control(kCompileCancelId).enabled);

    // The editor stays usable meanwhile: the loop goes on handling commands.
    Command(CmdNew3DWindow);
    int exitCode = 0;
    headless::PostKey(FirstView(*App().currentMap)->window, 'A');
    EXPECT_TRUE(RunLoopTurn(exitCode));
    EXPECT_EQ(ViewCount(*App().currentMap), 1);
    EXPECT_TRUE(EditorCompileRunning());

    ASSERT_TRUE(headless::Click(CompileWindowHandle(), kCompileCancelId));
    RunUntilDone();
    EXPECT_TRUE(testsupport::WaitUntilGone(pid)) << "the hanging tool is still there";
    EXPECT_EQ(Status(), "Cancelled");
    const std::string log = Log();
    EXPECT_TRUE(Holds(log, "--- step 1/2 hang: cancelled, ")) << log;
    EXPECT_TRUE(Holds(log, "--- cancelled\n")) << log;
    EXPECT_FALSE(Holds(log, "step 2/2")) << log;
}

TEST_F(EditorCompileTest, ASecondCompileIsRefusedWhileOneRunsAndShowsTheRunningOne) {
    Compile(kHanging);
    RunUntilFile(Path("pid"));
    const pid_t pid = static_cast<pid_t>(std::stol(testsupport::ReadWholeFile(Path("pid"))));
    // The window may close; the compile goes on.
    headless::Click(CompileWindowHandle(), kCompileCloseId);
    headless::PumpPending();
    ASSERT_EQ(CompileWindowHandle(), 0u);
    ASSERT_TRUE(EditorCompileRunning());

    const size_t dialogs = headless::Dialogs().size();
    for (int32_t command : {static_cast<int32_t>(CmdCompile), static_cast<int32_t>(CmdRun)}) {
        headless::ClearMessageBoxes();
        Command(command);
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(headless::MessageBoxes()[0].text, kCompileBusyText);
        EXPECT_EQ(headless::MessageBoxes()[0].caption, command == CmdCompile ? kCompileCaption : kRunCaption);
    }
    // No chooser was shown, and the window is back with the log so far.
    EXPECT_EQ(headless::Dialogs().size(), dialogs + 1);
    ASSERT_NE(CompileWindowHandle(), 0u);
    EXPECT_TRUE(Holds(Log(), "--- step 1/2 hang: ")) << Log();
    EXPECT_TRUE(Control(kCompileCancelId).enabled);

    // Leaving the editor ends the tool too.
    EndEditorCompile();
    EXPECT_FALSE(EditorCompileRunning());
    EXPECT_TRUE(testsupport::WaitUntilGone(pid));
}

TEST_F(EditorCompileTest, EditsMadeDuringACompileGoIntoTheNextOne) {
    auto planes = [](const std::string& text) {
        size_t count = 0;
        for (size_t at = text.find("\n ("); at != std::string::npos; at = text.find("\n (", at + 1)) ++count;
        return count;
    };
    Compile(kGated);
    ASSERT_TRUE(EditorCompileRunning());
    const std::string exported = testsupport::ReadWholeFile(Work("box.map"));
    EXPECT_EQ(planes(exported), 6u) << exported;
    Map& map = *App().currentMap;
    ASSERT_TRUE(DrawBoxBrush(map, {100, 0, 0}, {164, 64, 64}, nullptr).changed);
    int exitCode = 0;
    RunLoopTurn(exitCode);
    EXPECT_EQ(testsupport::ReadWholeFile(Work("box.map")), exported) << "the running compile keeps its export";
    testsupport::WriteWholeFile(Path("go"), "");
    RunUntilDone();
    EXPECT_TRUE(Holds(Status(), "Compiled in ")) << Status();
    Compile(kFast);
    RunUntilDone();
    EXPECT_EQ(planes(testsupport::ReadWholeFile(Work("box.map"))), 12u);
}

TEST_F(EditorCompileTest, ALeakIsLoadedAtOnceDrawnInTheViewsAndWalkedByNextAndPreviousLeakPoint) {
    Command(CmdNewTopWindow);
    MapView* top = FirstView(*App().currentMap);
    ASSERT_NE(top, nullptr);
    auto trailPixels = [&] {
        size_t count = 0;
        for (uint32_t pixel : headless::ClientPixels(top->window)) count += pixel == 0x00FFFFu;
        return count;
    };
    ASSERT_EQ(trailPixels(), 0u);

    Compile(kLeaking);
    RunUntilDone();
    const LeakTrail& trail = CurrentLeakTrail();
    EXPECT_EQ(trail.path, Work("box.pts"));
    ASSERT_EQ(trail.points.size(), 3u);
    EXPECT_GT(trailPixels(), 20u) << "the trail is drawn in the open view";
    EXPECT_TRUE(Holds(Log(), "--- leak: " + Work("box.pts") + ", 3 points, drawn in the views")) << Log();
    EXPECT_TRUE(Holds(Status(), "; the map leaks")) << Status();

    // Next Leak Point opens a 3D view on the first point, looking along the trail.
    Command(CmdNextLeakPoint);
    MapView* view = FirstView(*App().currentMap);
    ASSERT_EQ(view->kind, ViewKind::ThreeD);
    const float expected[][3] = {{0, 32, 32}, {64, 32, 32}, {64, 64, 32}};
    auto expectAt = [&](int point) {
        EXPECT_EQ(view->position.x, expected[point][0]) << point;
        EXPECT_EQ(view->position.y, expected[point][1]) << point;
        EXPECT_EQ(view->position.z, expected[point][2]) << point;
    };
    expectAt(0);
    EXPECT_NEAR(view->yaw, -90.0f, 1e-3f) << "looking along +x";
    Command(CmdNextLeakPoint);
    expectAt(1);
    Command(CmdNextLeakPoint);
    expectAt(2);
    Command(CmdPreviousLeakPoint);
    expectAt(1);

    // A compile that no longer leaks takes the old trail away.
    Compile(kFast);
    RunUntilDone();
    EXPECT_TRUE(CurrentLeakTrail().points.empty());
    EXPECT_EQ(trailPixels(), 0u);
    EXPECT_TRUE(Holds(Log(), "the earlier leak trail is cleared")) << Log();
}

TEST_F(EditorCompileTest, ALeakTrailGoesWithItsMapWhenAnotherMapTakesItsPlace) {
    // Each way the current map is replaced: the trail of the map that leaked
    // is not drawn over, nor walked in, the one that follows it.
    const std::vector<std::pair<const char*, std::function<void()>>> replacements = {
        {"Import", [&] { ImportMap(Path("other.map")); }},
        {"Open", [&] { OpenMap(Path("other.vsp")); }},
        {"New", [&] { NewMap(Path("new.vsp")); }},
        {"Close", [&] { CloseMap(); }},
    };
    testsupport::WriteWholeFile(Path("other.map"), kBoxMap);
    ImportMap(Path("other.map"));
    ASSERT_TRUE(SaveCurrentMapAs(Path("other.vsp")));
    for (const auto& [name, replace] : replacements) {
        ImportMap(Path("box.map"));
        Compile(kLeaking);
        RunUntilDone();
        ASSERT_EQ(CurrentLeakTrail().points.size(), 3u) << name;
        replace();
        EXPECT_TRUE(CurrentLeakTrail().points.empty()) << name;
        if (App().currentMap == nullptr) continue;
        Command(CmdNewTopWindow);
        MapView* top = FirstView(*App().currentMap);
        ASSERT_NE(top, nullptr) << name;
        size_t trailPixels = 0;
        for (uint32_t pixel : headless::ClientPixels(top->window)) trailPixels += pixel == 0x00FFFFu;
        EXPECT_EQ(trailPixels, 0u) << name;
    }
    // A pointfile loaded into the new map is drawn there as before.
    ImportMap(Path("other.map"));
    testsupport::WriteWholeFile(Path("good.pts"), "0 0 0\n10 0 0\n");
    LoadPointFile(Path("good.pts"));
    EXPECT_EQ(CurrentLeakTrail().points.size(), 2u);
}

TEST_F(EditorCompileTest, RunStartsTheGameOnTheCompiledMapWithTheEditorsQuakeFolder) {
    // Nothing compiled yet: Run says so.
    Command(CmdRun);
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, kRunCaption);
    EXPECT_EQ(headless::MessageBoxes()[0].text, Path("build") + " holds no box.bsp: compile the map first");
    headless::ClearMessageBoxes();

    // compile.cfg leaves gamedir empty; vasp.cfg's QuakeDir names id1.
    WriteProfiles("gamedir =\n");
    Config config = GlobalConfig();
    config.QuakeDir = Path("quake/id1");
    SetGlobalConfig(config);
    Compile(kFull);
    RunUntilDone();
    Command(CmdRun);
    RunUntilDone();
    RunUntilFile(Path("game-ran"));
    EXPECT_EQ(testsupport::ReadWholeFile(Path("game-ran")), "+map box\n");
    EXPECT_EQ(testsupport::ReadWholeFile(Work("copied")), Work("box.bsp") + " " + Path("quake") + "\n");
    EXPECT_EQ(platform::GetWindowTitle(CompileWindowHandle()), "Run box (full)");
    EXPECT_EQ(Status(), "The game was started");
    EXPECT_TRUE(Holds(Log(), "--- the game runs on its own")) << Log();
    EXPECT_TRUE(headless::MessageBoxes().empty());
}

TEST_F(EditorCompileTest, RunRefusesTheBspOfACompileThatFailedOrWasCancelled) {
    // Each compile below leaves a box.bsp from its qbsp step, or from the one
    // before; Run starts the game only after a compile that got to its end.
    const struct {
        const char* what;
        std::function<void()> compile;
        const char* refusal;  // empty: the game is started
    } cases[] = {
        {"failed",
         [this] {
             Compile(kFailing);
             RunUntilDone();
         },
         "The last compile of box.map failed: compile the map again before running it."},
        {"succeeded",
         [this] {
             Compile(kFull);
             RunUntilDone();
         },
         ""},
        {"cancelled",
         [this] {
             Compile(kHanging);
             RunUntilFile(Path("pid"));
             ASSERT_TRUE(headless::Click(CompileWindowHandle(), kCompileCancelId));
             RunUntilDone();
         },
         "The last compile of box.map was cancelled: compile the map again before running it."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::remove(Path("game-ran").c_str());
        std::remove(Path("pid").c_str());
        c.compile();
        ASSERT_TRUE(std::filesystem::exists(Work("box.bsp")));
        headless::ClearMessageBoxes();
        Command(CmdRun);
        if (*c.refusal == '\0') {
            RunUntilDone();
            RunUntilFile(Path("game-ran"));
            EXPECT_EQ(testsupport::ReadWholeFile(Path("game-ran")), "+map box\n");
            EXPECT_TRUE(headless::MessageBoxes().empty());
            continue;
        }
        EXPECT_FALSE(EditorCompileRunning());
        ASSERT_EQ(headless::MessageBoxes().size(), 1u);
        EXPECT_EQ(headless::MessageBoxes()[0].caption, kRunCaption);
        EXPECT_EQ(headless::MessageBoxes()[0].text, c.refusal);
        EXPECT_FALSE(std::filesystem::exists(Path("game-ran")));
    }
}

TEST_F(EditorCompileTest, LoadPointfileDrawsAFileAndADamagedOneGivesAMessageAndNothingDrawn) {
    testsupport::WriteWholeFile(Path("good.pts"), "0 0 0\n10 0 0\n10 10 0\n");
    testsupport::WriteWholeFile(Path("bad.pts"), "0 0 0\n10 zero 0\n");
    headless::QueueChooserAnswer(Path("good.pts"));
    Command(CmdLoadPointFile);
    ASSERT_FALSE(headless::ChooserRequests().empty());
    EXPECT_EQ(headless::ChooserRequests().back().title, kLoadPointFileCaption);
    EXPECT_EQ(headless::ChooserRequests().back().pattern, "*.pts");
    EXPECT_EQ(CurrentLeakTrail().points.size(), 3u);
    EXPECT_TRUE(headless::MessageBoxes().empty());

    headless::QueueChooserAnswer(Path("bad.pts"));
    Command(CmdLoadPointFile);
    EXPECT_TRUE(CurrentLeakTrail().points.empty());
    ASSERT_EQ(headless::MessageBoxes().size(), 1u);
    EXPECT_EQ(headless::MessageBoxes()[0].caption, kLoadPointFileCaption);
    EXPECT_TRUE(Holds(headless::MessageBoxes()[0].text, Path("bad.pts") + " line 2")) << MessageTexts()[0];

    // The chooser opens where the map's pointfile is: beside the map before
    // any compile made the work folder, then in the work folder (a hidden
    // cache folder by default, which the chooser would never list), and
    // beside the trail drawn when one is.
    auto openedIn = [] { return headless::ChooserRequests().back().startFolder; };
    Command(CmdLoadPointFile);
    EXPECT_EQ(openedIn(), folder_.path());
    Compile(kFast);
    RunUntilDone();
    Command(CmdLoadPointFile);
    EXPECT_EQ(openedIn(), Path("build"));
    std::filesystem::create_directories(Path("elsewhere"));
    testsupport::WriteWholeFile(Path("elsewhere/other.pts"), "0 0 0\n1 0 0\n");
    LoadPointFile(Path("elsewhere/other.pts"));
    Command(CmdLoadPointFile);
    EXPECT_EQ(openedIn(), Path("elsewhere"));
    CloseMap();
    Command(CmdLoadPointFile);
    EXPECT_EQ(openedIn(), "") << "no map: where the last chooser was left";

    // A cancelled chooser changes nothing; Clear Pointfile takes the trail away.
    ImportMap(Path("box.map"));
    LoadPointFile(Path("good.pts"));
    Command(CmdLoadPointFile);
    EXPECT_EQ(CurrentLeakTrail().points.size(), 3u);
    Command(CmdClearPointFile);
    EXPECT_TRUE(CurrentLeakTrail().points.empty());
}

}  // namespace
