// The compile pipeline with stand-in tools the tests write: events in order,
// the first failure stopping the rest, cancel, the leak trail a step leaves,
// a work folder that never holds the user's own map, and the Run steps.
#include "quake/CompilePipeline.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "QuakeTestSupport.h"
#include "TestSupport.h"
#include "ToolScripts.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "quake/MapExport.h"
#include "quake/QuakeMap.h"

namespace {

using Kind = CompileEvent::Kind;
using testsupport::ReadWholeFile;
using testsupport::WriteToolScript;
using testsupport::WriteWholeFile;

const char* const kRoomMap =
    "{\n\"classname\" \"worldspawn\"\n\"wad\" \"gfx/room.wad\"\n{\n"
    "( 0 0 0 ) ( 0 1 0 ) ( 0 0 1 ) base 0 0 0 1 1\n"
    "( 64 0 0 ) ( 64 0 1 ) ( 64 1 0 ) base 0 0 0 1 1\n"
    "( 0 0 0 ) ( 0 0 1 ) ( 1 0 0 ) base 0 0 0 1 1\n"
    "( 0 64 0 ) ( 1 64 0 ) ( 0 64 1 ) base 0 0 0 1 1\n"
    "( 0 0 0 ) ( 1 0 0 ) ( 0 1 0 ) base 0 0 0 1 1\n"
    "( 0 0 64 ) ( 0 1 64 ) ( 1 0 64 ) base 0 0 0 1 1\n"
    "}\n}\n"
    "{\n\"classname\" \"info_player_start\"\n\"origin\" \"32 -64 32\"\n}\n";

class CompilePipelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::mkdir(folder_.File("maps").c_str(), 0755);
        ::mkdir(folder_.File("gfx").c_str(), 0755);
        ::mkdir(folder_.File("tools").c_str(), 0755);
        WriteWholeFile(folder_.File("gfx/room.wad"), "WAD2");
        mapPath_ = folder_.File("maps/room.map");
        WriteWholeFile(mapPath_, kRoomMap);
        map_ = quaketest::Import(mapPath_);
        ASSERT_NE(map_, nullptr);
        work_ = folder_.File("work");
        // Each tool prints its name, its folder and its arguments in brackets.
        Tool("qbsp", "echo qbsp; pwd; for a in \"$@\"; do printf '[%s]\\n' \"$a\"; done\nprintf BSP > \"$2\"\n");
        Tool("vis", "echo vis >&2\n");
        Tool("light", "echo light\n");
        Tool("fail", "echo failing; exit 3\n");
        Tool("hang", "echo $$ > \"$1\"\necho started\nexec sleep 1000\n");
        Tool("leak", "printf '0 0 0\\n64 0 0\\n64 64 0\\n' > room.pts\n");
        Tool("damaged", "printf '0 0 0\\n1 2\\n' > room.pts\n");
    }
    void TearDown() override { delete map_; }

    std::string Tool(const std::string& name, const std::string& body) {
        return WriteToolScript(folder_.File("tools/" + name), body);
    }

    // Profiles whose settings name the stand-in tools.
    CompileProfiles Profiles(const std::string& profiles) {
        std::string text;
        for (const char* tool : {"qbsp", "vis", "light", "fail", "hang", "leak", "damaged"})
            text += std::string(tool) + " = " + folder_.File(std::string("tools/") + tool) + "\n";
        CompileProfiles read;
        std::string error;
        EXPECT_TRUE(ParseCompileProfiles(text + profiles, "compile.cfg", read, error)) << error;
        return read;
    }

    // Runs a compile to its end and returns its events.
    std::vector<CompileEvent> RunToEnd(CompilePipeline& pipeline, const CompileProfiles& profiles,
                                       const std::string& profile = "p") {
        std::string error;
        EXPECT_TRUE(pipeline.Begin(*map_, profiles, *profiles.Find(profile), work_, error)) << error;
        std::vector<CompileEvent> events;
        while (pipeline.Wait(events, -1)) {}
        return events;
    }

    static std::vector<Kind> Kinds(const std::vector<CompileEvent>& events) {
        std::vector<Kind> kinds;
        for (const CompileEvent& event : events)
            if (event.kind != Kind::Output) kinds.push_back(event.kind);
        return kinds;
    }
    static std::string Output(const std::vector<CompileEvent>& events, int32_t step) {
        std::string text;
        for (const CompileEvent& event : events)
            if (event.kind == Kind::Output && event.step == step) text += event.text;
        return text;
    }

    testsupport::TemporaryFolder folder_{"compile"};
    quaketest::StartDirectory start_{VASP_ASSET_DIR};
    std::string mapPath_;
    std::string work_;
    Map* map_ = nullptr;
};

TEST_F(CompilePipelineTest, StepsRunInTheWorkFolderOneAfterAnother) {
    const CompileProfiles profiles =
        Profiles("[profile p]\nstep qbsp: ${qbsp} ${map} ${bsp}\nstep vis: ${vis} ${bsp}\nstep light: ${light}\n");
    CompilePipeline pipeline;
    const std::vector<CompileEvent> events = RunToEnd(pipeline, profiles);
    EXPECT_EQ(Kinds(events), (std::vector<Kind>{Kind::StepStarted, Kind::StepEnded, Kind::StepStarted, Kind::StepEnded,
                                                Kind::StepStarted, Kind::StepEnded, Kind::Finished}));
    EXPECT_EQ(pipeline.State(), CompileState::Succeeded);
    const std::string map = work_ + "/room.map", bsp = work_ + "/room.bsp";
    ASSERT_EQ(events[0].kind, Kind::StepStarted);
    EXPECT_EQ(events[0].name, "qbsp");
    EXPECT_EQ(events[0].text, folder_.File("tools/qbsp") + " " + map + " " + bsp);
    EXPECT_EQ(Output(events, 0), "qbsp\n" + work_ + "\n[" + map + "]\n[" + bsp + "]\n");
    EXPECT_EQ(Output(events, 1), "vis\n");
    EXPECT_EQ(Output(events, 2), "light\n");
    for (const CompileEvent& event : events)
        if (event.kind == Kind::StepEnded) {
            EXPECT_TRUE(event.succeeded) << event.name;
            EXPECT_EQ(event.text, "exit status 0");
            EXPECT_GE(event.seconds, 0.0);
        }
    EXPECT_TRUE(events.back().succeeded);
    // The map as Export writes it, and the tool's .bsp beside it.
    ASSERT_TRUE(ExportMap(map_, folder_.File("exported.map").c_str()).ok());
    EXPECT_EQ(ReadWholeFile(map), ReadWholeFile(folder_.File("exported.map")));
    EXPECT_EQ(ReadWholeFile(bsp), "BSP");
    EXPECT_EQ(pipeline.Paths().bsp, bsp);
}

TEST_F(CompilePipelineTest, TheFirstFailureStopsTheRestAndSaysWhy) {
    const struct {
        std::vector<std::string> words;
        const char* why;
    } cases[] = {
        {{"${fail}"}, "exit status 3"},
        {{"vasp-no-such-compiler"}, "cannot start vasp-no-such-compiler: no program of that name on PATH"},
        // (a word the file's check would refuse, made by hand)
        {{"${light}", "${nope"}, "\"${\" without a closing \"}\""},
    };
    for (const auto& c : cases) {
        CompileProfiles profiles = Profiles("[profile p]\nstep qbsp: ${qbsp} ${map} ${bsp}\nstep light: ${light}\n");
        std::vector<CompileStep>& steps = profiles.profiles[0].steps;
        steps.insert(steps.begin() + 1, CompileStep{"second", c.words, 3});
        CompilePipeline pipeline;
        const std::vector<CompileEvent> events = RunToEnd(pipeline, profiles);
        EXPECT_EQ(Kinds(events), (std::vector<Kind>{Kind::StepStarted, Kind::StepEnded, Kind::StepStarted,
                                                    Kind::StepEnded, Kind::Finished}))
            << c.why;
        EXPECT_EQ(pipeline.State(), CompileState::Failed);
        EXPECT_EQ(pipeline.Failure(), std::string("step second: ") + c.why);
        EXPECT_EQ(events.back().text, pipeline.Failure());
        EXPECT_FALSE(events.back().succeeded);
        for (const CompileEvent& event : events) EXPECT_NE(event.name, "light");
    }
}

TEST_F(CompilePipelineTest, CancelEndsTheRunningStepAndRunsNoOther) {
    const std::string pidFile = folder_.File("pid");
    const CompileProfiles profiles =
        Profiles("[profile p]\nstep hang: ${hang} \"" + pidFile + "\"\nstep light: ${light}\n");
    CompilePipeline pipeline;
    std::string error;
    ASSERT_TRUE(pipeline.Begin(*map_, profiles, profiles.profiles[0], work_, error)) << error;
    std::vector<CompileEvent> events;
    // Polling never waits for the step.
    const auto start = std::chrono::steady_clock::now();
    while (Output(events, 0).empty() && pipeline.Poll(events))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(Output(events, 0), "started\n");
    EXPECT_EQ(pipeline.CurrentStep(), 0);
    EXPECT_EQ(pipeline.CurrentStepName(), "hang");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    const pid_t pid = std::atoi(ReadWholeFile(pidFile).c_str());
    pipeline.Cancel();
    while (pipeline.Wait(events, -1)) {}
    EXPECT_EQ(pipeline.State(), CompileState::Cancelled);
    EXPECT_EQ(Kinds(events), (std::vector<Kind>{Kind::StepStarted, Kind::StepEnded, Kind::Finished}));
    EXPECT_EQ(events[events.size() - 2].text.rfind("cancelled, killed by signal 15", 0), 0u)
        << events[events.size() - 2].text;
    EXPECT_EQ(events.back().text, "cancelled");
    EXPECT_TRUE(testsupport::WaitUntilGone(pid));
    EXPECT_EQ(pipeline.CurrentStep(), -1);
}

TEST_F(CompilePipelineTest, EditsMadeDuringACompileGoIntoTheNextOne) {
    const CompileProfiles profiles = Profiles("[profile p]\nstep light: ${light}\n");
    CompilePipeline pipeline;
    std::string error;
    ASSERT_TRUE(pipeline.Begin(*map_, profiles, profiles.profiles[0], work_, error)) << error;
    const std::string first = ReadWholeFile(work_ + "/room.map");
    map_->objects->Move(128, 0, 0);
    map_->objects->Update();
    std::vector<CompileEvent> events;
    while (pipeline.Wait(events, -1)) {}
    EXPECT_EQ(ReadWholeFile(work_ + "/room.map"), first);
    RunToEnd(pipeline, profiles);
    EXPECT_NE(ReadWholeFile(work_ + "/room.map"), first);
}

TEST_F(CompilePipelineTest, APointfileTheStepWritesIsTheLeak) {
    const CompileProfiles profiles =
        Profiles("[profile p]\nstep leak: ${leak}\nstep light: ${light}\n[profile d]\nstep damaged: ${damaged}\n");
    CompilePipeline pipeline;
    std::vector<CompileEvent> events = RunToEnd(pipeline, profiles);
    EXPECT_EQ(Kinds(events), (std::vector<Kind>{Kind::StepStarted, Kind::StepEnded, Kind::Leak, Kind::StepStarted,
                                                Kind::StepEnded, Kind::Finished}));
    EXPECT_EQ(events[2].text, work_ + "/room.pts");
    EXPECT_EQ(events[2].name, "leak");
    EXPECT_EQ(events[2].trail.points.size(), 3u);
    EXPECT_EQ(events[2].trail.points[2].y, 64.0f);
    EXPECT_EQ(pipeline.State(), CompileState::Succeeded);

    // The same file left from before is no leak of the next compile.
    const CompileProfiles quiet = Profiles("[profile p]\nstep light: ${light}\n");
    events = RunToEnd(pipeline, quiet);
    EXPECT_EQ(Kinds(events), (std::vector<Kind>{Kind::StepStarted, Kind::StepEnded, Kind::Finished}));

    // A damaged one is said, and the compile goes on.
    events = RunToEnd(pipeline, profiles, "d");
    EXPECT_EQ(Kinds(events),
              (std::vector<Kind>{Kind::StepStarted, Kind::StepEnded, Kind::LeakUnreadable, Kind::Finished}));
    EXPECT_EQ(events[2].text, work_ + "/room.pts line 2: 2 numbers, not points of three (x y z)");
    EXPECT_EQ(pipeline.State(), CompileState::Succeeded);
}

TEST_F(CompilePipelineTest, TheWorkFolderNeverHoldsTheUsersOwnMap) {
    const CompileProfiles profiles = Profiles("[profile p]\nstep light: ${light}\n");
    CompilePipeline pipeline;
    std::string error;
    // The map's own folder: its file would be replaced.
    EXPECT_FALSE(pipeline.Begin(*map_, profiles, profiles.profiles[0], folder_.File("maps"), error));
    EXPECT_EQ(error, "the work folder " + folder_.File("maps") +
                         " holds the map's own file room.map; choose another work folder");
    EXPECT_FALSE(pipeline.Begin(*map_, profiles, profiles.profiles[0], folder_.File("maps/../maps/"), error));
    EXPECT_EQ(ReadWholeFile(mapPath_), kRoomMap);
    // A room.map the compile did not write.
    ::mkdir(work_.c_str(), 0755);
    WriteWholeFile(work_ + "/room.map", "mine");
    EXPECT_FALSE(pipeline.Begin(*map_, profiles, profiles.profiles[0], work_, error));
    EXPECT_EQ(error, work_ + "/room.map was not written by a compile; choose another work folder, or remove it");
    EXPECT_EQ(ReadWholeFile(work_ + "/room.map"), "mine");
    EXPECT_EQ(pipeline.State(), CompileState::Idle);
    // One it wrote is written again.
    ::unlink((work_ + "/room.map").c_str());
    RunToEnd(pipeline, profiles);
    RunToEnd(pipeline, profiles);
    EXPECT_EQ(pipeline.State(), CompileState::Succeeded);
    EXPECT_EQ(ReadWholeFile(work_ + "/" + kCompileRecordName), "room.map\n");
    // A folder that cannot be made.
    WriteWholeFile(folder_.File("file"), "");
    EXPECT_FALSE(pipeline.Begin(*map_, profiles, profiles.profiles[0], folder_.File("file/work"), error));
    EXPECT_EQ(error, "cannot make the work folder " + folder_.File("file") + ": Not a directory");
}

TEST_F(CompilePipelineTest, WhatTheExportHadToChangeIsANote) {
    map_->worldPairs.push_back({"message", "tab\x01here"});
    const CompileProfiles profiles = Profiles("[profile p]\nstep light: ${light}\n");
    CompilePipeline pipeline;
    const std::vector<CompileEvent> events = RunToEnd(pipeline, profiles);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].kind, Kind::Note);
    EXPECT_EQ(events[0].text.rfind(work_ + "/room.map: The map was exported with these changes:", 0), 0u)
        << events[0].text;
}

TEST_F(CompilePipelineTest, RunWaitsForItsFirstLinesAndStartsTheLastOnItsOwn) {
    const std::string started = folder_.File("game-args");
    Tool("copy", "echo copied\n");
    Tool("game", "for a in \"$@\"; do printf '[%s]' \"$a\"; done > \"" + started + ".tmp\"\nmv \"" + started +
                     ".tmp\" \"" + started + "\"\n");
    CompileProfiles profiles = Profiles(
        "copy = " + folder_.File("tools/copy") + "\ngame = " + folder_.File("tools/game") +
        "\ngamedir = /games/my quake\nempty =\n"
        "[profile p]\nstep light: ${light}\nrun copy: ${copy}\nrun game: ${game} -basedir ${gamedir} +map ${name}\n"
        "[profile none]\nstep light: ${light}\n"
        "[profile unset]\nstep light: ${light}\nrun game: ${game} ${empty}\n");
    CompilePipeline pipeline;
    std::string error;
    EXPECT_FALSE(pipeline.BeginRun(*map_, profiles, profiles.profiles[0], work_, error));
    EXPECT_EQ(error, work_ + " holds no room.bsp: compile the map first");
    EXPECT_FALSE(pipeline.BeginRun(*map_, profiles, *profiles.Find("none"), work_, error));
    EXPECT_EQ(error, "profile none has no run lines");

    ::mkdir(work_.c_str(), 0755);
    WriteWholeFile(work_ + "/room.bsp", "BSP");
    // A compile begun after that .bsp (its map exported later) never wrote
    // its own: the old one is not run.
    WriteWholeFile(work_ + "/room.map", "{\n}\n");
    std::filesystem::last_write_time(work_ + "/room.map",
                                     std::filesystem::last_write_time(work_ + "/room.bsp") + std::chrono::seconds(5));
    EXPECT_FALSE(pipeline.BeginRun(*map_, profiles, profiles.profiles[0], work_, error));
    EXPECT_EQ(error, work_ +
                         "/room.bsp is older than the map last exported there: the last compile of room did "
                         "not finish; compile the map again");
    std::filesystem::last_write_time(work_ + "/room.map",
                                     std::filesystem::last_write_time(work_ + "/room.bsp") - std::chrono::seconds(5));
    ASSERT_TRUE(pipeline.BeginRun(*map_, profiles, profiles.profiles[0], work_, error)) << error;
    std::vector<CompileEvent> events;
    while (pipeline.Wait(events, -1)) {}
    EXPECT_EQ(pipeline.State(), CompileState::Succeeded);
    EXPECT_EQ(Kinds(events), (std::vector<Kind>{Kind::StepStarted, Kind::StepEnded, Kind::StepStarted, Kind::StepEnded,
                                                Kind::Finished}));
    EXPECT_EQ(Output(events, 0), "copied\n");
    EXPECT_EQ(events[events.size() - 2].text, "started on its own");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ReadWholeFile(started).empty() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadWholeFile(started), "[-basedir][/games/my quake][+map][room]");

    // A game folder left empty stops Run before anything starts.
    ASSERT_TRUE(pipeline.BeginRun(*map_, profiles, *profiles.Find("unset"), work_, error)) << error;
    events.clear();
    while (pipeline.Wait(events, -1)) {}
    EXPECT_EQ(pipeline.State(), CompileState::Failed);
    EXPECT_EQ(pipeline.Failure(), "step game: ${empty} is empty: set empty = ... in compile.cfg");
}

TEST_F(CompilePipelineTest, WorkFoldersComeFromTheOptionTheProfileTheFileOrTheCache) {
    CompileProfiles profiles =
        Profiles("build = /b\nwork ${build}/all/${name}\n[profile own]\nwork here/${name}\n[profile file]\n");
    const std::string cwd = folder_.path();
    testsupport::WorkingDirectory here(cwd);
    const struct {
        const char* profile;
        std::string override;
        std::string expected;
    } cases[] = {
        {"own", "", folder_.File("maps/here/room")},
        {"file", "", "/b/all/room"},
        {"own", "out/", folder_.File("out")},
        {"own", "/abs/w", "/abs/w"},
    };
    for (const auto& c : cases) {
        CompilePaths paths;
        std::string error;
        ASSERT_TRUE(ResolveCompilePaths(profiles, *profiles.Find(c.profile), mapPath_, c.override, paths, error))
            << error;
        EXPECT_EQ(paths.workFolder, c.expected) << c.profile << " " << c.override;
        EXPECT_EQ(paths.exportedMap, c.expected + "/room.map");
        EXPECT_EQ(paths.pointFile, c.expected + "/room.pts");
        EXPECT_EQ(paths.name, "room");
    }
    profiles.work.clear();
    CompilePaths paths;
    std::string error;
    ASSERT_TRUE(ResolveCompilePaths(profiles, *profiles.Find("file"), "/x/e1m1.vsp", "", paths, error));
    EXPECT_EQ(paths.workFolder, DefaultCompileWorkFolder("e1m1"));
}

TEST_F(CompilePipelineTest, TheWadFolderIsWhereTheWadNameStartsFrom) {
    WriteWholeFile(folder_.File("maps/near.wad"), "WAD2");
    const struct {
        std::string wad;
        std::string expected;
    } cases[] = {
        {"gfx/room.wad", folder_.path()},
        {"gfx\\room.wad", folder_.path()},
        {"near.wad", folder_.File("maps")},
        {"missing.wad;gfx/room.wad", folder_.path()},
        {folder_.File("gfx/room.wad"), folder_.File("gfx")},
        {"C:\\quake\\gfx\\room.wad", folder_.path()},
        {"missing.wad", folder_.File("maps")},
        {"", folder_.File("maps")},
    };
    for (const auto& c : cases) EXPECT_EQ(MapWadFolder(c.wad, mapPath_), c.expected) << c.wad;
}

}  // namespace
