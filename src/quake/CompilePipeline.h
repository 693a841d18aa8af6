// A compile of the map: the map exported into a work folder, then the steps
// of a compile profile run there one after another as child processes. A
// small state machine that reports what happens as events: the command line
// waits on it, the editor polls it once per turn of its loop (and stays
// usable; the map was written at the start, so edits go into the next
// compile). The same machine runs a profile's Run steps, the last of them
// started on its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/PointFile.h"
#include "platform/ChildProcess.h"
#include "platform/CompileProfiles.h"

class Map;

struct CompileEvent {
    enum class Kind {
        Note,            // text: something to tell, such as what the export had to change
        StepStarted,     // step, name; text: the command line
        Output,          // step, name; text: what the program wrote, as it came
        StepEnded,       // step, name, seconds, succeeded; text: "exit status 0", or why it failed
        Leak,            // trail: the pointfile the step left, newly written
        LeakUnreadable,  // text: why the pointfile the step left cannot be read
        Finished,        // succeeded; text: empty, or which step failed and why
    };
    Kind kind = Kind::Note;
    int32_t step = -1;  // index among the steps, from 0
    std::string name;
    std::string text;
    double seconds = 0.0;
    bool succeeded = false;
    LeakTrail trail;
};

enum class CompileState { Idle, Running, Succeeded, Failed, Cancelled };

// The paths of one compile of a map, from its name and the profile.
struct CompilePaths {
    std::string workFolder;   // absolute
    std::string name;         // the map's base name
    std::string exportedMap;  // WORK/NAME.map
    std::string bsp;          // WORK/NAME.bsp
    std::string pointFile;    // WORK/NAME.pts
};
// Where the map at `mapPath` is compiled: `workOverride` when given (from
// the current directory), else the profile's work line, else the file's,
// (from the map's own folder; settings and ${name} replaced), else
// DefaultCompileWorkFolder. False, with `error`, when a work line cannot be
// expanded.
bool ResolveCompilePaths(const CompileProfiles& profiles, const CompileProfile& profile, const std::string& mapPath,
                         const std::string& workOverride, CompilePaths& paths, std::string& error);

// The folder the map's WAD name is relative to, as qbsp's -wadpath takes
// it: where the WAD lookup finds it, less the WAD name's own folders; the
// map's own folder when it finds none. Absolute.
std::string MapWadFolder(const std::string& wadName, const std::string& mapPath);

// The name of the record, in a work folder, of the maps the compile wrote
// there: a NAME.map the record does not name is never written over.
constexpr const char* kCompileRecordName = ".vasp-compile";

class CompilePipeline {
public:
    CompilePipeline() = default;
    ~CompilePipeline();  // a step still running is ended with its group
    CompilePipeline(const CompilePipeline&) = delete;
    CompilePipeline& operator=(const CompilePipeline&) = delete;

    // Makes the work folder, exports the map there as WORK/NAME.map and
    // starts the profile's steps. False, with `error` and nothing run, when
    // the folder cannot be made, holds the map's own file or a NAME.map the
    // compile did not write, or the export fails.
    bool Begin(Map& map, const CompileProfiles& profiles, const CompileProfile& profile,
               const std::string& workOverride, std::string& error);
    // Starts the profile's run lines on the last compile of the map: no
    // export, every line but the last waited for as a step,
    // the last started on its own. False, with `error`, when the profile has
    // none or the work folder holds no NAME.bsp, or one older than the
    // NAME.map exported there (a compile begun after it never wrote its own).
    bool BeginRun(const Map& map, const CompileProfiles& profiles, const CompileProfile& profile,
                  const std::string& workOverride, std::string& error);

    // Advances as far as it can without blocking and appends what happened.
    // True while the compile goes on.
    bool Poll(std::vector<CompileEvent>& events);
    // As Poll, but waits up to `timeoutMs` (negative: without limit) for
    // something to happen. True while the compile goes on.
    bool Wait(std::vector<CompileEvent>& events, int32_t timeoutMs);
    // Ends the running step (SIGTERM to its group, SIGKILL after a grace)
    // and runs no other; Poll and Wait report the end.
    void Cancel();

    CompileState State() const { return state_; }
    // Which step failed and why, once the compile has failed.
    const std::string& Failure() const { return failure_; }
    const CompilePaths& Paths() const { return paths_; }
    int32_t StepCount() const { return static_cast<int32_t>(steps_.size()); }
    // The step running (or being started), -1 before the first and after the last.
    int32_t CurrentStep() const { return running_ ? next_ - 1 : -1; }
    const std::string& CurrentStepName() const;
    // Seconds since the current step started.
    double CurrentStepSeconds() const;

private:
    bool Prepare(const Map& map, const CompileProfiles& profiles, const CompileProfile& profile,
                 const std::string& workOverride, const std::vector<CompileStep>& steps, std::string& error);
    bool Advance(std::vector<CompileEvent>& events, int32_t waitMs);
    void StartStep(std::vector<CompileEvent>& events);
    void EndStep(std::vector<CompileEvent>& events);
    void StepFailed(std::vector<CompileEvent>& events, const std::string& why);
    void Finish(std::vector<CompileEvent>& events, CompileState state);
    void CheckPointFile(std::vector<CompileEvent>& events, int32_t step);

    struct FileStamp {
        bool exists = false;
        uint64_t device = 0, inode = 0;
        int64_t size = 0, seconds = 0, nanoseconds = 0;
        bool operator==(const FileStamp& other) const;
    };
    static FileStamp StampOf(const std::string& path);

    CompileState state_ = CompileState::Idle;
    CompilePaths paths_;
    std::vector<CompileStep> steps_;
    CompileVariables variables_;
    std::map<std::string, std::string> settings_;
    bool detachLast_ = false;
    int32_t next_ = 0;      // the step started next
    bool running_ = false;  // a step's program runs
    bool cancelled_ = false;
    std::unique_ptr<platform::ChildProcess> child_;
    std::chrono::steady_clock::time_point stepStart_;
    std::vector<CompileEvent> pending_;  // told at the next Poll
    FileStamp pointFileStamp_;
    std::string failure_;
};
