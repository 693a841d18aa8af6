// The recent maps list: its file, and the File menu entries that open its maps.
#include "app/RecentMaps.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "app/App.h"
#include "app/MapFileKinds.h"
#include "document/AutosaveFiles.h"
#include "document/FileReplacement.h"
#include "document/Map.h"
#include "platform/RuntimeFiles.h"

namespace {

constexpr size_t kLabelPathLength = 60;

struct ShellList {
    std::string file;
    bool damageReported = false;
    bool writeFailureReported = false;
};
ShellList& Shell() {
    static ShellList list;
    return list;
}

bool IsListedPath(const std::string& line) {
    if (line.empty() || line[0] != '/' || line.size() >= static_cast<size_t>(kMapNameSize)) return false;
    for (unsigned char c : line)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

void Store(const std::vector<std::string>& paths) {
    ShellList& shell = Shell();
    if (shell.file.empty()) return;
    std::string reason;
    if (WriteRecentMaps(shell.file, paths, reason) || shell.writeFailureReported) return;
    shell.writeFailureReported = true;
    ShowError("The list of recent maps could not be written to " + shell.file + ": " + reason + ".",
              kRecentMapsCaption);
}

void ShowMenu() {
    if (MainWindow() != 0) platform::SetWindowMenu(MainWindow(), MainWindowMenu());
}

}  // namespace

RecentMapsRead ParseRecentMaps(const std::string& text) {
    RecentMapsRead read;
    size_t start = 0;
    bool header = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();  // a list edited elsewhere
        start = end + 1;
        if (header) {
            header = false;
            if (line != kRecentMapsHeader) return RecentMapsRead{{}, true};
            continue;
        }
        if (!IsListedPath(line)) return RecentMapsRead{{}, true};
        read.paths = WithoutRecentMap(std::move(read.paths), line);
        read.paths.push_back(line);
    }
    // An empty file is an empty list.
    if (header) return read;
    if (read.paths.size() > static_cast<size_t>(kRecentMapsKept)) read.paths.resize(kRecentMapsKept);
    return read;
}

RecentMapsRead ReadRecentMaps(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return {};
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return ParseRecentMaps(text);
}

std::string FormatRecentMaps(const std::vector<std::string>& paths) {
    std::string text = std::string(kRecentMapsHeader) + "\n";
    for (const std::string& path : paths) text += path + "\n";
    return text;
}

bool WriteRecentMaps(const std::string& path, const std::vector<std::string>& paths, std::string& reason) {
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakePrivateFolders(path.substr(0, slash))) {
        reason = ErrorText(errno, "its folder could not be made");
        return false;
    }
    const std::string text = FormatRecentMaps(paths);
    FileReplacement replacement;
    if (!replacement.Begin(path.c_str(), "w")) {
        reason = ErrorText(FileReplacement::LastError(), "it could not be made");
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), replacement.file()) == text.size();
    if (!replacement.Commit(written)) {
        reason = ErrorText(FileReplacement::LastError(), "it could not be written");
        return false;
    }
    return true;
}

std::vector<std::string> WithRecentMap(std::vector<std::string> paths, const std::string& path) {
    paths = WithoutRecentMap(std::move(paths), path);
    paths.insert(paths.begin(), path);
    if (paths.size() > static_cast<size_t>(kRecentMapsKept)) paths.resize(kRecentMapsKept);
    return paths;
}

std::vector<std::string> WithoutRecentMap(std::vector<std::string> paths, const std::string& path) {
    paths.erase(std::remove(paths.begin(), paths.end(), path), paths.end());
    return paths;
}

std::string RecentMapLabel(int32_t index, const std::string& path) {
    std::string shown = path;
    if (shown.size() > kLabelPathLength) {
        const size_t keep = (kLabelPathLength - 3) / 2;
        shown = shown.substr(0, keep) + "..." + shown.substr(shown.size() - keep);
    }
    std::string label = "&" + std::to_string(index + 1) + " ";
    for (char c : shown) {
        if (c == '&') label += '&';
        label += c;
    }
    return label;
}

void SetRecentMapsFile(const std::string& path) { Shell().file = path; }

const std::string& RecentMapsFile() { return Shell().file; }

std::string DefaultRecentMapsFile() {
    const std::string folder = UserConfigurationFolder();
    return folder.empty() ? std::string() : JoinPath(folder, kRecentMapsFileName);
}

std::vector<std::string> RecentMaps() {
    ShellList& shell = Shell();
    if (shell.file.empty()) return {};
    RecentMapsRead read = ReadRecentMaps(shell.file);
    if (read.damaged && !shell.damageReported) {
        shell.damageReported = true;
        ShowError("The list of recent maps (" + shell.file +
                      ") is damaged and was ignored; it is written afresh with the next map.",
                  kRecentMapsCaption);
    }
    return read.paths;
}

void NoteRecentMap(const std::string& name) {
    const std::string path = AbsolutePath(name);
    // A path too long to open again is left off.
    if (!IsListedPath(path)) return;
    Store(WithRecentMap(RecentMaps(), path));
    ShowMenu();
}

void OpenRecentMap(int32_t index) {
    const std::vector<std::string> paths = RecentMaps();
    if (index < 0 || static_cast<size_t>(index) >= paths.size()) return;
    const std::string path = paths[static_cast<size_t>(index)];
    if (!Exists(path)) {
        Store(WithoutRecentMap(paths, path));
        ShowMenu();
        ShowError(path + " is no longer there; it was taken off the recent maps.", kRecentMapsCaption);
        return;
    }
    if (!MayDiscardCurrentMap()) return;
    if (IsOfKind(path, QuakeMapFiles())) ImportMap(path);
    else OpenMap(path);
}

void ResetRecentMaps() { Shell() = ShellList{}; }
