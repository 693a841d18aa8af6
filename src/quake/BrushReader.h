// The reader of one brush block: its plane lines up to the closing "}".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quake/BrushPolygons.h"
#include "quake/MapLineReader.h"

class QuakeMap;

// Reads a plane line that starts (after blanks) with "(": three points, then
// after the ")" that follows the third "(" the texture name, the s and t
// offsets, the rotation and the two scales (all five numbers, whole or not),
// or texture axes in brackets (quake/TextureAxes.h) kept as the face's own. Fields
// after the name that are missing or do not parse keep offsets and rotation 0
// and scales 1. A line the reader must leave out gets its reason in
// `plane.refused` (kPlaneFarPoint, kPlaneLongName). False when the second or
// third "(" or the closing ")" is missing.
bool ParsePlaneLine(const char* line, BrushPlane& plane);
// The nine numbers of a plane line's points as the line gives them,
// separated by single blanks, in `text`. True when they are plain whole
// numbers ("-16", "832"), which writing the points as whole numbers gives
// again; false for any other spelling ("704.5", "+3", "16.000"), and when a
// number does not parse (`text` is then empty).
bool PlanePointsText(const char* line, std::string& text);
// Whether ParsePlaneLine finds the parentheses it needs in the line: the
// second and third "(" and the ")" after the third.
bool PlaneLineIsComplete(const char* line);

// A plane line the reader left out of its brush: the line's number and why
// (kPlaneFarPoint, kPlaneLongName).
struct RefusedPlaneLine {
    int32_t line = 0;
    uint8_t why = kPlaneKept;
};
// "Face on line N left out: ...", saying why.
std::string RefusedPlaneDiagnostic(const RefusedPlaneLine& refused);

// Called right after a brush's "{" line. Reads through the brush's closing
// line and leaves its faces and welded vertices in `brush`. False when the
// brush fails: at the end of the text, on a line that is not a plane line
// (the caller then reads on at entity level from the next line), or when its
// polygons cannot be built, in which case its BrushDiagnostic is added to
// `diagnostics`. Plane lines left out (RefusedPlaneDiagnostic) are added
// before it, in line order.
bool ReadBrush(MapLineReader& reader, QuakeBrush& brush, std::vector<std::string>& diagnostics);
// The same, adding the diagnostics to the map's with their lines.
bool ReadBrush(MapLineReader& reader, QuakeBrush& brush, QuakeMap& map);

// The plane lines of one brush block, each from its "(" on and NUL-terminated,
// one after another in `text`; `starts` holds where each begins and
// `numbers` the number of its line in the file.
struct BrushLines {
    std::string text;
    std::vector<uint32_t> starts;
    std::vector<int32_t> numbers;

    void Clear() {
        text.clear();
        starts.clear();
        numbers.clear();
    }
};

// ReadBrush's reading, without building: appends the brush's plane lines to
// `lines` and reads through its closing line (reader.lineNumber is then that
// line's number). False where ReadBrush fails while reading.
bool ReadBrushLines(MapLineReader& reader, BrushLines& lines);
// ReadBrush's building, from `count` plane lines of `lines` from `first` on:
// the faces, welded vertices and read planes in `brush`; the plane lines left
// out are appended to `refused`. False when the polygons cannot be built;
// `noAxis` tells whether a plane had no major axis (nothing is written to
// standard output), `beyondLimit` whether the brush reaches beyond
// kBrushCoordinateLimit (BuildBrushPolygonsIn).
bool BuildBrush(const BrushLines& lines, size_t first, size_t count, QuakeBrush& brush, bool& noAxis, bool& beyondLimit,
                std::vector<RefusedPlaneLine>& refused);
// The diagnostic of a brush whose polygons cannot be built, closed on `line`:
// "Error encountered on line  N", or for a brush beyond the coordinate limit
// one that says so.
std::string BrushDiagnostic(int32_t line, bool beyondLimit = false);
