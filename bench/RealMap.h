// A Quake map of the shared data imported as the editor imports it, with the
// data's palette in the global texture library while it lives. Used by the
// preview benchmark and by the preview's real-map tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class Map;

class RealMap {
public:
    // Imports dataDir/mapFile with the working directory at dataDir (where
    // the map's WAD path resolves); null when the file is not there or does
    // not import.
    static std::unique_ptr<RealMap> Load(const std::string& dataDir, const std::string& mapFile);
    ~RealMap();
    RealMap(const RealMap&) = delete;
    RealMap& operator=(const RealMap&) = delete;

    Map& map() { return *map_; }

private:
    RealMap() = default;
    Map* map_ = nullptr;
    uint8_t savedPalette_[768] = {};
};
