// Autosaves as files: copies of maps with unsaved changes, written as .vsp
// files into a folder of their own (never beside or over the user's files),
// the newest few of each map kept, each named after its map and the moment
// it was taken, with a note beside them of the map they belong to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class Map;

// How many autosaves of one map are kept; the oldest go first.
constexpr int32_t kAutosavesKept = 10;

// $XDG_STATE_HOME/vasp/autosave, or ~/.local/state/vasp/autosave; empty when
// neither can be told.
std::string DefaultAutosaveFolder();

// What the autosaves of one map are named by: the map file's name without
// its extension (letters, digits, '_' and '-' only, at most 32 of them) and
// a hash of its absolute path, as "e1m1-0123456789abcdef". Maps of one
// file name in different folders have different keys.
std::string AutosaveKey(const std::string& mapName);

// A copy of a map taken between two edits, on the thread that edits it.
struct AutosaveSnapshot {
    std::string key;
    std::string mapName;               // the map's own name, made absolute
    std::string workingMapFile;        // its Quake map, when it has one, made absolute
    std::vector<unsigned char> bytes;  // the .vsp file, as SaveMap would write it
};
// Changes nothing in the map: no snapping, no renumbering.
AutosaveSnapshot TakeAutosaveSnapshot(const Map& map);

// One autosave, as its name tells: "KEY.YYYYMMDD-HHMMSS-mmm.PID.vsp" (the
// moment in UTC, then the writing process).
struct AutosaveFile {
    std::string path;
    std::string key;
    int64_t time = 0;  // milliseconds since 1970, UTC
    int32_t process = 0;
};
std::string AutosaveFileName(const std::string& key, int64_t unixMillis, int32_t process);
// Null for a name that is not an autosave's.
std::optional<AutosaveFile> ParseAutosaveFileName(const std::string& folder, const std::string& name);
// The key's autosaves in the folder, newest first.
std::vector<AutosaveFile> ListAutosaves(const std::string& folder, const std::string& key);

// The map a key's autosaves belong to, kept beside them as "KEY.info".
struct AutosaveOrigin {
    std::string mapName;
    std::string workingMapFile;
};
// Null when there is no note, or one that says nothing usable.
std::optional<AutosaveOrigin> ReadAutosaveOrigin(const std::string& folder, const std::string& key);

struct AutosaveWriteResult {
    bool ok = false;
    std::string key;
    std::string path;    // the autosave written
    std::string reason;  // why nothing was written ("No space left on device")
};
// Writes the snapshot as a new autosave of its key (making the folder when
// it is missing), with the note of its map, and then removes all but the
// newest kAutosavesKept autosaves of the key. Each file replaces nothing
// until it is complete; a failure leaves the folder as it was. Safe on any
// thread.
AutosaveWriteResult WriteAutosave(const std::string& folder, const AutosaveSnapshot& snapshot, int64_t unixMillis,
                                  int32_t process);

// Reads an autosave whole into a new map named `mapName` (its WAD looked up
// from that name, as if the map were there); null, with the reason the map
// file reader gives, when it cannot be read whole. Nothing is shown.
Map* LoadAutosave(const std::string& path, const std::string& mapName, std::string& reason);

// Makes the folder and the folders above it that are missing, readable by
// the user alone; false with errno set when it cannot.
bool MakePrivateFolders(const std::string& folder);
// The system's words for an errno value, or `otherwise` for 0.
std::string ErrorText(int error, const char* otherwise);
