// Brush blocks: plane lines into plane records, then polygons and welding.
#include "quake/BrushReader.h"

#include <cstdio>
#include <cstring>
#include <new>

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
    plane.soffs = plane.toffs = plane.rot = 0;
    plane.sscale = plane.tscale = 1.0f;
    if (ScanWord(p, plane.textureName, kBrushTextureNameSize) && ScanInt(p, plane.soffs) &&
        ScanInt(p, plane.toffs) && ScanInt(p, plane.rot) && ScanFloat(p, plane.sscale))
        ScanFloat(p, plane.tscale);

    Vec3 p0{plane.planePoints[0].x, plane.planePoints[0].y, plane.planePoints[0].z};
    Vec3 p1{plane.planePoints[1].x, plane.planePoints[1].y, plane.planePoints[1].z};
    Vec3 p2{plane.planePoints[2].x, plane.planePoints[2].y, plane.planePoints[2].z};
    PlaneFromPoints(p0, p1, p2, plane.normal, plane.dist);
    return true;
}

bool ReadBrush(MapLineReader& reader, QuakeBrush& brush, std::vector<std::string>& diagnostics) {
    // One plane array serves every brush, so its records are not
    // reallocated brush after brush.
    thread_local std::vector<BrushPlane> planes;
    planes.clear();
    try {
        for (;;) {
            const char* line = reader.ReadLine();
            if (!line) return false;
            if (std::strchr(line, '}')) break;
            const char* p = SkipBlanks(line);
            if ((p[0] == '/' && p[1] == '/') || p[0] == '\n') continue;
            if (p[0] != '(') return false;
            planes.emplace_back();
            if (!ParsePlaneLine(p, planes.back())) return false;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }

    if (BuildPolygons(planes) && WeldBrush(planes, brush)) return true;
    char text[64];
    std::snprintf(text, sizeof text, "%s %d", "Error encountered on line ", reader.lineNumber);
    diagnostics.emplace_back(text);
    return false;
}
