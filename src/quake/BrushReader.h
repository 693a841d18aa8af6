// The reader of one brush block: its plane lines up to the closing "}".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quake/BrushPolygons.h"
#include "quake/MapLineReader.h"

// Reads a plane line that starts (after blanks) with "(": three points, then
// after the ")" that follows the third "(" the texture name, the s and t
// offsets, the rotation and the two scales, or texture axes in brackets
// (quake/TextureAxes.h) turned into those. Fields after the name that are
// missing or do not parse keep offsets and rotation 0 and scales 1. False when
// the second or third "(" or the closing ")" is missing.
bool ParsePlaneLine(const char* line, BrushPlane& plane);
// Whether ParsePlaneLine finds the parentheses it needs in the line: the
// second and third "(" and the ")" after the third.
bool PlaneLineIsComplete(const char* line);

// Called right after a brush's "{" line. Reads through the brush's closing
// line and leaves its faces and welded vertices in `brush`. False when the
// brush fails: at the end of the text, on a line that is not a plane line
// (the caller then reads on at entity level from the next line), or when its
// polygons cannot be built, in which case its BrushDiagnostic is added to
// `diagnostics`.
bool ReadBrush(MapLineReader& reader, QuakeBrush& brush, std::vector<std::string>& diagnostics);

// The plane lines of one brush block, each from its "(" on and NUL-terminated,
// one after another in `text`; `starts` holds where each begins.
struct BrushLines {
    std::string text;
    std::vector<uint32_t> starts;

    void Clear() {
        text.clear();
        starts.clear();
    }
};

// ReadBrush's reading, without building: appends the brush's plane lines to
// `lines` and reads through its closing line (reader.lineNumber is then that
// line's number). False where ReadBrush fails while reading.
bool ReadBrushLines(MapLineReader& reader, BrushLines& lines);
// ReadBrush's building, from `count` plane lines of `lines` from `first` on:
// the faces and welded vertices in `brush`. False when the polygons cannot be
// built; `noAxis` tells whether a plane had no major axis (nothing is written
// to standard output), `beyondLimit` whether the brush reaches beyond
// kBrushCoordinateLimit (BuildBrushPolygonsIn).
bool BuildBrush(const BrushLines& lines, size_t first, size_t count, QuakeBrush& brush, bool& noAxis,
                bool& beyondLimit);
// The diagnostic of a brush whose polygons cannot be built, closed on `line`:
// "Error encountered on line  N", or for a brush beyond the coordinate limit
// one that says so.
std::string BrushDiagnostic(int32_t line, bool beyondLimit = false);
