// The map WAD lookup: the current directory first, then the map's folder and
// its parent, by the name as given or by the last two parts of an absolute one.
#include "texture/MapWadLookup.h"

#include <cctype>
#include <vector>

#include "platform/RuntimeFiles.h"

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasDriveLetter(const std::string& path) {
    return path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
           IsSeparator(path[2]);
}

// "C:\...", "C:/...", "\\server\..." and "\..." on Windows; "/..." on Unix.
bool IsAbsolutePath(const std::string& path) { return HasDriveLetter(path) || (!path.empty() && IsSeparator(path[0])); }

// The non-empty parts between separators.
std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : path) {
        if (!IsSeparator(c)) {
            part += c;
        } else if (!part.empty()) {
            parts.push_back(part);
            part.clear();
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// The name looked up below the map's folders: a relative name as given with
// "/" between its parts, an absolute one by its last two parts.
std::string NameBelowMapFolders(const std::string& wadName) {
    std::vector<std::string> parts = PathParts(HasDriveLetter(wadName) ? wadName.substr(2) : wadName);
    if (IsAbsolutePath(wadName) && parts.size() > 2) parts.erase(parts.begin(), parts.end() - 2);
    std::string name;
    for (const std::string& part : parts) name += (name.empty() ? "" : "/") + part;
    return name;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder above `folder`, named without "..", where it can be.
std::string ParentOf(const std::string& folder) {
    if (folder == "/") return folder;
    const size_t slash = folder.find_last_of('/');
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (last == "." || last == ".." || last.empty()) return JoinPath(folder, "..");
    return FolderOf(folder);
}

}  // namespace

std::string FindMapWad(const std::string& wadName, const std::string& mapPath) {
    if (wadName.empty() || IsReadableFile(wadName)) return wadName;
    const std::string name = NameBelowMapFolders(wadName);
    if (name.empty()) return wadName;
    const std::string mapFolder = FolderOf(mapPath);
    for (const std::string& folder : {mapFolder, ParentOf(mapFolder)}) {
        const std::string candidate = JoinPath(folder, name);
        if (IsReadableFile(candidate)) return candidate;
    }
    return wadName;
}
