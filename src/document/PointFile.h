// Pointfiles: the leak trail a map compiler writes as NAME.pts when the map
// is open to the void, a line of points from the outside into the map, and
// the one trail the views draw, kept for the whole process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "geometry/VectorMath.h"

struct LeakTrail {
    std::string path;  // the file it was read from
    std::vector<Vec3> points;
};

// The largest pointfile read; real ones are far smaller.
constexpr size_t kMaxPointFileSize = size_t{64} << 20;

// Reads a pointfile's text: lines of three numbers "x y z", or of several
// points each ("x y z x y z ..."), as some compilers write them; blank lines
// are skipped. False, with `error` "PATH line N: what" and `trail` left as
// it was, for a line that is not so or a file without a point.
bool ParsePointFile(const std::string& text, const std::string& path, LeakTrail& trail, std::string& error);
// The same from the file; one that cannot be read gives "PATH: reason".
bool ReadPointFile(const std::string& path, LeakTrail& trail, std::string& error);

// The trail the views draw; no points when there is none.
const LeakTrail& CurrentLeakTrail();
void SetCurrentLeakTrail(const LeakTrail& trail);
void ClearCurrentLeakTrail();
// Counts the changes of the current trail, so that a window knows when to
// draw its views again.
uint32_t LeakTrailGeneration();
