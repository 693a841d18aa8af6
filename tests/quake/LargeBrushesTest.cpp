// Brushes far from the origin: corners near the coordinate limit come out
// exact where they are whole and within 0.02 elsewhere, brushes the start
// squares hold build exactly as before, and brushes beyond the limit are
// refused with a message that says so.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "QuakeTestSupport.h"
#include "SharedData.h"
#include "TestSupport.h"
#include "document/Map.h"
#include "document/MapFile.h"
#include "geometry/MapObject.h"
#include "platform/headless/Headless.h"
#include "quake/BrushPolygons.h"
#include "quake/BrushReader.h"
#include "quake/MapExport.h"
#include "quake/MapLineReader.h"
#include "quake/QuakeMap.h"

namespace {

struct WholePoint {
    long x, y, z;
};

// One plane line: three whole-number points, in the .MAP order (their
// normal (p0 - p1) x (p2 - p1) points out of the brush).
struct PlaneLine {
    WholePoint p[3];
};

std::string Text(const std::vector<PlaneLine>& planes, const WholePoint& offset) {
    std::string text;
    for (const PlaneLine& plane : planes) {
        char line[256];
        std::snprintf(line, sizeof line, "( %ld %ld %ld ) ( %ld %ld %ld ) ( %ld %ld %ld ) T 0 0 0 1 1\n",
                      plane.p[0].x + offset.x, plane.p[0].y + offset.y, plane.p[0].z + offset.z,
                      plane.p[1].x + offset.x, plane.p[1].y + offset.y, plane.p[1].z + offset.z,
                      plane.p[2].x + offset.x, plane.p[2].y + offset.y, plane.p[2].z + offset.z);
        text += line;
    }
    return text + "}\n";
}

// A box from `low` to `high`, its planes through whole corners.
std::vector<PlaneLine> Box(const WholePoint& l, const WholePoint& h) {
    return {
        {{{l.x, l.y, h.z}, {l.x, h.y, h.z}, {h.x, l.y, h.z}}}, {{{l.x, l.y, l.z}, {h.x, l.y, l.z}, {l.x, h.y, l.z}}},
        {{{l.x, l.y, l.z}, {l.x, l.y, h.z}, {h.x, l.y, h.z}}}, {{{l.x, h.y, l.z}, {h.x, h.y, l.z}, {l.x, h.y, h.z}}},
        {{{l.x, l.y, l.z}, {l.x, h.y, l.z}, {l.x, l.y, h.z}}}, {{{h.x, l.y, l.z}, {h.x, l.y, h.z}, {h.x, h.y, l.z}}},
    };
}

// A box whose top slopes from z 64 down to z 0 along x: every corner whole.
std::vector<PlaneLine> Wedge() {
    std::vector<PlaneLine> planes = Box({0, 0, -64}, {64, 64, 64});
    planes[0] = {{{0, 0, 64}, {0, 64, 64}, {64, 0, 0}}};
    return planes;
}

// Four walls turned by odd angles, so that neighbouring walls meet on lines
// at fractions of a unit, under a tilted roof: the corners are not whole.
std::vector<PlaneLine> Turned() {
    const WholePoint a{0, 0, 0}, b{100, 13, 0}, c{97, -5, 0}, d{110, 95, 0}, e{120, 90, 0}, f{7, 103, 0}, g{15, 110, 0},
        h{-9, 4, 0};
    auto wall = [](const WholePoint& from, const WholePoint& to) {
        return PlaneLine{{from, {from.x, from.y, from.z + 1}, {to.x, to.y, to.z + 1}}};
    };
    return {
        {{{0, 0, 40}, {3, 100, 51}, {100, 7, 43}}},  // roof, tilted both ways
        {{{0, 0, -20}, {100, 0, -20}, {0, 100, -20}}}, wall(a, b), wall(c, d), wall(e, f), wall(g, h),
    };
}

// The corners of the brush worked out on their own: every three planes'
// meeting point that lies behind every plane, in long double.
struct ExactPlane {
    long double n[3];
    long double d;
};
std::vector<std::array<long double, 3>> ExactCorners(const std::vector<PlaneLine>& planes, const WholePoint& offset) {
    std::vector<ExactPlane> exact;
    for (const PlaneLine& line : planes) {
        long double p[3][3];
        for (int k = 0; k < 3; ++k) {
            p[k][0] = line.p[k].x + offset.x;
            p[k][1] = line.p[k].y + offset.y;
            p[k][2] = line.p[k].z + offset.z;
        }
        const long double u[3] = {p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]};
        const long double v[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
        ExactPlane plane;
        plane.n[0] = u[1] * v[2] - u[2] * v[1];
        plane.n[1] = u[2] * v[0] - u[0] * v[2];
        plane.n[2] = u[0] * v[1] - u[1] * v[0];
        plane.d = plane.n[0] * p[0][0] + plane.n[1] * p[0][1] + plane.n[2] * p[0][2];
        exact.push_back(plane);
    }
    std::vector<std::array<long double, 3>> corners;
    for (size_t i = 0; i < exact.size(); ++i)
        for (size_t j = i + 1; j < exact.size(); ++j)
            for (size_t k = j + 1; k < exact.size(); ++k) {
                const ExactPlane& a = exact[i];
                const ExactPlane& b = exact[j];
                const ExactPlane& c = exact[k];
                // Cramer's rule.
                auto det = [](const long double r0[3], const long double r1[3], const long double r2[3]) {
                    return r0[0] * (r1[1] * r2[2] - r1[2] * r2[1]) - r0[1] * (r1[0] * r2[2] - r1[2] * r2[0]) +
                           r0[2] * (r1[0] * r2[1] - r1[1] * r2[0]);
                };
                const long double m = det(a.n, b.n, c.n);
                if (std::fabs(m) < 1e-9L) continue;
                std::array<long double, 3> x;
                for (int axis = 0; axis < 3; ++axis) {
                    long double r0[3], r1[3], r2[3];
                    for (int q = 0; q < 3; ++q) {
                        r0[q] = q == axis ? a.d : a.n[q];
                        r1[q] = q == axis ? b.d : b.n[q];
                        r2[q] = q == axis ? c.d : c.n[q];
                    }
                    x[axis] = det(r0, r1, r2) / m;
                }
                bool inside = true;
                for (const ExactPlane& p : exact) {
                    const long double length = std::sqrt(p.n[0] * p.n[0] + p.n[1] * p.n[1] + p.n[2] * p.n[2]);
                    inside = inside && (p.n[0] * x[0] + p.n[1] * x[1] + p.n[2] * x[2] - p.d) / length < 1e-6L;
                }
                bool known = false;
                for (const auto& corner : corners)
                    known = known || (std::fabs(corner[0] - x[0]) < 1e-6L && std::fabs(corner[1] - x[1]) < 1e-6L &&
                                      std::fabs(corner[2] - x[2]) < 1e-6L);
                if (inside && !known) corners.push_back(x);
            }
    return corners;
}

struct BuiltBrush {
    bool ok = false;
    QuakeBrush brush;
    std::vector<std::string> diagnostics;
};

BuiltBrush Read(const std::string& body) {
    BuiltBrush result;
    MapLineReader reader("{\n" + body);
    reader.ReadLine();
    result.ok = ReadBrush(reader, result.brush, result.diagnostics);
    return result;
}

bool Whole(long double v) { return v == std::nearbyint(v); }

// Every corner of the map's solids, each snapped to whole units (as a .vsp
// save writes them), sorted.
std::vector<std::array<float, 3>> AllCorners(const Map& map) {
    std::vector<std::array<float, 3>> corners;
    for (MapObject* o = map.objects; o; o = o->next)
        for (int32_t v = 0; v < o->vertexCount; ++v)
            corners.push_back(
                {std::nearbyint(o->vertices[v].x), std::nearbyint(o->vertices[v].y), std::nearbyint(o->vertices[v].z)});
    std::sort(corners.begin(), corners.end());
    return corners;
}

}  // namespace

TEST(LargeBrushes, CornersNearTheLimitAreExactWhereWholeAndCloseElsewhere) {
    struct Shape {
        const char* name;
        std::vector<PlaneLine> planes;
    };
    const Shape shapes[] = {
        {"box", Box({0, 0, 0}, {64, 32, 16})},
        {"wedge", Wedge()},
        {"turned", Turned()},
    };
    // Each shape near the limit on every side, and at the origin, where the
    // start squares hold it.
    const WholePoint offsets[] = {
        {0, 0, 0},
        {131072 - 128, 0, 0},
        {-131072 + 16, 131072 - 128, -131072 + 64},
        {131072 - 128, -131072 + 16, 131072 - 128},
        {-131072 + 16, -131072 + 16, -131072 + 64},
        {9000, -9000, 0},
    };
    for (const Shape& shape : shapes) {
        for (const WholePoint& offset : offsets) {
            SCOPED_TRACE(testing::Message() << shape.name << " at " << offset.x << " " << offset.y << " " << offset.z);
            const BuiltBrush built = Read(Text(shape.planes, offset));
            ASSERT_TRUE(built.ok) << (built.diagnostics.empty() ? "" : built.diagnostics[0]);
            EXPECT_EQ(built.brush.faces.size(), shape.planes.size());
            const auto corners = ExactCorners(shape.planes, offset);
            ASSERT_EQ(built.brush.vertices.size(), corners.size());
            for (const BrushPoint& v : built.brush.vertices) {
                const float got[3] = {v.x, v.y, v.z};
                const std::array<long double, 3>* nearest = nullptr;
                long double best = INFINITY;
                for (const auto& corner : corners) {
                    const long double d =
                        std::fabs(corner[0] - v.x) + std::fabs(corner[1] - v.y) + std::fabs(corner[2] - v.z);
                    if (d < best) best = d, nearest = &corner;
                }
                ASSERT_NE(nearest, nullptr);
                for (int axis = 0; axis < 3; ++axis) {
                    const long double want = (*nearest)[axis];
                    if (Whole(want)) {
                        EXPECT_EQ(static_cast<long double>(got[axis]), want) << "axis " << axis;
                    } else {
                        EXPECT_NEAR(static_cast<double>(got[axis]), static_cast<double>(want), 0.02) << "axis " << axis;
                    }
                }
            }
        }
    }
}

TEST(LargeBrushes, ABeamAcrossTheWholeRangeIsBuilt) {
    const BuiltBrush built = Read(Text(Box({-131072, -8, -8}, {131072, 8, 8}), {0, 0, 0}));
    ASSERT_TRUE(built.ok);
    ASSERT_EQ(built.brush.vertices.size(), 8u);
    for (const BrushPoint& v : built.brush.vertices) {
        EXPECT_EQ(std::fabs(v.x), 131072.0f);
        EXPECT_EQ(std::fabs(v.y), 8.0f);
        EXPECT_EQ(std::fabs(v.z), 8.0f);
    }
}

TEST(LargeBrushes, BrushesTheStartSquaresHoldBuildAsBefore) {
    // Near the origin, near the edge of the squares, open on one side, and
    // failing: BuildBrushPolygonsIn gives BuildPolygonsIn's planes and
    // points bit for bit.
    std::vector<PlaneLine> open = Box({-64, -64, -64}, {64, 64, 64});
    open.erase(open.begin());  // no top: open towards +z
    open.erase(open.begin() + 3);
    const std::vector<std::vector<PlaneLine>> brushes = {
        Box({-64, -64, -64}, {64, 64, 64}),
        Box({5000, 5000, -64}, {5700, 5600, 64}),
        Turned(),
        open,
        {Box({0, 0, 0}, {8, 8, 8})[0], Box({0, 0, 0}, {8, 8, 8})[1], Box({0, 0, 0}, {8, 8, 8})[2]},
    };
    for (size_t b = 0; b < brushes.size(); ++b) {
        SCOPED_TRACE(b);
        MapLineReader reader(Text(brushes[b], {0, 0, 0}));
        BrushLines lines;
        ASSERT_TRUE(ReadBrushLines(reader, lines));
        const size_t count = lines.starts.size();
        std::vector<BrushPlane> before(count), after(count);
        for (size_t i = 0; i < count; ++i) {
            ASSERT_TRUE(ParsePlaneLine(lines.text.data() + lines.starts[i], before[i]));
            ASSERT_TRUE(ParsePlaneLine(lines.text.data() + lines.starts[i], after[i]));
        }
        bool noAxis = false, beyond = false;
        const size_t keptBefore = BuildPolygonsIn(before.data(), count, noAxis);
        const size_t keptAfter = BuildBrushPolygonsIn(after.data(), count, noAxis, beyond);
        EXPECT_FALSE(beyond);
        ASSERT_EQ(keptAfter, keptBefore);
        for (size_t i = 0; i < keptBefore; ++i) {
            ASSERT_EQ(after[i].pointCount, before[i].pointCount);
            for (int k = 0; k < before[i].pointCount; ++k) {
                EXPECT_EQ(after[i].points[k].x, before[i].points[k].x);
                EXPECT_EQ(after[i].points[k].y, before[i].points[k].y);
                EXPECT_EQ(after[i].points[k].z, before[i].points[k].z);
            }
        }
    }
}

TEST(LargeBrushes, BrushesBeyondTheLimitAreRefusedByName) {
    std::vector<PlaneLine> openFar = Box({20000, 0, 0}, {20064, 64, 64});
    openFar.pop_back();  // no +x wall: open towards +x, and out of the start squares' reach
    struct Case {
        const char* name;
        std::vector<PlaneLine> planes;
        bool built;
    } cases[] = {
        {"on the limit", Box({131000, -131072, 0}, {131072, -131000, 64}), true},
        {"just past it", Box({131000, 0, 0}, {131073, 64, 64}), false},
        {"well past it", Box({200000, 0, 0}, {200064, 64, 64}), false},
        {"far out", Box({3000000, 0, 0}, {3000064, 64, 64}), false},
        {"open and far", openFar, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BuiltBrush built = Read(Text(c.planes, {0, 0, 0}));
        EXPECT_EQ(built.ok, c.built);
        if (c.built) continue;
        ASSERT_EQ(built.diagnostics.size(), 1u);
        const std::string closing = std::to_string(c.planes.size() + 2);  // "{", the planes, "}"
        EXPECT_EQ(built.diagnostics[0], "Brush ending on line " + closing + " reaches beyond +-131072 units");
    }
}

TEST(LargeBrushes, BrushesOfTheSharedMapsBuildAsBefore) {
    // Every brush of id's maps lies inside the start squares: the reader's
    // build gives exactly the start squares' result, brush for brush.
    const char* const maps[] = {"dm1",  "dm2",  "dm3",  "e1m1", "e1m2", "e1m3",
                                "e1m4", "e1m5", "e1m6", "e1m7", "e1m8", "start"};
    for (const char* name : maps) {
        const std::string relative = std::string("maps/") + name + ".map";
        VASP_SKIP_WITHOUT_SHARED_DATA(relative);
        SCOPED_TRACE(name);
        MapLineReader reader(testsupport::ReadWholeFile(testsupport::SharedDataPath(relative)));
        QuakeMap parsed("");
        MapParseFailure failure;
        size_t brushes = 0, differing = 0;
        const bool ok = ParseMapText(
            reader, parsed,
            [&](MapLineReader& lines, QuakeEntity*) {
                BrushLines text;
                if (!ReadBrushLines(lines, text)) return;
                const size_t count = text.starts.size();
                std::vector<BrushPlane> before(count), after(count);
                for (size_t i = 0; i < count; ++i) {
                    ParsePlaneLine(text.text.data() + text.starts[i], before[i]);
                    ParsePlaneLine(text.text.data() + text.starts[i], after[i]);
                }
                bool noAxis = false, beyond = false;
                const size_t kept = BuildPolygonsIn(before.data(), count, noAxis);
                bool same = BuildBrushPolygonsIn(after.data(), count, noAxis, beyond) == kept && !beyond;
                for (size_t i = 0; same && i < kept; ++i) {
                    same =
                        after[i].pointCount == before[i].pointCount &&
                        std::memcmp(after[i].points, before[i].points, sizeof(BrushPoint) * before[i].pointCount) == 0;
                }
                ++brushes;
                differing += same ? 0 : 1;
            },
            failure);
        ASSERT_TRUE(ok) << failure.what;
        EXPECT_GT(brushes, 100u);
        EXPECT_EQ(differing, 0u);
    }
}

TEST(LargeBrushes, FarBrushesExportSaveAndComeBack) {
    testsupport::ResetQuietHeadless();
    testsupport::TemporaryFolder folder("large");
    const WholePoint offsets[] = {{131072 - 128, 0, 0}, {-131072 + 16, 131072 - 128, -131072 + 64}};
    std::string text = "{\n\"classname\" \"worldspawn\"\n";
    for (const WholePoint& o : offsets)
        for (const auto& planes : {Box({0, 0, 0}, {64, 32, 16}), Wedge(), Turned()}) text += "{\n" + Text(planes, o);
    text += "}\n";
    const std::string path = folder.File("far.map");
    testsupport::WriteWholeFile(path, text);
    std::vector<std::string> diagnostics;
    Map* first = quaketest::Import(path, &diagnostics);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(diagnostics.empty()) << diagnostics[0];
    EXPECT_EQ(first->objectCount, 6);

    // Every face is written through a plane that holds it, and every brush
    // reads back whole.
    ExportChanges changes;
    const std::string exported = ExportMapText(*first, changes);
    EXPECT_EQ(changes.planes.facesFitted, 0);
    EXPECT_EQ(changes.planes.brushesNotReadBack, 0);
    EXPECT_EQ(changes.planes.brushesLeftOut, 0);
    testsupport::WriteWholeFile(folder.File("again.map"), exported);
    Map* second = quaketest::Import(folder.File("again.map"), &diagnostics);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->objectCount, first->objectCount);
    for (MapObject *a = first->objects, *b = second->objects; a && b; a = a->next, b = b->next) {
        ASSERT_EQ(a->vertexCount, b->vertexCount);
        for (int32_t v = 0; v < a->vertexCount; ++v) {
            EXPECT_NEAR(a->vertices[v].x, b->vertices[v].x, 0.02f);
            EXPECT_NEAR(a->vertices[v].y, b->vertices[v].y, 0.02f);
            EXPECT_NEAR(a->vertices[v].z, b->vertices[v].z, 0.02f);
        }
    }

    // A .vsp save snaps the corners to whole units; they load as saved.
    const std::string vsp = folder.File("far.vsp");
    ASSERT_TRUE(SaveMap(first, vsp.c_str()).ok());
    Map* loaded = new Map(vsp.c_str());
    ASSERT_TRUE(LoadMap(loaded).ok());
    EXPECT_EQ(AllCorners(*loaded), AllCorners(*first));
    for (const auto& corner : AllCorners(*loaded))
        for (float c : corner) EXPECT_LE(std::fabs(c), 131072.0f);
    delete first;
    delete second;
    delete loaded;
    platform::headless::Reset();
}
