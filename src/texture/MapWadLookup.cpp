// The map WAD lookup: the current directory first, then the map's folder and
// its parent, by the name as given or by the last two parts of an absolute
// one, then the same ignoring case; a ";" list piece by piece.
#include "texture/MapWadLookup.h"

#include <strings.h>

#include <cctype>
#include <filesystem>
#include <system_error>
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

// `name` (parts between "/") below `folder`, each part matched without
// regard to case where it is not there as written: maps made on Windows
// name "GFX\BASE.WAD" for gfx/base.wad. Empty when there is none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
    std::string path = folder;
    for (const std::string& part : PathParts(name)) {
        std::string next = JoinPath(path, part);
        std::error_code error;
        if (!std::filesystem::exists(next, error)) {
            next.clear();
            for (std::filesystem::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
                const std::string entry = it->path().filename().string();
                if (strcasecmp(entry.c_str(), part.c_str()) == 0) {
                    next = JoinPath(path, entry);
                    break;
                }
            }
            if (next.empty()) return {};
        }
        path = next;
    }
    return IsReadableFile(path) ? path : std::string();
}

std::string FindOneWad(const std::string& wadName, const std::string& mapPath) {
    if (IsReadableFile(wadName)) return wadName;
    const std::string name = NameBelowMapFolders(wadName);
    if (name.empty()) return {};
    const std::string mapFolder = FolderOf(mapPath);
    const std::string folders[] = {mapFolder, ParentOf(mapFolder)};
    for (const std::string& folder : folders) {
        const std::string candidate = JoinPath(folder, name);
        if (IsReadableFile(candidate)) return candidate;
    }
    for (const std::string& folder : folders) {
        const std::string candidate = FindIgnoringCase(folder, name);
        if (!candidate.empty()) return candidate;
    }
    return {};
}

// The pieces of a "a.wad;b.wad" list, as newer map tools write it.
std::vector<std::string> WadListPieces(const std::string& wadName) {
    std::vector<std::string> pieces;
    size_t begin = 0;
    while (begin <= wadName.size()) {
        size_t end = wadName.find(';', begin);
        if (end == std::string::npos) end = wadName.size();
        size_t first = begin, last = end;
        while (first < last && std::isspace(static_cast<unsigned char>(wadName[first]))) ++first;
        while (last > first && std::isspace(static_cast<unsigned char>(wadName[last - 1]))) --last;
        if (last > first) pieces.push_back(wadName.substr(first, last - first));
        begin = end + 1;
    }
    return pieces;
}

}  // namespace

std::string FindMapWad(const std::string& wadName, const std::string& mapPath) {
    if (wadName.empty()) return wadName;
    std::string found = FindOneWad(wadName, mapPath);
    if (!found.empty()) return found;
    if (wadName.find(';') != std::string::npos)
        for (const std::string& piece : WadListPieces(wadName)) {
            found = FindOneWad(piece, mapPath);
            if (!found.empty()) return found;
        }
    return wadName;
}

MapWads FindMapWads(const std::string& wadName, const std::string& mapPath) {
    MapWads wads;
    if (wadName.empty()) return wads;
    // A name that is one file as it stands is that one WAD, even with a ";".
    const std::string whole = FindOneWad(wadName, mapPath);
    if (!whole.empty()) {
        wads.paths.push_back(whole);
        wads.listed = 1;
        return wads;
    }
    const std::vector<std::string> pieces = WadListPieces(wadName);
    wads.listed = pieces.size();
    for (const std::string& piece : pieces) {
        const std::string found = FindOneWad(piece, mapPath);
        if (found.empty()) {
            wads.missing.push_back(piece);
            continue;
        }
        bool known = false;
        for (const std::string& path : wads.paths) known = known || path == found;
        if (!known) wads.paths.push_back(found);
    }
    if (wads.paths.empty()) wads.paths.push_back(wadName);
    return wads;
}

std::string MissingWadsMessage(const MapWads& wads) {
    if (wads.missing.empty() || wads.listed < 2) return {};
    std::string names;
    for (const std::string& name : wads.missing) names += (names.empty() ? "" : ", ") + name;
    if (wads.missing.size() == 1) return "WAD not found: " + names;
    return std::to_string(wads.missing.size()) + " WADs not found: " + names;
}
