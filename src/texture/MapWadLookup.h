// Finding the WAD a map names when the map was made on another machine or
// is opened from another folder.
#pragma once

#include <string>

// The path to read the WAD `wadName` of the map at `mapPath` from: `wadName`
// itself when it names a file from the current directory (or is empty);
// else the first of `wadName` relative to the map file's folder and to that
// folder's parent that is a file. A Windows path ("gfx\base.wad") is read
// with "/" between its parts, and an absolute path (Windows or Unix) is
// looked up in those two folders by its last two parts ("gfx/base.wad").
// Where the name as written is not there, its parts are matched without
// regard to case in those two folders. A list "a.wad;b.wad" gives the first
// of its WADs found. When none is a file, `wadName` unchanged, which then
// reads as missing.
std::string FindMapWad(const std::string& wadName, const std::string& mapPath);
