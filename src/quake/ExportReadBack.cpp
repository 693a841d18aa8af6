// The export's check of each brush it writes: the plane lines as the reader
// would take them, clipped into polygons exactly as the import clips them.
#include "quake/ExportReadBack.h"

#include <vector>

#include "quake/BrushPolygons.h"

void PlaneLineNumbers(const ExportedPlane& line, int numbers[9]) {
    for (int k = 0; k < 3; ++k) {
        numbers[3 * k] = TruncateToInt(line.points[k].x);
        numbers[3 * k + 1] = TruncateToInt(line.points[k].y);
        numbers[3 * k + 2] = TruncateToInt(line.points[k].z);
    }
}

bool ReadsBackWhole(const ExportedBrush& brush) {
    if (!brush.written) return true;  // nothing of it is written
    // One plane array per thread serves every brush, as in the reader.
    thread_local std::vector<BrushPlane> planes;
    const size_t count = brush.planes.size();
    if (planes.size() < count) planes.resize(count);
    for (size_t i = 0; i < count; ++i) {
        BrushPlane& plane = planes[i];
        ResetPlaneRecord(plane);
        int numbers[9];
        PlaneLineNumbers(brush.planes[i], numbers);
        // The reader reads each "%d" as a float: the float nearest the
        // number, which is what converting the int gives.
        BrushPoint* points = plane.planePoints;
        for (int k = 0; k < 3; ++k)
            points[k] = BrushPoint{static_cast<float>(numbers[3 * k]), static_cast<float>(numbers[3 * k + 1]),
                                   static_cast<float>(numbers[3 * k + 2]), 0.0f};
        const Vec3 p0{points[0].x, points[0].y, points[0].z};
        const Vec3 p1{points[1].x, points[1].y, points[1].z};
        const Vec3 p2{points[2].x, points[2].y, points[2].z};
        PlaneFromPoints(p0, p1, p2, plane.normal, plane.dist);
    }
    bool noAxis = false, beyondLimit = false;
    const size_t kept = BuildBrushPolygonsIn(planes.data(), count, noAxis, beyondLimit);
    return !noAxis && !beyondLimit && kept == count;
}
