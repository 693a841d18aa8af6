// The compile's state machine: work folder, export, steps one at a time,
// the leak trail a step leaves, and the end.
#include "quake/CompilePipeline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "document/Map.h"
#include "platform/RegularFile.h"
#include "platform/RuntimeFiles.h"
#include "quake/MapExport.h"
#include "texture/MapWadLookup.h"

namespace {

std::string CurrentDirectory() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string(".");
}

std::string Absolute(const std::string& path, const std::string& base) {
    if (!path.empty() && path[0] == '/') return path;
    return JoinPath(base, path);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return CurrentDirectory();
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

// "/w/./maps/../out/" as "/w/out": the folder as messages name it.
std::string Normal(const std::string& path) {
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    return normal;
}

// The path with its folder's links and dots resolved (the file itself may
// not exist yet), to tell whether two names are one file.
std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(FolderOf(path).c_str(), resolved) == nullptr) return path;
    return JoinPath(resolved, BaseName(path));
}

bool SameFile(const std::string& a, const std::string& b) {
    if (Canonical(a) == Canonical(b)) return true;
    struct stat first {
    }, second{};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

// Makes the folder and those above it that are missing; false with `error`.
bool MakeFolders(const std::string& folder, std::string& error) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        error = folder + ": " + std::strerror(ENOTDIR);
        return false;
    }
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash), error)) return false;
    if (::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST) return true;
    error = folder + ": " + std::strerror(errno);
    return false;
}

bool IsRecorded(const std::string& folder, const std::string& fileName) {
    std::FILE* record = OpenRegularFile(JoinPath(folder, kCompileRecordName).c_str());
    if (!record) return false;
    std::string text;
    char chunk[4096];
    for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, record)) > 0;) text.append(chunk, got);
    std::fclose(record);
    // One name a line.
    for (size_t at = 0; at < text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, end - at, fileName) == 0) return true;
        at = end + 1;
    }
    return false;
}

void Record(const std::string& folder, const std::string& fileName) {
    if (IsRecorded(folder, fileName)) return;
    std::ofstream(JoinPath(folder, kCompileRecordName), std::ios::app) << fileName << "\n";
}

std::string ShownWords(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
}

}  // namespace

bool ResolveCompilePaths(const CompileProfiles& profiles, const CompileProfile& profile, const std::string& mapPath,
                         const std::string& workOverride, CompilePaths& paths, std::string& error) {
    std::string name = BaseName(mapPath);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    if (name.empty()) name = "unnamed";
    std::string folder;
    if (!workOverride.empty()) {
        folder = Absolute(workOverride, CurrentDirectory());
    } else {
        const bool own = !profile.work.empty();
        const std::string& line = own ? profile.work : profiles.work;
        if (line.empty()) {
            folder = DefaultCompileWorkFolder(name);
        } else {
            CompileVariables variables(profiles.settings.begin(), profiles.settings.end());
            variables[kCompileVariableName] = name;
            std::string expanded, problem;
            if (!ExpandCompileWord(line, variables, profiles.settings, expanded, problem)) {
                error = profiles.path + " line " + std::to_string(own ? profile.workLine : profiles.workLine) +
                        ": work folder: " + problem;
                return false;
            }
            folder = Absolute(ExpandHomeFolder(expanded), Absolute(FolderOf(mapPath), CurrentDirectory()));
        }
    }
    paths.workFolder = Normal(folder);
    paths.name = name;
    paths.exportedMap = JoinPath(paths.workFolder, name + ".map");
    paths.bsp = JoinPath(paths.workFolder, name + ".bsp");
    paths.pointFile = JoinPath(paths.workFolder, name + ".pts");
    return true;
}

std::string MapWadFolder(const std::string& wadName, const std::string& mapPath) {
    const std::string mapFolder = Absolute(FolderOf(mapPath), CurrentDirectory());
    if (wadName.empty()) return mapFolder;
    const std::string found = FindMapWad(wadName, mapPath);
    if (!IsReadableFile(found)) return mapFolder;
    std::string file = Absolute(found, CurrentDirectory());
    // Of a list, the WAD that was found, with Windows separators made "/".
    std::string key = wadName;
    for (size_t start = 0; start < wadName.size();) {
        const size_t semicolon = wadName.find(';', start);
        const std::string entry =
            wadName.substr(start, semicolon == std::string::npos ? std::string::npos : semicolon - start);
        if (!entry.empty() && FindMapWad(entry, mapPath) == found) {
            key = entry;
            break;
        }
        if (semicolon == std::string::npos) break;
        start = semicolon + 1;
    }
    for (char& c : key)
        if (c == '\\') c = '/';
    const bool absolute = key[0] == '/' || (key.size() > 2 && key[1] == ':' && key[2] == '/');
    if (absolute && Canonical(key) == Canonical(file)) return FolderOf(file);
    // The WAD name's own folders come off the end: an absolute name is
    // found by its last two parts.
    int32_t parts = 0;
    for (size_t start = 0; start <= key.size();) {
        const size_t slash = key.find('/', start);
        const std::string part = key.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") return FolderOf(file);
        if (!part.empty() && part != "." && (part.size() != 2 || part[1] != ':')) ++parts;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (absolute && parts > 2) parts = 2;
    for (int32_t i = 0; i < parts; ++i) file = FolderOf(file);
    return file;
}

bool CompilePipeline::FileStamp::operator==(const FileStamp& other) const {
    return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
           seconds == other.seconds && nanoseconds == other.nanoseconds;
}

CompilePipeline::FileStamp CompilePipeline::StampOf(const std::string& path) {
    FileStamp stamp;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return stamp;
    stamp.exists = true;
    stamp.device = static_cast<uint64_t>(info.st_dev);
    stamp.inode = static_cast<uint64_t>(info.st_ino);
    stamp.size = static_cast<int64_t>(info.st_size);
    stamp.seconds = static_cast<int64_t>(info.st_mtim.tv_sec);
    stamp.nanoseconds = static_cast<int64_t>(info.st_mtim.tv_nsec);
    return stamp;
}

CompilePipeline::~CompilePipeline() = default;

bool CompilePipeline::Prepare(const Map& map, const CompileProfiles& profiles, const CompileProfile& profile,
                              const std::string& workOverride, const std::vector<CompileStep>& steps,
                              std::string& error) {
    if (state_ == CompileState::Running) {
        error = "a compile is running";
        return false;
    }
    CompilePaths paths;
    if (!ResolveCompilePaths(profiles, profile, map.name, workOverride, paths, error)) return false;
    paths_ = paths;
    steps_ = steps;
    settings_ = profiles.settings;
    variables_ = MakeCompileVariables(profiles, paths_.exportedMap, MapWadFolder(map.wadName, map.name));
    next_ = 0;
    running_ = cancelled_ = detachLast_ = false;
    child_.reset();
    pending_.clear();
    failure_.clear();
    return true;
}

bool CompilePipeline::Begin(Map& map, const CompileProfiles& profiles, const CompileProfile& profile,
                            const std::string& workOverride, std::string& error) {
    if (!Prepare(map, profiles, profile, workOverride, profile.steps, error)) return false;
    if (steps_.empty()) {
        error = "profile " + profile.name + " has no steps";
        return false;
    }
    const std::string& folder = paths_.workFolder;
    std::string problem;
    if (!MakeFolders(folder, problem)) {
        error = "cannot make the work folder " + problem;
        return false;
    }
    // The export never replaces the map being compiled, nor a map of that
    // name the compile did not write there itself.
    const std::string fileName = paths_.name + ".map";
    if (map.name[0] != '\0' && SameFile(map.name, paths_.exportedMap)) {
        error = "the work folder " + folder + " holds the map's own file " + fileName + "; choose another work folder";
        return false;
    }
    struct stat info {};
    if (::lstat(paths_.exportedMap.c_str(), &info) == 0 && (!S_ISREG(info.st_mode) || !IsRecorded(folder, fileName))) {
        error = paths_.exportedMap + " was not written by a compile; choose another work folder, or remove it";
        return false;
    }
    // The export's messages become the compile's: its failure an error that
    // names the file, what it had to change a note.
    const Result exported = ExportMap(&map, paths_.exportedMap.c_str());
    if (!exported.ok()) {
        const std::string reason = exported.errors().empty() ? std::string() : exported.errors().back().detail;
        error = paths_.exportedMap + ": cannot be written" + (reason.empty() ? "" : ": " + reason);
        return false;
    }
    Record(folder, fileName);
    for (const Error& notice : exported.errors()) {
        CompileEvent note;
        note.kind = CompileEvent::Kind::Note;
        note.text = paths_.exportedMap + ": " + notice.message;
        pending_.push_back(note);
    }
    pointFileStamp_ = StampOf(paths_.pointFile);
    state_ = CompileState::Running;
    return true;
}

bool CompilePipeline::BeginRun(const Map& map, const CompileProfiles& profiles, const CompileProfile& profile,
                               const std::string& workOverride, std::string& error) {
    if (!Prepare(map, profiles, profile, workOverride, profile.run, error)) return false;
    if (steps_.empty()) {
        error = "profile " + profile.name + " has no run lines";
        return false;
    }
    if (!IsReadableFile(paths_.bsp)) {
        error = paths_.workFolder + " holds no " + paths_.name + ".bsp: compile the map first";
        return false;
    }
    // A compile writes NAME.map first and the .bsp after it: a .bsp older
    // than the map last exported there is left from before a compile that
    // did not get as far as writing its own.
    const FileStamp bsp = StampOf(paths_.bsp), exported = StampOf(paths_.exportedMap);
    if (exported.exists && (bsp.seconds < exported.seconds ||
                            (bsp.seconds == exported.seconds && bsp.nanoseconds < exported.nanoseconds))) {
        error = paths_.bsp + " is older than the map last exported there: the last compile of " + paths_.name +
                " did not finish; compile the map again";
        return false;
    }
    detachLast_ = true;
    pointFileStamp_ = StampOf(paths_.pointFile);
    state_ = CompileState::Running;
    return true;
}

const std::string& CompilePipeline::CurrentStepName() const {
    static const std::string kNone;
    return running_ && next_ > 0 ? steps_[static_cast<size_t>(next_ - 1)].name : kNone;
}

double CompilePipeline::CurrentStepSeconds() const {
    if (!running_) return 0.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - stepStart_).count();
}

void CompilePipeline::Cancel() {
    if (state_ != CompileState::Running) return;
    cancelled_ = true;
    if (running_ && child_) child_->Cancel();
}

bool CompilePipeline::Poll(std::vector<CompileEvent>& events) { return Advance(events, 0); }

bool CompilePipeline::Wait(std::vector<CompileEvent>& events, int32_t timeoutMs) { return Advance(events, timeoutMs); }

bool CompilePipeline::Advance(std::vector<CompileEvent>& events, int32_t waitMs) {
    const size_t before = events.size();
    events.insert(events.end(), pending_.begin(), pending_.end());
    pending_.clear();
    while (state_ == CompileState::Running) {
        if (!running_) {
            if (cancelled_) {
                Finish(events, CompileState::Cancelled);
                break;
            }
            if (next_ >= StepCount()) {
                Finish(events, CompileState::Succeeded);
                break;
            }
            StartStep(events);
            continue;
        }
        std::string output;
        // Waits only while there is nothing to tell yet.
        if (waitMs != 0 && events.size() == before) child_->Wait(output, waitMs);
        else child_->Poll(output);
        if (!output.empty()) {
            CompileEvent event;
            event.kind = CompileEvent::Kind::Output;
            event.step = next_ - 1;
            event.name = steps_[static_cast<size_t>(next_ - 1)].name;
            event.text = std::move(output);
            events.push_back(std::move(event));
        }
        if (child_->Running()) break;
        EndStep(events);
    }
    return state_ == CompileState::Running;
}

void CompilePipeline::StartStep(std::vector<CompileEvent>& events) {
    const int32_t index = next_++;
    const CompileStep& step = steps_[static_cast<size_t>(index)];
    platform::ProcessRequest request;
    std::string why;
    const bool expanded = ExpandCompileStep(step, variables_, settings_, paths_.workFolder, request, why);
    CompileEvent started;
    started.kind = CompileEvent::Kind::StepStarted;
    started.step = index;
    started.name = step.name;
    started.text = expanded ? platform::DisplayCommandLine(request.program, request.arguments) : ShownWords(step.words);
    events.push_back(started);
    stepStart_ = std::chrono::steady_clock::now();
    running_ = true;
    if (!expanded) {
        // ExpandCompileStep says "step NAME: why".
        StepFailed(events, why.substr(why.find(": ") + 2));
        return;
    }
    if (detachLast_ && index == StepCount() - 1) {
        if (!platform::StartDetached(request, why)) {
            StepFailed(events, why);
            return;
        }
        CompileEvent ended;
        ended.kind = CompileEvent::Kind::StepEnded;
        ended.step = index;
        ended.name = step.name;
        ended.text = "started on its own";
        ended.succeeded = true;
        events.push_back(ended);
        running_ = false;
        return;
    }
    child_ = std::make_unique<platform::ChildProcess>();
    if (!child_->Start(request, why)) StepFailed(events, why);
}

void CompilePipeline::StepFailed(std::vector<CompileEvent>& events, const std::string& why) {
    const int32_t index = next_ - 1;
    CompileEvent ended;
    ended.kind = CompileEvent::Kind::StepEnded;
    ended.step = index;
    ended.name = steps_[static_cast<size_t>(index)].name;
    ended.seconds = CurrentStepSeconds();
    ended.text = why;
    events.push_back(ended);
    running_ = false;
    failure_ = "step " + ended.name + ": " + why;
    Finish(events, CompileState::Failed);
}

void CompilePipeline::EndStep(std::vector<CompileEvent>& events) {
    const int32_t index = next_ - 1;
    const platform::ProcessEnd end = child_->End();
    CompileEvent ended;
    ended.kind = CompileEvent::Kind::StepEnded;
    ended.step = index;
    ended.name = steps_[static_cast<size_t>(index)].name;
    ended.seconds = CurrentStepSeconds();
    ended.succeeded = end.succeeded() && !cancelled_;
    ended.text = platform::DescribeProcessEnd(end);
    if (cancelled_) ended.text = "cancelled, " + ended.text;
    events.push_back(ended);
    running_ = false;
    child_.reset();
    CheckPointFile(events, index);
    if (cancelled_) {
        Finish(events, CompileState::Cancelled);
    } else if (!ended.succeeded) {
        failure_ = "step " + ended.name + ": " + ended.text;
        Finish(events, CompileState::Failed);
    }
}

void CompilePipeline::CheckPointFile(std::vector<CompileEvent>& events, int32_t step) {
    // A pointfile counts once it differs from what was there before: one
    // left by an earlier compile is no leak of this one.
    const FileStamp stamp = StampOf(paths_.pointFile);
    if (!stamp.exists || stamp == pointFileStamp_) return;
    pointFileStamp_ = stamp;
    CompileEvent event;
    event.step = step;
    event.name = steps_[static_cast<size_t>(step)].name;
    std::string error;
    if (ReadPointFile(paths_.pointFile, event.trail, error)) {
        event.kind = CompileEvent::Kind::Leak;
        event.text = paths_.pointFile;
    } else {
        event.kind = CompileEvent::Kind::LeakUnreadable;
        event.text = error;
    }
    events.push_back(std::move(event));
}

void CompilePipeline::Finish(std::vector<CompileEvent>& events, CompileState state) {
    state_ = state;
    running_ = false;
    CompileEvent finished;
    finished.kind = CompileEvent::Kind::Finished;
    finished.succeeded = state == CompileState::Succeeded;
    if (state == CompileState::Failed) finished.text = failure_;
    if (state == CompileState::Cancelled) finished.text = "cancelled";
    events.push_back(finished);
}
