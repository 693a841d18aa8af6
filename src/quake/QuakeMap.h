// Quake .MAP import: the text reader and the conversion into a Map.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Map;
struct QuakeBrush;
struct QuakeEntity;

class QuakeMap {
public:
    explicit QuakeMap(const char* fileName);
    ~QuakeMap();
    QuakeMap(const QuakeMap&) = delete;
    QuakeMap& operator=(const QuakeMap&) = delete;

    // Reads the file; false (after a message box) when it cannot be read or parsed.
    bool Load();

    char fileName[128] = {};
    int32_t brushCount = 0;
    int32_t entityCount = 0;
    QuakeBrush* brushes = nullptr;
    QuakeEntity* entities = nullptr;
    // Brush diagnostics of this import ("Error encountered on line  N" and the like).
    std::vector<std::string> diagnostics;
};

// Builds a new map (owned by the caller) from a loaded importer.
Map* ConvertToMap(QuakeMap& quakeMap);
// The shell's File > Import: a new current map or null; shows the diagnostics.
Map* ImportQuakeMap(const char* path);
