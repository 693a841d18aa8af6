// Pixel-exact behaviour of the rasterizer: fills with their top-left rule,
// the depth test, texel addressing, the two line clips, lines and markers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "../ViewTestSupport.h"
#include "view/MapView.h"
#include "view/raster/RasterizerInternal.h"

using viewtest::Pixel;
using viewtest::ScreenCorner;
using viewtest::SetPixels;
using viewtest::SizeFrame;
using viewtest::TestTexture;

namespace {

using PixelSet = std::set<std::pair<int32_t, int32_t>>;

PixelSet SetPositions(const MapView& view) {
    PixelSet out;
    for (const auto& p : SetPixels(view)) out.insert({p.x, p.y});
    return out;
}

class RasterizerTest : public ::testing::Test {
protected:
    MapView view{0};
    void frame(int32_t w, int32_t h, RenderMode mode) { SizeFrame(view, w, h, mode); }
};

TEST_F(RasterizerTest, TriangleFillsRowsFromTopCornerDownToButNotIncludingBottom) {
    frame(32, 32, RenderMode::Solid);
    TestTexture texture(8, 8, 7);
    ProjectedVertex corners[3] = {ScreenCorner(10, 10), ScreenCorner(20, 10), ScreenCorner(10, 20)};
    fillSolid(view.rasterTarget(), corners, 3, &texture.texture);
    PixelSet expected;
    for (int32_t y = 10; y < 20; ++y)
        for (int32_t x = 10; x < 30 - y; ++x) expected.insert({x, y});
    EXPECT_EQ(SetPositions(view), expected);
    EXPECT_EQ(Pixel(view, 10, 10), 7);
    EXPECT_EQ(Pixel(view, 19, 10), 7);
    EXPECT_EQ(Pixel(view, 20, 10), 0);
    EXPECT_EQ(Pixel(view, 10, 19), 7);
    EXPECT_EQ(Pixel(view, 11, 19), 0);
    EXPECT_EQ(Pixel(view, 10, 20), 0);
    EXPECT_EQ(viewtest::Depth(view, 10, 10), 0.5f);
}

TEST_F(RasterizerTest, CornersRunningTheOtherWayDrawNothing) {
    for (RenderMode mode : {RenderMode::Solid, RenderMode::Textured}) {
        frame(32, 32, mode);
        TestTexture texture(8, 8, 7);
        ProjectedVertex corners[3] = {ScreenCorner(10, 10), ScreenCorner(10, 20), ScreenCorner(20, 10)};
        if (mode == RenderMode::Solid) {
            fillSolid(view.rasterTarget(), corners, 3, &texture.texture);
        } else {
            fillTextured(view.rasterTarget(), corners, 3, &texture.texture);
        }
        EXPECT_TRUE(SetPixels(view).empty());
    }
}

TEST_F(RasterizerTest, ScreenCornersAreRoundedHalfUpBeforeFilling) {
    frame(32, 32, RenderMode::Solid);
    TestTexture texture(1, 1, 9);
    // 9.5 rounds up to 10, 19.49 down to 19; the corners are rounded in place.
    ProjectedVertex corners[4] = {ScreenCorner(9.5f, 9.5f), ScreenCorner(19.49f, 9.5f), ScreenCorner(19.49f, 12.5f),
                                  ScreenCorner(9.5f, 12.5f)};
    fillSolid(view.rasterTarget(), corners, 4, &texture.texture);
    PixelSet expected;
    for (int32_t y = 10; y < 13; ++y)
        for (int32_t x = 10; x < 19; ++x) expected.insert({x, y});
    EXPECT_EQ(SetPositions(view), expected);
    EXPECT_EQ(corners[1].screenX, 19.0f);
    EXPECT_EQ(corners[2].screenY, 13.0f);
}

TEST_F(RasterizerTest, DepthTestLetsTheLaterOfEqualDepthsWinAndKeepsNearerPixels) {
    frame(32, 32, RenderMode::Solid);
    TestTexture first(4, 4, 10), second(4, 4, 20), farther(4, 4, 30);
    auto square = [](float inverseDepth, ProjectedVertex* out) {
        out[0] = ScreenCorner(4, 4, inverseDepth);
        out[1] = ScreenCorner(12, 4, inverseDepth);
        out[2] = ScreenCorner(12, 12, inverseDepth);
        out[3] = ScreenCorner(4, 12, inverseDepth);
    };
    ProjectedVertex corners[4];
    square(0.25f, corners);
    fillSolid(view.rasterTarget(), corners, 4, &first.texture);
    square(0.25f, corners);
    fillSolid(view.rasterTarget(), corners, 4, &second.texture);
    EXPECT_EQ(Pixel(view, 4, 4), 20);
    EXPECT_EQ(Pixel(view, 11, 11), 20);
    square(0.125f, corners);
    fillSolid(view.rasterTarget(), corners, 4, &farther.texture);
    EXPECT_EQ(Pixel(view, 8, 8), 20);
}

TEST_F(RasterizerTest, RejectedTexturesFillNothing) {
    frame(16, 16, RenderMode::Solid);
    for (int32_t width : {0, 3, 12, 512}) {
        TestTexture texture(width == 0 ? 1 : width, 4, 5);
        texture.texture.width = width;
        ProjectedVertex corners[3] = {ScreenCorner(1, 1), ScreenCorner(9, 1), ScreenCorner(1, 9)};
        fillSolid(view.rasterTarget(), corners, 3, &texture.texture);
        fillTextured(view.rasterTarget(), corners, 3, &texture.texture);
        EXPECT_TRUE(SetPixels(view).empty()) << width;
    }
    ProjectedVertex corners[3] = {ScreenCorner(1, 1), ScreenCorner(9, 1), ScreenCorner(1, 9)};
    fillSolid(view.rasterTarget(), corners, 3, nullptr);
    EXPECT_TRUE(SetPixels(view).empty());
}

TEST_F(RasterizerTest, TexelAddressingWrapsBothCoordinates) {
    struct Case {
        float s, t;
        int32_t column, row;
    };
    const Case cases[] = {{70.0f, 40.0f, 6, 8}, {-1.0f, -1.0f, 63, 31}, {6.4f, 8.5f, 6, 8}, {5.5f, 7.5f, 6, 8}};
    for (const Case& c : cases) {
        frame(32, 32, RenderMode::Textured);
        TestTexture texture(64, 32, 1);
        texture.texture.pixels[c.row * 64 + c.column] = 200;
        ProjectedVertex corners[4] = {ScreenCorner(2, 2, 0.5f, c.s, c.t), ScreenCorner(10, 2, 0.5f, c.s, c.t),
                                      ScreenCorner(10, 10, 0.5f, c.s, c.t), ScreenCorner(2, 10, 0.5f, c.s, c.t)};
        fillTextured(view.rasterTarget(), corners, 4, &texture.texture);
        const auto pixels = SetPixels(view);
        ASSERT_EQ(pixels.size(), 64u);
        for (const auto& p : pixels) EXPECT_EQ(p.colour, 200) << c.s << "," << c.t;
    }
}

TEST_F(RasterizerTest, TexturedFillIsPerspectiveCorrect) {
    // A span whose right end is three times as far: s runs 0..8 over the
    // columns with s/z interpolated linearly, so the middle pixel shows
    // the texel of the perspective-correct s, not the linear one.
    frame(32, 8, RenderMode::Textured);
    TestTexture texture(16, 1, 0);
    for (int32_t i = 0; i < 16; ++i) texture.texture.pixels[i] = static_cast<uint8_t>(100 + i);
    ProjectedVertex corners[4] = {ScreenCorner(0, 1, 1.0f, 0, 0), ScreenCorner(16, 1, 1.0f / 3.0f, 8, 0),
                                  ScreenCorner(16, 2, 1.0f / 3.0f, 8, 0), ScreenCorner(0, 2, 1.0f, 0, 0)};
    fillTextured(view.rasterTarget(), corners, 4, &texture.texture);
    for (int32_t x = 0; x < 16; ++x) {
        const float u = static_cast<float>(x) / 16.0f;
        const float inverseDepth = 1.0f + u * (1.0f / 3.0f - 1.0f);
        const float s = (u * (8.0f / 3.0f)) / inverseDepth;
        EXPECT_NEAR(Pixel(view, x, 1) - 100, std::nearbyint(s), 1.0) << x;
    }
    EXPECT_EQ(Pixel(view, 8, 1), 100 + 2);  // linear s would give 4
}

TEST_F(RasterizerTest, QuadCrossingTheNearPlaneIsCutAtZOneWithInterpolatedTexCoords) {
    frame(64, 64, RenderMode::Textured);
    // Camera-space quad from z = 0.5 (behind the near plane) to z = 3.
    ProjectedVertex quad[4];
    const float xs[4] = {-0.25f, 0.25f, 0.25f, -0.25f};
    const float zs[4] = {0.5f, 0.5f, 3.0f, 3.0f};
    const float ts[4] = {0.0f, 0.0f, 50.0f, 50.0f};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = xs[i];
        quad[i].y = -0.1f;
        quad[i].z = zs[i];
        quad[i].s = static_cast<float>(i) * 10.0f;
        quad[i].t = ts[i];
        quad[i].outcode = PerspectiveOutcode(quad[i].x, quad[i].y, quad[i].z);
        if (quad[i].outcode == 0) ProjectPerspective(view.width(), view.height(), quad[i]);
    }
    ASSERT_EQ(quad[0].outcode, 0x10);
    ASSERT_EQ(quad[2].outcode, 0);
    ProjectedVertex* clipped = nullptr;
    const int32_t count = raster::ClipPolygonToFrustum(view.rasterTarget(), quad, 4, clipped);
    ASSERT_EQ(count, 4);
    // Corner 0 and 1 are dropped; the cut corners sit on z = 1, 1/5 of the
    // way from the near corners: t = 10, s interpolated along each edge.
    EXPECT_FLOAT_EQ(clipped[0].z, 1.0f);
    EXPECT_FLOAT_EQ(clipped[0].t, 10.0f);
    EXPECT_FLOAT_EQ(clipped[0].s, 10.0f + 0.2f * 10.0f);
    EXPECT_EQ(clipped[1].s, 20.0f);
    EXPECT_EQ(clipped[2].s, 30.0f);
    EXPECT_FLOAT_EQ(clipped[3].z, 1.0f);
    EXPECT_FLOAT_EQ(clipped[3].s, 30.0f - 0.8f * 30.0f);
    EXPECT_FLOAT_EQ(clipped[3].t, 10.0f);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(clipped[i].outcode, 0);
        EXPECT_EQ(clipped[i].needsProjection, 0);
        EXPECT_EQ(clipped[i].inverseDepth, 1.0f / clipped[i].z);
        // Snapped to 1/16 pixel.
        EXPECT_EQ(clipped[i].screenX * 16.0f, std::floor(clipped[i].screenX * 16.0f));
    }

    // Filled through drawPolygon it starts at the cut (the nearest, topmost
    // row on screen) and ends above the far edge's row.
    const int32_t cutRow = static_cast<int32_t>(std::floor(clipped[0].screenY + 0.5f));
    const int32_t farRow = static_cast<int32_t>(std::floor(clipped[1].screenY + 0.5f));
    TestTexture texture(64, 64, 4);
    drawPolygon(view.rasterTarget(), quad, 4, 0, &texture.texture);
    int32_t highest = 1000, lowest = -1;
    for (const auto& p : SetPixels(view)) {
        highest = std::min(highest, p.y);
        lowest = std::max(lowest, p.y);
    }
    EXPECT_EQ(highest, cutRow);
    EXPECT_EQ(lowest, farRow - 1);
}

TEST_F(RasterizerTest, PolygonsOutsideOneFrustumSideClipToNothing) {
    frame(32, 32, RenderMode::Solid);
    ProjectedVertex tri[3];
    const float xs[3] = {5, 6, 5};
    for (int i = 0; i < 3; ++i) {
        tri[i].x = xs[i];
        tri[i].y = static_cast<float>(i);
        tri[i].z = 2.0f;
        tri[i].outcode = PerspectiveOutcode(tri[i].x, tri[i].y, tri[i].z);
    }
    ProjectedVertex* clipped = nullptr;
    EXPECT_EQ(raster::ClipPolygonToFrustum(view.rasterTarget(), tri, 3, clipped), 0);
    TestTexture texture(4, 4, 3);
    drawPolygon(view.rasterTarget(), tri, 3, 0, &texture.texture);
    EXPECT_TRUE(SetPixels(view).empty());
}

TEST_F(RasterizerTest, ClipThatWouldOverflowTheBufferIsRejected) {
    frame(32, 32, RenderMode::Solid);
    // A polygon zigzagging across the near plane gains a corner per crossing.
    static ProjectedVertex zigzag[1000];
    for (int i = 0; i < 1000; ++i) {
        zigzag[i].x = static_cast<float>(i % 7) * 0.01f;
        zigzag[i].y = 0.0f;
        zigzag[i].z = (i % 2) ? 0.5f : 2.0f;
        zigzag[i].outcode = PerspectiveOutcode(zigzag[i].x, zigzag[i].y, zigzag[i].z);
    }
    ProjectedVertex* clipped = nullptr;
    EXPECT_EQ(raster::ClipPolygonToFrustum(view.rasterTarget(), zigzag, 1000, clipped), -1);
    TestTexture texture(4, 4, 3);
    drawPolygon(view.rasterTarget(), zigzag, 1000, 0, &texture.texture);
    EXPECT_TRUE(SetPixels(view).empty());
}

TEST_F(RasterizerTest, FillsNeverWriteOutsideTheFrame) {
    frame(16, 16, RenderMode::Textured);
    TestTexture texture(4, 4, 8);
    ProjectedVertex corners[4] = {ScreenCorner(-50, -40, 0.5f), ScreenCorner(70, -40, 0.5f), ScreenCorner(70, 90, 0.5f),
                                  ScreenCorner(-50, 90, 0.5f)};
    fillTextured(view.rasterTarget(), corners, 4, &texture.texture);
    EXPECT_EQ(SetPixels(view).size(), 256u);
    ProjectedVertex huge[3] = {ScreenCorner(-3e9f, -3e9f), ScreenCorner(NAN, 0), ScreenCorner(0, 3e9f)};
    fillSolid(view.rasterTarget(), huge, 3, &texture.texture);  // must simply not crash
}

// The part of a polygon inside the frame is filled exactly as if the frame
// reached further up and left: moved down and right by whole pixels into a
// larger frame, the same polygon shows the same pixels and depths there.
// Moving down changes no edge or span value; moving right changes none
// either as long as the left and right edges are vertical.
TEST_F(RasterizerTest, PolygonsOverTheTopOrLeftEdgeFillAsInALargerFrame) {
    struct Corner {
        float x, y, inverseDepth, s, t;
    };
    struct Case {
        const char* name;
        std::vector<Corner> corners;
        int32_t shiftX, shiftY;
    };
    const Case cases[] = {
        {"over the top",
         {{1, -700, 0.7f, 0, 0}, {23, -680, 0.2f, 90, 13}, {21, 15, 0.45f, 31, 77}, {3, 13, 0.6f, -5, 60}},
         0,
         700},
        {"over the left",
         {{-1000, 2, 0.9f, 0, 5}, {20, 2, 0.13f, 3000, 5}, {20, 14, 0.13f, 3000, 9}, {-1000, 14, 0.9f, 0, 9}},
         1000,
         0},
        {"over both",
         {{-300, -200, 0.35f, 7, -40}, {18, -200, 0.8f, 250, 3}, {18, 10, 0.6f, 201, 66}, {-300, 10, 0.3f, -12, 51}},
         300,
         200},
    };
    TestTexture texture(16, 8, 0);
    for (int32_t i = 0; i < 16 * 8; ++i) texture.texture.pixels[i] = static_cast<uint8_t>(1 + (i * 7) % 251);
    for (RenderMode mode : {RenderMode::Solid, RenderMode::Textured}) {
        for (const Case& c : cases) {
            const int32_t width = 24, height = 16;
            MapView larger(0);
            SizeFrame(larger, width + c.shiftX, height + c.shiftY, mode);
            frame(width, height, mode);
            std::vector<ProjectedVertex> inFrame, moved;
            for (const Corner& k : c.corners) {
                inFrame.push_back(ScreenCorner(k.x, k.y, k.inverseDepth, k.s, k.t));
                moved.push_back(ScreenCorner(k.x + c.shiftX, k.y + c.shiftY, k.inverseDepth, k.s, k.t));
            }
            const int32_t n = static_cast<int32_t>(inFrame.size());
            if (mode == RenderMode::Solid) {
                fillSolid(view.rasterTarget(), inFrame.data(), n, &texture.texture);
                fillSolid(larger.rasterTarget(), moved.data(), n, &texture.texture);
            } else {
                fillTextured(view.rasterTarget(), inFrame.data(), n, &texture.texture);
                fillTextured(larger.rasterTarget(), moved.data(), n, &texture.texture);
            }
            int32_t filled = 0, pixelsDiffering = 0, depthsDiffering = 0;
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x) {
                    filled += Pixel(view, x, y) != 0;
                    pixelsDiffering += Pixel(view, x, y) != Pixel(larger, x + c.shiftX, y + c.shiftY);
                    const float a = viewtest::Depth(view, x, y),
                                b = viewtest::Depth(larger, x + c.shiftX, y + c.shiftY);
                    depthsDiffering += std::memcmp(&a, &b, sizeof a) != 0;
                }
            }
            EXPECT_GT(filled, 0) << c.name;
            EXPECT_EQ(pixelsDiffering, 0) << c.name << " mode " << static_cast<int>(mode);
            EXPECT_EQ(depthsDiffering, 0) << c.name << " mode " << static_cast<int>(mode);
        }
    }
}

struct LineCase {
    const char* name;
    int32_t x1, y1, x2, y2;
    std::vector<std::pair<int32_t, int32_t>> pixels;
};

TEST_F(RasterizerTest, DrawLineSetsPixelsUpToButNotIncludingTheEnd) {
    const LineCase cases[] = {
        {"shallow", 0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"shallow reversed ends", 4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"horizontal", 3, 2, 7, 2, {{3, 2}, {4, 2}, {5, 2}, {6, 2}}},
        {"horizontal leftward", 7, 2, 3, 2, {{3, 2}, {4, 2}, {5, 2}, {6, 2}}},
        {"vertical", 5, 1, 5, 4, {{5, 1}, {5, 2}, {5, 3}}},
        {"point", 5, 5, 5, 5, {}},
        {"steep", 0, 0, 1, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
        {"diagonal left", 4, 0, 0, 4, {{4, 0}, {3, 0}, {2, 1}, {1, 2}, {0, 3}}},
    };
    for (const LineCase& c : cases) {
        frame(16, 16, RenderMode::Wireframe);
        drawLine(view.rasterTarget(), c.x1, c.y1, c.x2, c.y2, 5);
        const PixelSet expected(c.pixels.begin(), c.pixels.end());
        EXPECT_EQ(SetPositions(view), expected) << c.name;
    }
}

TEST_F(RasterizerTest, DrawLineOutsideTheFrameWritesOnlyInside) {
    frame(8, 8, RenderMode::Wireframe);
    drawLine(view.rasterTarget(), -5, 3, 20, 3, 1);
    drawLine(view.rasterTarget(), 2, -100, 2, 100, 1);
    drawLine(view.rasterTarget(), -1000000, -1000000, 1000000, 1000000, 1);
    drawLine(view.rasterTarget(), INT32_MIN, 0, 4, 4, 1);
    const PixelSet pixels = SetPositions(view);
    EXPECT_EQ(pixels.count({0, 3}), 1u);
    EXPECT_EQ(pixels.count({7, 3}), 1u);
    EXPECT_EQ(pixels.count({2, 0}), 1u);
    EXPECT_EQ(pixels.count({2, 7}), 1u);
}

ProjectedVertex TwoDPoint(float x, float y) {
    ProjectedVertex v;
    v.screenX = x;
    v.screenY = y;
    return v;
}

TEST_F(RasterizerTest, TwoDEdgesAreClippedToTheWindow) {
    struct Case {
        const char* name;
        float x1, y1, x2, y2;
        PixelSet expected;
    };
    PixelSet row5, column3;
    for (int32_t x = 0; x < 10; ++x) row5.insert({x, 5});
    for (int32_t y = 0; y < 15; ++y) column3.insert({3, y});
    PixelSet rightEdge;
    for (int32_t x = 12; x < 15; ++x) rightEdge.insert({x, 2});
    const Case cases[] = {
        {"from the left", -10, 5, 10, 5, row5},
        {"through top and bottom", 3.5f, -20, 3.5f, 40, column3},
        {"off the right end", 12, 2, 30, 2, rightEdge},
        {"wholly left", -10, 5, -1, 9, {}},
        {"negative zero is inside", -0.0f, 1, -0.0f, 3, {{0, 1}, {0, 2}}},
    };
    for (const Case& c : cases) {
        frame(16, 16, RenderMode::TwoD);
        ProjectedVertex polygon[2] = {TwoDPoint(c.x1, c.y1), TwoDPoint(c.x2, c.y2)};
        raster::DrawWindowEdge(view.rasterTarget(), polygon[0], polygon[1], 4);
        EXPECT_EQ(SetPositions(view), c.expected) << c.name;
    }
}

TEST_F(RasterizerTest, TwoDPolygonDrawsEveryEdgeIncludingTheClosingOne) {
    frame(16, 16, RenderMode::TwoD);
    ProjectedVertex square[4] = {TwoDPoint(2, 2), TwoDPoint(6, 2), TwoDPoint(6, 6), TwoDPoint(2, 6)};
    drawPolygon(view.rasterTarget(), square, 4, 9, nullptr);
    PixelSet expected;
    for (int32_t i = 2; i < 6; ++i) {
        expected.insert({i, 2});
        expected.insert({6, i});
        expected.insert({i, 6});
        expected.insert({2, i});
    }
    // (6, 6) ends both edges that meet there, so it is never set.
    EXPECT_EQ(SetPositions(view), expected);
}

ProjectedVertex CameraPoint(const MapView& view, float x, float y, float z) {
    ProjectedVertex v;
    v.x = x;
    v.y = y;
    v.z = z;
    v.outcode = PerspectiveOutcode(x, y, z);
    if (v.outcode == 0) {
        ProjectPerspective(view.width(), view.height(), v);
    } else {
        v.needsProjection = 1;
    }
    return v;
}

TEST_F(RasterizerTest, PerspectiveEdgesAreClippedToTheFrustum) {
    frame(34, 34, RenderMode::Wireframe);
    // Screen x = 16 x/z + 17: the frustum spans columns 1 to 33.
    struct Case {
        const char* name;
        Vec3 p, q;
        bool drawn;
        int32_t x1, y1, x2, y2;  // expected line ends when drawn
    };
    const Case cases[] = {
        {"inside", {0, 0, 2}, {0.5f, 0, 2}, true, 17, 17, 21, 17},
        {"crosses the near plane", {0, 0.5f, 2}, {0, 0.5f, 0}, true, 17, 21, 17, 25},
        {"beyond x = z on both ends", {3, 0, 2}, {4, 1, 2}, false, 0, 0, 0, 0},
        {"behind the camera", {0, 0, -1}, {1, 0, -2}, false, 0, 0, 0, 0},
        {"across x = -z", {-4, 0, 2}, {0, 0, 2}, true, 1, 17, 17, 17},
    };
    for (const Case& c : cases) {
        frame(34, 34, RenderMode::Wireframe);
        const ProjectedVertex p = CameraPoint(view, c.p.x, c.p.y, c.p.z);
        const ProjectedVertex q = CameraPoint(view, c.q.x, c.q.y, c.q.z);
        raster::DrawPerspectiveEdge(view.rasterTarget(), p, q, 2);
        MapView expectedView(0);
        SizeFrame(expectedView, 34, 34, RenderMode::Wireframe);
        if (c.drawn) drawLine(expectedView.rasterTarget(), c.x1, c.y1, c.x2, c.y2, 2);
        EXPECT_EQ(SetPositions(view), SetPositions(expectedView)) << c.name;
        if (c.drawn) {
            EXPECT_FALSE(SetPixels(view).empty()) << c.name;
        }
    }
}

TEST_F(RasterizerTest, MarkerIsAPlusOfFiveAwayFromTheFrameEdges) {
    struct Case {
        float x, y;
        uint8_t outcode;
        bool drawn;
    };
    const Case cases[] = {{5.9f, 5.2f, 0, true},   {0.0f, 5.0f, 0, false},    {0.99f, 5.0f, 0, false},
                          {1.0f, 1.0f, 0, true},   {14.0f, 5.0f, 0, true},    {15.0f, 5.0f, 0, false},
                          {5.0f, 15.0f, 0, false}, {5.0f, 5.0f, 0x02, false}, {NAN, 5.0f, 0, false}};
    for (const Case& c : cases) {
        frame(16, 16, RenderMode::TwoD);
        ProjectedVertex record = TwoDPoint(c.x, c.y);
        record.outcode = c.outcode;
        drawMarker(view.rasterTarget(), record, 6);
        PixelSet expected;
        if (c.drawn) {
            const int32_t x = static_cast<int32_t>(c.x), y = static_cast<int32_t>(c.y);
            expected = {{x, y}, {x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
        }
        EXPECT_EQ(SetPositions(view), expected) << c.x << "," << c.y;
    }
}

}  // namespace
