// The reader of one brush block: its plane lines up to the closing "}".
#pragma once

#include <string>
#include <vector>

#include "quake/BrushPolygons.h"
#include "quake/MapLineReader.h"

// Reads a plane line that starts (after blanks) with "(": three points, then
// after the ")" that follows the third "(" the texture name, the s and t
// offsets, the rotation and the two scales. Fields after the name that are
// missing or do not parse keep offsets and rotation 0 and scales 1. False when
// the second or third "(" or the closing ")" is missing.
bool ParsePlaneLine(const char* line, BrushPlane& plane);

// Called right after a brush's "{" line. Reads through the brush's closing
// line and leaves its faces and welded vertices in `brush`. False when the
// brush fails: at the end of the text, on a line that is not a plane line
// (the caller then reads on at entity level from the next line), or when its
// polygons cannot be built, in which case "Error encountered on line  N" is
// added to `diagnostics`.
bool ReadBrush(MapLineReader& reader, QuakeBrush& brush, std::vector<std::string>& diagnostics);
