// Finding the WAD a map names when the map was made on another machine or
// is opened from another folder.
#pragma once

#include <string>
#include <vector>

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

// The WADs a map's "wad" value names: every piece of a "a.wad;b.wad" list
// (or the whole value, when it names one file), each found as FindMapWad
// finds a single WAD.
struct MapWads {
    // The files found, in list order, each once: the first of them that holds
    // a texture name gives it. When the value names WADs but none is found,
    // the value itself, which then reads as missing, as FindMapWad gives it.
    std::vector<std::string> paths;
    // The pieces of the list no file was found for, as the map writes them.
    std::vector<std::string> missing;
    // How many WADs the value names.
    size_t listed = 0;
};
MapWads FindMapWads(const std::string& wadName, const std::string& mapPath);
// The one message naming the WADs of a map's list that were not found ("WAD
// not found: gfx/base.wad", "2 WADs not found: a.wad, b.wad"); empty when
// every WAD was found, and for a map that names a single WAD, whose missing
// WAD shows only in its faces' default texture.
std::string MissingWadsMessage(const MapWads& wads);
