// The runtime file lookup: a file's own folder, then the user's configuration
// folder (the settings files), the program's folder and the installed data folder.
#include "platform/RuntimeFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/CompileProfiles.h"
#include "platform/Config.h"
#include "platform/RegularFile.h"

namespace {

bool gInitialised = false;

RuntimeFolders& Folders() {
    static RuntimeFolders folders;
    return folders;
}

bool IsSettingsFile(const std::string& name) {
    return name == kConfigFileName || name == kKeyMapFileName || name == kCompileProfilesFileName;
}

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// Makes `folder` and the folders above it that are missing.
bool MakeFolders(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash))) return false;
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// Copies `from` to a new file `to`; false (and nothing left behind) on any failure.
bool CopyFile(const std::string& from, const std::string& to) {
    const int in = OpenRegularFileDescriptor(from.c_str());
    if (in < 0) return false;
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < got;) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            ok = put > 0;
            done += put > 0 ? put : 0;
        }
        if (!ok) break;
    }
    ::close(in);
    if (::close(out) != 0) ok = false;
    if (!ok) ::unlink(to.c_str());
    return ok;
}

}  // namespace

std::string UserConfigurationFolder() {
    // Relative values are to be ignored, as the base directory rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (IsAbsolute(xdg)) return JoinPath(xdg, "vasp");
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) return JoinPath(JoinPath(home, ".config"), "vasp");
    return {};
}

std::string UserStateFolder() {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    if (IsAbsolute(xdg)) return JoinPath(xdg, "vasp");
    const char* home = std::getenv("HOME");
    if (IsAbsolute(home)) return JoinPath(JoinPath(JoinPath(home, ".local"), "state"), "vasp");
    return {};
}

std::string ProgramFolder() {
    std::vector<char> buffer(4096);
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) return {};
    const std::string program(buffer.data(), static_cast<size_t>(length));
    const size_t slash = program.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : program.substr(0, slash);
}

void InitRuntimeFolders(const char* dataFromProgram) {
    RuntimeFolders folders;
    folders.configuration = UserConfigurationFolder();
    folders.program = ProgramFolder();
    if (!folders.program.empty() && dataFromProgram != nullptr && *dataFromProgram != 0)
        folders.data = JoinPath(folders.program, dataFromProgram);
    SetRuntimeFolders(folders);
}

const RuntimeFolders& ProcessRuntimeFolders() {
    if (!gInitialised) {
        Folders().configuration = UserConfigurationFolder();
        Folders().program = ProgramFolder();
        gInitialised = true;
    }
    return Folders();
}

void SetRuntimeFolders(const RuntimeFolders& folders) {
    Folders() = folders;
    gInitialised = true;
}

std::string AbsolutePath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::vector<char> buffer(4096);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return path;
    std::string relative = path;
    while (relative.compare(0, 2, "./") == 0) relative.erase(0, 2);
    return JoinPath(buffer.data(), relative);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + '/' + name;
}

bool IsReadableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

std::string FindRuntimeFile(const std::string& home, const std::string& name, const RuntimeFolders& folders) {
    const std::string own = JoinPath(home, name);
    if (IsReadableFile(own)) return own;
    const std::string* const fallbacks[] = {IsSettingsFile(name) ? &folders.configuration : nullptr, &folders.program,
                                            &folders.data};
    for (const std::string* folder : fallbacks) {
        if (folder == nullptr || folder->empty()) continue;
        const std::string candidate = JoinPath(*folder, name);
        if (IsReadableFile(candidate)) return candidate;
    }
    return own;
}

std::string EditableSettingsFile(const std::string& readFrom, const std::string& name, const RuntimeFolders& folders) {
    // Only a file found after the configuration folder can be shadowed by a
    // copy there; the start directory's own file is read before any copy.
    // The installed data folder's files belong to the installation and are
    // never edited in place; a build tree's are, when the user may.
    auto isIn = [&](const std::string& folder) { return !folder.empty() && readFrom == JoinPath(folder, name); };
    const bool installed = isIn(folders.data);
    if (!installed && !(isIn(folders.program) && ::access(readFrom.c_str(), W_OK) != 0)) return readFrom;
    if (folders.configuration.empty()) return readFrom;
    const std::string copy = JoinPath(folders.configuration, name);
    if (IsReadableFile(copy)) return copy;
    if (MakeFolders(folders.configuration) && CopyFile(readFrom, copy)) return copy;
    return readFrom;
}
