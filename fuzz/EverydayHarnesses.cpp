// Fuzz harnesses of the small files the editor keeps between sessions: the
// recent maps list, and in the autosave folder a session marker, the note of
// a map and the autosave file names.
#include <memory>
#include <string>
#include <vector>

#include "app/RecentMaps.h"
#include "document/AutosaveFiles.h"
#include "document/AutosaveSession.h"
#include "document/Map.h"
#include "fuzz/FuzzHarness.h"
#include "fuzz/FuzzSupport.h"

std::string FuzzRecentMaps(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const RecentMapsRead read = ParseRecentMaps(text);
    if (read.damaged && !read.paths.empty()) return "a damaged list gave maps";
    if (read.paths.size() > static_cast<size_t>(kRecentMapsKept)) return "more maps than are kept";
    for (const std::string& path : read.paths) {
        if (path.empty() || path[0] != '/' || path.size() >= static_cast<size_t>(kMapNameSize))
            return "a listed path the editor could not open";
        if (RecentMapLabel(0, path).empty()) return "an empty label";
    }
    // What the editor writes back reads as the same list.
    const RecentMapsRead again = ParseRecentMaps(FormatRecentMaps(read.paths));
    if (again.damaged || again.paths != read.paths) return "the list written does not read back";
    // The file read by path is the text parsed.
    const std::string path = WriteFuzzFile("recent-maps", data, size);
    const RecentMapsRead fromFile = ReadRecentMaps(path);
    if (fromFile.damaged != read.damaged || fromFile.paths != read.paths) return "the file reads otherwise";
    return {};
}

std::string FuzzAutosaveFolder(const uint8_t* data, size_t size) {
    BeginFuzzRun();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    // The input as a name in the folder: one that parses names an autosave
    // whose own name parses to the same.
    if (bytes.find('/') == std::string::npos && bytes.find('\0') == std::string::npos) {
        if (const std::optional<AutosaveFile> file = ParseAutosaveFileName("/autosave", bytes)) {
            const std::string name = AutosaveFileName(file->key, file->time, file->process);
            const std::optional<AutosaveFile> again = ParseAutosaveFileName("/autosave", name);
            if (!again || again->key != file->key || again->time != file->time || again->process != file->process)
                return "an autosave's name does not read back";
        }
    }
    // The input as the marker of a session that ended (no process has that
    // number) and as the note of the map it names.
    const std::string folder = FuzzPath("autosave");
    if (!MakePrivateFolders(folder)) return "no folder";
    WriteFuzzFile("autosave/" + SessionMarkerName(999999999), data, size);
    const std::string key = "fuzz-0123456789abcdef";
    WriteFuzzFile("autosave/" + key + ".info", data, size);
    const std::vector<EndedSession> ended = FindEndedSessions(folder);
    if (ended.size() != 1) return "the marker of an ended session was not found";
    FindRecoverableMaps(folder, ended);
    if (const std::optional<AutosaveOrigin> origin = ReadAutosaveOrigin(folder, key))
        if (origin->mapName.empty() || origin->mapName.size() >= static_cast<size_t>(kMapNameSize))
            return "a note names no map the editor could have";
    ForgetSessions(ended);
    return {};
}
