// Brush blocks: plane lines into plane records, then polygons and welding.
#include "quake/BrushReader.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "quake/TextureAxes.h"

namespace {

void ScanPoint(const char*& p, BrushPoint& point) {
    // Like "%f %f %f": the first field that does not parse ends the scan and
    // leaves the rest as they were.
    if (!ScanFloat(p, point.x)) return;
    if (!ScanFloat(p, point.y)) return;
    ScanFloat(p, point.z);
}

}  // namespace

bool ParsePlaneLine(const char* line, BrushPlane& plane) {
    const char* first = std::strchr(line, '(');
    if (!first) return false;
    const char* p = first + 1;
    ScanPoint(p, plane.planePoints[0]);
    const char* second = std::strchr(first + 1, '(');
    if (!second) return false;
    p = second + 1;
    ScanPoint(p, plane.planePoints[1]);
    const char* third = std::strchr(second + 1, '(');
    if (!third) return false;
    p = third + 1;
    ScanPoint(p, plane.planePoints[2]);
    const char* close = std::strchr(third + 1, ')');
    if (!close) return false;

    p = close + 1;
    plane.textureName[0] = '\0';
    TextureAlignment& alignment = plane.alignment;
    alignment = kIdentityAlignment;
    TextureAxes axes;
    bool hasAxes = false;
    if (ScanWord(p, plane.textureName, kBrushTextureNameSize)) {
        hasAxes = ScanTextureAxes(p, axes);
        // Offsets and rotation are whole numbers; what is missing keeps its default.
        int32_t soffs = 0, toffs = 0, rot = 0;
        if (!hasAxes && ScanInt(p, soffs) && ScanInt(p, toffs) && ScanInt(p, rot) && ScanFloat(p, alignment.sscale))
            ScanFloat(p, alignment.tscale);
        alignment.soffs = static_cast<float>(soffs);
        alignment.toffs = static_cast<float>(toffs);
        alignment.rot = static_cast<float>(rot);
    }

    Vec3 p0{plane.planePoints[0].x, plane.planePoints[0].y, plane.planePoints[0].z};
    Vec3 p1{plane.planePoints[1].x, plane.planePoints[1].y, plane.planePoints[1].z};
    Vec3 p2{plane.planePoints[2].x, plane.planePoints[2].y, plane.planePoints[2].z};
    PlaneFromPoints(p0, p1, p2, plane.normal, plane.dist);
    if (hasAxes) alignment = AlignmentFromAxes(axes, plane.normal, plane.dist);
    return true;
}

bool PlaneLineIsComplete(const char* line) {
    const char* first = std::strchr(line, '(');
    if (!first) return false;
    const char* second = std::strchr(first + 1, '(');
    if (!second) return false;
    const char* third = std::strchr(second + 1, '(');
    return third && std::strchr(third + 1, ')');
}

bool ReadBrushLines(MapLineReader& reader, BrushLines& lines) {
    try {
        for (;;) {
            const char* line = reader.ReadLine();
            if (!line) return false;
            if (std::strchr(line, '}')) return true;
            const char* p = SkipBlanks(line);
            if ((p[0] == '/' && p[1] == '/') || p[0] == '\n') continue;
            if (p[0] != '(' || !PlaneLineIsComplete(p)) return false;
            const size_t length = std::strlen(p) + 1;
            // Lines are found by 32-bit offsets: more than 4 GB of plane
            // lines in one run is memory the brush cannot have.
            if (lines.text.size() + length > UINT32_MAX) return false;
            lines.starts.push_back(static_cast<uint32_t>(lines.text.size()));
            lines.text.append(p, length);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool BuildBrush(const BrushLines& lines, size_t first, size_t count, QuakeBrush& brush, bool& noAxis,
                bool& beyondLimit) {
    noAxis = false;
    beyondLimit = false;
    // One plane array per thread serves every brush: its records are reset,
    // not made anew, brush after brush.
    thread_local std::vector<BrushPlane> planes;
    try {
        if (planes.size() < count) planes.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        ResetPlaneRecord(planes[i]);
        ParsePlaneLine(lines.text.data() + lines.starts[first + i], planes[i]);
    }
    const size_t kept = BuildBrushPolygonsIn(planes.data(), count, noAxis, beyondLimit);
    return kept >= 4 && WeldPlanes(planes.data(), kept, brush);
}

std::string BrushDiagnostic(int32_t line, bool beyondLimit) {
    char text[128];
    if (beyondLimit)
        std::snprintf(text, sizeof text, "Brush ending on line %d reaches beyond +-%.0f units", line,
                      static_cast<double>(kBrushCoordinateLimit));
    else std::snprintf(text, sizeof text, "%s %d", "Error encountered on line ", line);
    return text;
}

bool ReadBrush(MapLineReader& reader, QuakeBrush& brush, std::vector<std::string>& diagnostics) {
    thread_local BrushLines lines;
    lines.Clear();
    if (!ReadBrushLines(reader, lines)) return false;
    bool noAxis = false, beyondLimit = false;
    const bool built = BuildBrush(lines, 0, lines.starts.size(), brush, noAxis, beyondLimit);
    if (noAxis) ReportNoMajorAxis();
    if (built) return true;
    diagnostics.push_back(BrushDiagnostic(reader.lineNumber, beyondLimit));
    return false;
}
