// Brush blocks: plane lines into plane records, then polygons and welding.
#include "quake/BrushReader.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "quake/QuakeMap.h"
#include "quake/TextureAxes.h"

namespace {

// Like "%f %f %f": the first field that does not parse ends the scan and
// leaves the rest as they were.
void ScanPoint(const char*& p, BrushPoint& point) {
    if (ScanFloat(p, point.x) && ScanFloat(p, point.y)) ScanFloat(p, point.z);
}

bool WithinPointLimit(const BrushPoint& point) {
    for (float c : {point.x, point.y, point.z})
        if (!(std::fabs(c) <= kPlanePointLimit)) return false;
    return true;
}

// One alignment number: any decimal ("8", "8.5", "-0.25"); a field that is no
// finite number does not parse, as a field that is no integer did not.
bool ScanAlignmentNumber(const char*& p, float& out) {
    const char* q = p;
    float value = 0.0f;
    if (!ScanFloat(q, value) || !std::isfinite(value)) return false;
    out = value;
    p = q;
    return true;
}

// The length of the run of non-blank characters at p, after blanks.
size_t WordLength(const char* p) {
    while (IsFieldSpace(*p)) ++p;
    size_t length = 0;
    while (p[length] != '\0' && !IsFieldSpace(p[length])) ++length;
    return length;
}

// Whether the number text is what writing its value as a whole number gives.
bool PlainWholeNumber(const char* begin, const char* end, float value) {
    const char* p = begin;
    if (p < end && *p == '-') ++p;
    if (p == end) return false;
    if (*p == '0' && (end - p > 1 || begin != p)) return false;  // "007", "-0"
    for (const char* q = p; q < end; ++q)
        if (*q < '0' || *q > '9') return false;
    // Up to 2^24 every whole number is a float of its own.
    return end - p <= 8 && std::fabs(value) <= 16777216.0f;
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
    plane.refused = kPlaneKept;
    TextureAlignment& alignment = plane.alignment;
    alignment = kIdentityAlignment;
    TextureAxes axes;
    bool hasAxes = false;
    if (WordLength(p) > static_cast<size_t>(kBrushTextureNameSize - 1)) plane.refused = kPlaneLongName;
    if (ScanWord(p, plane.textureName, kBrushTextureNameSize)) {
        hasAxes = ScanTextureAxes(p, axes);
        // What is missing keeps its default.
        if (!hasAxes && ScanAlignmentNumber(p, alignment.soffs) && ScanAlignmentNumber(p, alignment.toffs) &&
            ScanAlignmentNumber(p, alignment.rot) && ScanFloat(p, alignment.sscale))
            ScanFloat(p, alignment.tscale);
    }
    for (const BrushPoint& point : plane.planePoints)
        if (!WithinPointLimit(point)) plane.refused = kPlaneFarPoint;

    Vec3 p0{plane.planePoints[0].x, plane.planePoints[0].y, plane.planePoints[0].z};
    Vec3 p1{plane.planePoints[1].x, plane.planePoints[1].y, plane.planePoints[1].z};
    Vec3 p2{plane.planePoints[2].x, plane.planePoints[2].y, plane.planePoints[2].z};
    PlaneFromPoints(p0, p1, p2, plane.normal, plane.dist);
    if (hasAxes) alignment = AlignmentOfAxes(axes, plane.normal);
    return true;
}

bool PlanePointsText(const char* line, std::string& text) {
    text.clear();
    bool plain = true;
    const char* open = line;
    for (int k = 0; k < 3; ++k) {
        open = std::strchr(open, '(');
        if (!open) return false;
        const char* p = ++open;
        for (int c = 0; c < 3; ++c) {
            while (IsFieldSpace(*p)) ++p;
            const char* begin = p;
            float value = 0.0f;
            if (!ScanFloat(p, value)) {
                text.clear();
                return false;
            }
            plain = plain && PlainWholeNumber(begin, p, value);
            if (!text.empty()) text += ' ';
            text.append(begin, static_cast<size_t>(p - begin));
        }
    }
    return plain;
}

// Makes the same searches as ParsePlaneLine and must stay in step with it, because BuildBrush
// relies on this check and ignores the parser's result.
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
            lines.numbers.push_back(reader.lineNumber);
            lines.text.append(p, length);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
}

namespace {

// The read planes of a built brush: each face's plane line, by its source.
SharedReadPlanes MakeReadPlanes(const BrushLines& lines, size_t first, const QuakeBrush& brush) {
    auto read = std::make_shared<ReadPlanes>();
    read->planes.resize(brush.faces.size());
    std::string text;
    for (size_t j = 0; j < brush.faces.size(); ++j) {
        const BrushFace& face = brush.faces[j];
        ReadPlanes::Plane& plane = read->planes[j];
        for (int k = 0; k < 3; ++k)
            plane.points[k] = Vec3{face.planePoints[k].x, face.planePoints[k].y, face.planePoints[k].z};
        const char* line = lines.text.data() + lines.starts[first + static_cast<size_t>(face.source)];
        if (PlanePointsText(line, text) || text.empty()) continue;
        plane.text = static_cast<int32_t>(read->texts.size());
        read->texts.push_back(text);
    }
    return read;
}

}  // namespace

bool BuildBrush(const BrushLines& lines, size_t first, size_t count, QuakeBrush& brush, bool& noAxis, bool& beyondLimit,
                std::vector<RefusedPlaneLine>& refused) {
    noAxis = false;
    beyondLimit = false;
    brush.readPlanes.reset();
    // One plane array per thread serves every brush: its records are reset,
    // not made anew, brush after brush.
    thread_local std::vector<BrushPlane> planes;
    try {
        if (planes.size() < count) planes.resize(count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    size_t used = 0;
    for (size_t i = 0; i < count; ++i) {
        BrushPlane& plane = planes[used];
        ResetPlaneRecord(plane);
        ParsePlaneLine(lines.text.data() + lines.starts[first + i], plane);
        if (plane.refused != kPlaneKept) {
            const int32_t line = first + i < lines.numbers.size() ? lines.numbers[first + i] : 0;
            refused.push_back({line, plane.refused});
            continue;
        }
        plane.source = static_cast<int32_t>(i);
        ++used;
    }
    const size_t kept = BuildBrushPolygonsIn(planes.data(), used, noAxis, beyondLimit);
    if (kept < 4 || !WeldPlanes(planes.data(), kept, brush)) return false;
    try {
        brush.readPlanes = MakeReadPlanes(lines, first, brush);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

std::string BrushDiagnostic(int32_t line, bool beyondLimit) {
    char text[128];
    if (beyondLimit)
        std::snprintf(text, sizeof text, "Brush ending on line %d reaches beyond +-%.0f units", line,
                      static_cast<double>(kBrushCoordinateLimit));
    else std::snprintf(text, sizeof text, "%s %d", "Error encountered on line ", line);
    return text;
}

std::string RefusedPlaneDiagnostic(const RefusedPlaneLine& refused) {
    char text[160];
    if (refused.why == kPlaneLongName)
        std::snprintf(text, sizeof text, "Face on line %d left out: its texture name is longer than %d characters",
                      refused.line, kBrushTextureNameSize - 1);
    else
        std::snprintf(text, sizeof text, "Face on line %d left out: a point of its plane lies beyond +-%.0f units",
                      refused.line, static_cast<double>(kPlanePointLimit));
    return text;
}

namespace {

// ReadBrush's work; `report` receives each diagnostic with its line.
template <typename Report>
bool ReadAndBuildBrush(MapLineReader& reader, QuakeBrush& brush, const Report& report) {
    thread_local BrushLines lines;
    lines.Clear();
    if (!ReadBrushLines(reader, lines)) return false;
    bool noAxis = false, beyondLimit = false;
    std::vector<RefusedPlaneLine> refused;
    const bool built = BuildBrush(lines, 0, lines.starts.size(), brush, noAxis, beyondLimit, refused);
    if (noAxis) ReportNoMajorAxis();
    for (const RefusedPlaneLine& line : refused) report(line.line, RefusedPlaneDiagnostic(line));
    if (built) return true;
    report(reader.lineNumber, BrushDiagnostic(reader.lineNumber, beyondLimit));
    return false;
}

}  // namespace

bool ReadBrush(MapLineReader& reader, QuakeBrush& brush, std::vector<std::string>& diagnostics) {
    return ReadAndBuildBrush(reader, brush,
                             [&diagnostics](int32_t, std::string text) { diagnostics.push_back(std::move(text)); });
}

bool ReadBrush(MapLineReader& reader, QuakeBrush& brush, QuakeMap& map) {
    return ReadAndBuildBrush(reader, brush,
                             [&map](int32_t line, std::string text) { map.AddDiagnostic(line, std::move(text)); });
}
