// The maps opened, imported, saved or exported last, newest first, as the
// File menu lists them: kept in the user's settings folder as
// "recent-maps", a header line and one absolute path per line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t kRecentMapsKept = 8;
constexpr const char* kRecentMapsFileName = "recent-maps";
constexpr const char* kRecentMapsHeader = "# VASP recent maps";
constexpr const char* kRecentMapsCaption = "Recent Maps";

// ---- the list as data -------------------------------------------------------

struct RecentMapsRead {
    std::vector<std::string> paths;
    bool damaged = false;  // the file is there but is no list: ignored, as if empty
};
// A missing file is an empty list. A list is damaged when its first line is
// not the header, or a line is not an absolute path the editor could open (a
// blank line, a control character, 128 characters or more).
RecentMapsRead ParseRecentMaps(const std::string& text);
RecentMapsRead ReadRecentMaps(const std::string& path);
std::string FormatRecentMaps(const std::vector<std::string>& paths);
// False with the reason when it cannot be written.
bool WriteRecentMaps(const std::string& path, const std::vector<std::string>& paths, std::string& reason);
// The path moved (or added) to the front, duplicates gone, at most kRecentMapsKept.
std::vector<std::string> WithRecentMap(std::vector<std::string> paths, const std::string& path);
std::vector<std::string> WithoutRecentMap(std::vector<std::string> paths, const std::string& path);
// A File menu label: "&1 /maps/e1m1.map" (a path of more than 60 characters
// loses its middle to "..."; '&' is doubled so that it shows).
std::string RecentMapLabel(int32_t index, const std::string& path);

// ---- the shell's list ---------------------------------------------------------

// The file the shell keeps its list in: empty (the default, and for tests)
// keeps no list at all. The editor sets the user's at start.
void SetRecentMapsFile(const std::string& path);
const std::string& RecentMapsFile();
// $XDG_CONFIG_HOME/vasp/recent-maps, or ~/.config/vasp/recent-maps.
std::string DefaultRecentMapsFile();
// The list as the file holds it now (another editor may have changed it);
// a damaged file is reported once per session, in a box.
std::vector<std::string> RecentMaps();
// A map was opened, imported, saved or exported under this name: it goes to
// the front and the File menu follows.
void NoteRecentMap(const std::string& name);
// File > a recent map: a missing file is taken off the list with a message;
// otherwise it is opened (.vsp) or imported (.map) as File > Open and File >
// Import do, after the "Save changes" question.
void OpenRecentMap(int32_t index);
// No file, and nothing reported yet this session (tests).
void ResetRecentMaps();
