// `vasp compile`: the compile pipeline run to its end without a display, the
// tools' output on stdout as it comes and a line on stderr for the start and
// the end of every step.
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Cli.h"
#include "app/CliArguments.h"
#include "document/Map.h"
#include "platform/CompileProfiles.h"
#include "platform/Services.h"
#include "quake/CompilePipeline.h"

namespace {

struct CompileOptions {
    std::string input;
    std::string profile;
    std::string work;
};

// False after a message on stderr.
bool ParseCompileOptions(const std::vector<std::string>& args, CompileOptions& options) {
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "vasp compile: %s\nusage: vasp compile FILE [--profile NAME] [--work DIR]\n",
                     message.c_str());
        return false;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (IsStandardStreamName(arg)) return fail(kStandardStreamProblem);
        if (arg.empty() || arg[0] != '-') {
            if (!options.input.empty()) return fail("more than one input file: " + arg);
            options.input = arg;
            continue;
        }
        if (arg != "--profile" && arg != "--work") return fail("unknown option " + arg);
        if (i + 1 >= args.size() || args[i + 1].empty()) return fail(arg + " needs a value");
        (arg == "--profile" ? options.profile : options.work) = args[++i];
    }
    if (options.input.empty()) return fail("no input file");
    return true;
}

std::string ProfileNames(const CompileProfiles& profiles) {
    std::string names;
    for (const CompileProfile& profile : profiles.profiles) names += (names.empty() ? "" : ", ") + profile.name;
    return names;
}

// An interrupt or termination is noted here; the loop then cancels the
// compile, which ends the running tool with its whole group (it runs in a
// group of its own, which the terminal's interrupt does not reach), and the
// signal ends the command once nothing is left behind.
volatile std::sig_atomic_t gInterrupt = 0;

void OnInterrupt(int signal) { gInterrupt = signal; }

// How long the loop waits for the tools before it looks for an interrupt.
constexpr int32_t kInterruptCheckMs = 50;

class InterruptHandlers {
public:
    InterruptHandlers() {
        struct sigaction handler {};
        handler.sa_handler = OnInterrupt;
        sigemptyset(&handler.sa_mask);
        for (size_t i = 0; i < kCount; ++i) {
            ::sigaction(kSignals[i], nullptr, &saved_[i]);
            // A signal the command was started with ignored stays ignored.
            if (saved_[i].sa_handler != SIG_IGN) ::sigaction(kSignals[i], &handler, nullptr);
        }
        // A reader that goes away is a failed write, not the end of the
        // command while a tool still runs.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &savedPipe_);
    }
    ~InterruptHandlers() {
        for (size_t i = 0; i < kCount; ++i) ::sigaction(kSignals[i], &saved_[i], nullptr);
        ::sigaction(SIGPIPE, &savedPipe_, nullptr);
    }
    InterruptHandlers(const InterruptHandlers&) = delete;
    InterruptHandlers& operator=(const InterruptHandlers&) = delete;

private:
    static constexpr size_t kCount = 3;
    static constexpr int kSignals[kCount] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction saved_[kCount] {};
    struct sigaction savedPipe_ {};
};

// Prints one event; false once standard output can no longer be written.
bool PrintEvent(const CompileEvent& event, int32_t stepCount, bool& outputOpen) {
    const std::string step =
        "step " + std::to_string(event.step + 1) + "/" + std::to_string(stepCount) + " " + event.name + ": ";
    // The tools' output goes out before the line that follows it.
    std::fflush(stdout);
    switch (event.kind) {
        case CompileEvent::Kind::Note: std::fprintf(stderr, "vasp compile: %s\n", event.text.c_str()); break;
        case CompileEvent::Kind::StepStarted:
            std::fprintf(stderr, "vasp compile: %s%s\n", step.c_str(), event.text.c_str());
            break;
        case CompileEvent::Kind::Output:
            if (outputOpen) {
                outputOpen = std::fwrite(event.text.data(), 1, event.text.size(), stdout) == event.text.size() &&
                             std::fflush(stdout) == 0;
                if (!outputOpen) return false;
            }
            break;
        case CompileEvent::Kind::StepEnded:
            std::fprintf(stderr, "vasp compile: %s%s (%.2f s)%s\n", step.c_str(), event.text.c_str(), event.seconds,
                         event.succeeded ? "" : "; the compile stops");
            break;
        case CompileEvent::Kind::Leak:
            std::fprintf(stderr, "vasp: leak: %s, %zu point%s\n", event.text.c_str(), event.trail.points.size(),
                         event.trail.points.size() == 1 ? "" : "s");
            break;
        case CompileEvent::Kind::LeakUnreadable:
            std::fprintf(stderr, "vasp compile: leak: %s\n", event.text.c_str());
            break;
        case CompileEvent::Kind::Finished: break;
    }
    return true;
}

}  // namespace

int RunCompileCommand(const std::vector<std::string>& args) {
    CompileOptions options;
    if (!ParseCompileOptions(args, options)) return 2;

    // The profiles are read before the map: a damaged file costs nothing.
    const std::string profilesPath = FindStartDirectoryFile(kCompileProfilesFileName);
    CompileProfiles profiles;
    std::string error;
    if (!ReadCompileProfiles(profilesPath, profiles, error)) {
        std::fprintf(stderr, "vasp compile: %s\n", error.c_str());
        return 1;
    }
    UseQuakeDirAsGameFolder(profiles, GlobalConfig().QuakeDir);
    if (profiles.profiles.empty()) {
        std::fprintf(stderr, "vasp compile: %s holds no [profile NAME]\n", profilesPath.c_str());
        return 1;
    }
    // Without --profile, the first: the full compile of the shipped file.
    const CompileProfile* profile = options.profile.empty() ? &profiles.profiles[0] : profiles.Find(options.profile);
    if (profile == nullptr) {
        std::fprintf(stderr, "vasp compile: no profile \"%s\" in %s (it has %s)\n", options.profile.c_str(),
                     profilesPath.c_str(), ProfileNames(profiles).c_str());
        return 2;
    }

    Map* map = LoadMapForCommandLine(options.input);
    if (map == nullptr) return 1;
    CompilePipeline pipeline;
    if (!pipeline.Begin(*map, profiles, *profile, options.work, error)) {
        std::fprintf(stderr, "vasp compile: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(stderr, "vasp compile: profile %s, work folder %s\n", profile->name.c_str(),
                 pipeline.Paths().workFolder.c_str());

    gInterrupt = 0;
    bool outputOpen = true;
    bool cancelled = false;
    {
        const InterruptHandlers handlers;
        std::vector<CompileEvent> events;
        bool going = true;
        while (going) {
            events.clear();
            going = pipeline.Wait(events, kInterruptCheckMs);
            for (const CompileEvent& event : events)
                if (!PrintEvent(event, pipeline.StepCount(), outputOpen) && !cancelled) {
                    pipeline.Cancel();
                    cancelled = true;
                }
            if (gInterrupt != 0 && !cancelled) {
                pipeline.Cancel();
                cancelled = true;
            }
        }
    }
    if (gInterrupt != 0) {
        std::fprintf(stderr, "vasp compile: interrupted\n");
        ReleaseCommandLineMap();
        // Ends the command as the signal would have, through the handler
        // that was there before.
        std::raise(gInterrupt);
    }
    return pipeline.State() == CompileState::Succeeded ? 0 : 1;
}
