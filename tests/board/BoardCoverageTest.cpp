// Which pixels polygons cover: the top-left rule, shared edges and fans with
// no gap and no pixel drawn twice, the largest polygon, polygons partly or
// wholly off screen, and polygons refused outright.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "BoardTestSupport.h"
#include "board/Board.h"

using namespace boardtest;

namespace {

// Draws polygons on boards cleared to a known colour, then compares the back buffer and the
// board's counters with the pixels expected. A pixel counts as covered when it no longer has the
// clear colour. That alone would miss a pixel drawn twice, so the tests also compare
// fragmentCount, which grows with each pixel drawn. Shapes without a simple formula are checked
// against themselves, drawn once whole and once as triangles.
constexpr uint32_t kClear = 0x102030;
constexpr uint32_t kBright = 0xFFFFFF;  // colour 255 on the unbound white texel
// Each channel is 0x63, which is 99 and not 100, so exact comparisons have to use this value.
constexpr uint32_t kDim = 0x636363;     // colour 100

// Rounds to the nearest sixteenth: 97.9 * 16 = 1566.4 becomes 1566, which gives 97.875.
float Snap(float v) { return std::nearbyint(v * 16.0f) / 16.0f; }

// Keeps only whether a pixel was drawn and drops its colour, so that frames can be compared by
// shape.
std::vector<bool> Covered(const std::vector<uint32_t>& frame) {
    std::vector<bool> covered(frame.size());
    for (size_t i = 0; i < frame.size(); ++i) covered[i] = frame[i] != kClear;
    return covered;
}

// Corners of a regular polygon, snapped to 1/16 pixel as the caller does.
std::vector<board::Vertex> RegularPolygon(int32_t count, float cx, float cy, float radius) {
    std::vector<board::Vertex> corners;
    for (int32_t i = 0; i < count; ++i) {
        // The angle is in radians and starts at the right: with 8 corners the step is 45 degrees.
        // For centre x 100.3 and radius 37.37, the first corner's x of 137.67 snaps to 137.6875.
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
        corners.push_back(Corner(Snap(cx + radius * std::cos(angle)), Snap(cy + radius * std::sin(angle))));
    }
    return corners;
}

TEST(BoardCoverage, CentresOnLeftAndTopEdgesAreInsideAndOnRightAndBottomEdgesOutside) {
    board::Board b;
    OpenBoard(b, kClear);
    // Pixel x has its centre at x + 0.5. The left edge at 0.5 takes in pixel 0 and the right edge
    // at 4.5 leaves out pixel 4, so columns 0 to 3 are drawn.
    DrawRect(b, 0.5f, 0.5f, 4.5f, 4.5f, 0, 0, 0, 0);      // edges through pixel centres
    DrawRect(b, 10.0f, 10.0f, 14.0f, 14.0f, 0, 0, 0, 0);  // edges between pixels
    const std::vector<uint32_t> frame = BackFrame(b);
    for (int32_t y = 0; y < 16; ++y) {
        for (int32_t x = 0; x < 16; ++x) {
            const bool inside = (x < 4 && y < 4) || (x >= 10 && x < 14 && y >= 10 && y < 14);
            EXPECT_EQ(frame[y * board::kScreenWidth + x] != kClear, inside) << x << "," << y;
        }
    }
    // Two squares of 4 by 4 pixels.
    EXPECT_EQ(b.fragmentCount(), 32);
}

TEST(BoardCoverage, TwoTrianglesSharingADiagonalCoverEveryPixelOnce) {
    // The diagonal runs through the centres of pixels (i, i): it is the left
    // edge of the upper triangle, which therefore owns them.
    for (bool reversed : {false, true}) {
        board::Board b;
        OpenBoard(b, kClear);
        std::vector<board::Vertex> upper = {Corner(2, 2, 0, 0, 1, 255), Corner(10, 2, 0, 0, 1, 255),
                                            Corner(10, 10, 0, 0, 1, 255)};
        std::vector<board::Vertex> lower = {Corner(2, 2, 0, 0, 1, 100), Corner(10, 10, 0, 0, 1, 100),
                                            Corner(2, 10, 0, 0, 1, 100)};
        // Swapping the first and last corner reverses the winding, which must not change which
        // triangle owns the diagonal.
        if (reversed) {
            std::swap(upper[0], upper[2]);
            std::swap(lower[0], lower[2]);
        }
        b.DrawPlanarPolygonVertexList(3, upper.data());
        b.DrawPlanarPolygonVertexList(3, lower.data());
        const std::vector<uint32_t> frame = BackFrame(b);
        for (int32_t y = 0; y < 12; ++y) {
            for (int32_t x = 0; x < 12; ++x) {
                const uint32_t pixel = frame[y * board::kScreenWidth + x];
                if (x < 2 || y < 2 || x >= 10 || y >= 10) EXPECT_EQ(pixel, kClear) << x << "," << y;
                else EXPECT_EQ(pixel, x >= y ? kBright : kDim) << x << "," << y << (reversed ? " reversed" : "");
            }
        }
        // The upper triangle has 36 pixels with the diagonal, the lower one 28. If both drew the
        // diagonal, the count would be 72.
        EXPECT_EQ(b.fragmentCount(), 64);
    }
}

TEST(BoardCoverage, AFanCoversExactlyWhatTheWholePolygonCovers) {
    const std::vector<board::Vertex> octagon = RegularPolygon(8, 100.3f, 50.7f, 37.37f);
    board::Board whole;
    OpenBoard(whole, kClear);
    whole.DrawPlanarPolygonVertexList(8, octagon.data());
    const std::vector<uint32_t> wholeFrame = BackFrame(whole);

    // Around an off-grid centre, and from the first corner.
    const board::Vertex centre = Corner(Snap(97.9f), Snap(52.1f));
    for (bool fromCorner : {false, true}) {
        board::Board fan;
        OpenBoard(fan, kClear);
        for (int32_t i = 0; i < 8; ++i) {
            // With corner 0 as the hub, these two triangles would contain it twice and have no
            // area. The other six cover the octagon.
            if (fromCorner && (i == 0 || i == 7)) continue;
            const board::Vertex hub = fromCorner ? octagon[0] : centre;
            // The remainder closes the ring: for i = 7 the triangle runs from corner 7 back to
            // corner 0.
            const board::Vertex triangle[3] = {hub, octagon[i], octagon[(i + 1) % 8]};
            fan.DrawPlanarPolygonVertexList(3, triangle);
        }
        EXPECT_EQ(Covered(BackFrame(fan)), Covered(wholeFrame)) << (fromCorner ? "from a corner" : "around a centre");
        // Equal coverage shows that there is no gap, and equal counts that no pixel on a shared
        // edge was drawn twice.
        EXPECT_EQ(fan.fragmentCount(), whole.fragmentCount());
    }
    // The area is 2.828 times the radius squared, or 2.828 * 1396.5. The lower bound keeps the
    // comparisons above from passing on empty frames.
    EXPECT_GT(whole.fragmentCount(), 3900);  // the octagon covers about 3950 pixels
}

TEST(BoardCoverage, PolygonsOfUpTo1024VerticesAreDrawnAndLargerOnesAreNot) {
    const std::vector<board::Vertex> circle = RegularPolygon(1024, 320.0f, 240.0f, 200.0f);
    board::Board whole;
    OpenBoard(whole, kClear);
    whole.DrawPlanarPolygonVertexList(1024, circle.data());
    EXPECT_EQ(whole.undrawnPolygonCount(), 0);

    board::Board fan;
    OpenBoard(fan, kClear);
    // A fan from corner 0 over 1024 corners takes 1022 triangles, with i from 1 to 1022.
    for (int32_t i = 1; i + 1 < 1024; ++i) {
        const board::Vertex triangle[3] = {circle[0], circle[i], circle[i + 1]};
        fan.DrawPlanarPolygonVertexList(3, triangle);
    }
    const std::vector<uint32_t> frame = BackFrame(whole);
    EXPECT_EQ(Covered(BackFrame(fan)), Covered(frame));
    EXPECT_EQ(fan.fragmentCount(), whole.fragmentCount());
    EXPECT_NE(frame[240 * board::kScreenWidth + 320], kClear);
    // The circle reaches from y = 40 to y = 440, so row 20 lies above it.
    EXPECT_EQ(frame[20 * board::kScreenWidth + 320], kClear);

    std::vector<board::Vertex> tooMany = RegularPolygon(1025, 320.0f, 240.0f, 200.0f);
    board::Board refused;
    OpenBoard(refused, kClear);
    refused.DrawPlanarPolygonVertexList(1025, tooMany.data());
    EXPECT_EQ(CountNot(BackFrame(refused), kClear), 0);
    EXPECT_EQ(refused.undrawnPolygonCount(), 1);
}

TEST(BoardCoverage, PolygonsReachingFarOffScreenDrawOnlyTheirPixelsOnScreen) {
    board::Board b;
    OpenBoard(b, kClear);
    // The triangle contains the whole screen. The fragment count equals 640 * 480 = 307200, so
    // pixels off screen are not counted.
    Draw(b, {Corner(-100000, -100000), Corner(200000, -90000), Corner(-90000, 200000)});
    EXPECT_EQ(CountNot(BackFrame(b), kClear), board::kScreenWidth * board::kScreenHeight);
    EXPECT_EQ(b.fragmentCount(), board::kScreenWidth * board::kScreenHeight);

    // Strips beyond the right and bottom edges reach only the last column and row.
    board::Board edge;
    OpenBoard(edge, kClear);
    // The left edge runs through the centres of column 639, which are therefore inside; the second
    // strip's top edge does the same for row 479.
    DrawRect(edge, 639.5f, -50, 5000, 5000, 0, 0, 0, 0);
    DrawRect(edge, -50, 479.5f, 5000, 5000, 0, 0, 0, 0);
    const std::vector<uint32_t> frame = BackFrame(edge);
    for (int32_t y = 0; y < board::kScreenHeight; ++y)
        for (int32_t x = 0; x < board::kScreenWidth; ++x)
            ASSERT_EQ(frame[y * board::kScreenWidth + x] != kClear, x == 639 || y == 479) << x << "," << y;
}

struct Reject {
    const char* name;
    std::vector<board::Vertex> corners;
    // Because -1 stands for the real size, it cannot itself be tested as a bad count; the negative
    // case uses -5.
    int32_t count;  // as passed; -1 for corners.size()
};

// Takes the vertex by value and returns the changed copy, so the corners a, b and c stay intact
// for the other rows.
board::Vertex With(board::Vertex v, float board::Vertex::*field, float value) {
    v.*field = value;
    return v;
}

TEST(BoardCoverage, BadPolygonsDrawNothing) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A valid triangle. Rows built from all three corners spoil one value or the count, so nothing
    // else can explain the refusal.
    const board::Vertex a = Corner(10, 10), b = Corner(50, 10), c = Corner(30, 40);
    // Some rows are less obvious. 3e38 is still finite, just below the largest float, so a check
    // for infinity alone would let it through. An x of 1e7 is refused although 200000 is drawn in
    // the test above. The last triangle spans y 10.6 to 11.4 and so passes between the pixel
    // centres at 10.5 and 11.5.
    const std::vector<Reject> rejects = {
        {"NoCorners", {}, 0},
        {"TwoCorners", {a, b}, -1},
        {"NegativeCount", {a, b, c}, -5},
        {"CollinearCorners", {a, Corner(30, 10), b}, -1},
        {"OneRepeatedPoint", {a, a, a, a}, -1},
        {"NaNPosition", {a, With(b, &board::Vertex::x, nan), c}, -1},
        {"InfinitePosition", {a, b, With(c, &board::Vertex::y, -inf)}, -1},
        {"NaNDepth", {a, With(b, &board::Vertex::oow, nan), c}, -1},
        {"ZeroDepth", {a, With(b, &board::Vertex::oow, 0.0f), c}, -1},
        {"NegativeDepth", {With(a, &board::Vertex::oow, -1.0f), b, c}, -1},
        {"NaNTextureCoordinate", {a, b, With(c, &board::Vertex::sow, nan)}, -1},
        {"InfiniteColour", {a, With(b, &board::Vertex::g, inf), c}, -1},
        {"HugeTextureCoordinate", {a, b, With(c, &board::Vertex::tow, 3e38f)}, -1},
        {"BeyondTheCoordinateRange", {a, b, With(c, &board::Vertex::x, 1e7f)}, -1},
        {"LeftOfTheScreen", {Corner(-50, 10), Corner(-10, 10), Corner(-30, 40)}, -1},
        {"BelowTheScreen", {Corner(10, 480), Corner(50, 480), Corner(30, 700)}, -1},
        {"BetweenTwoRowsOfCentres", {Corner(10, 10.6f), Corner(50, 10.6f), Corner(30, 11.4f)}, -1},
    };
    for (const Reject& reject : rejects) {
        board::Board board;
        OpenBoard(board, kClear);
        const int32_t count = reject.count == -1 ? static_cast<int32_t>(reject.corners.size()) : reject.count;
        board.DrawPlanarPolygonVertexList(count, reject.corners.empty() ? nullptr : reject.corners.data());
        EXPECT_EQ(CountNot(BackFrame(board), kClear), 0) << reject.name;
        // A polygon that covers no pixel counts as undrawn just like a malformed one. The board is
        // new for each row, so the count is exactly 1.
        EXPECT_EQ(board.undrawnPolygonCount(), 1) << reject.name;
        EXPECT_EQ(board.fragmentCount(), 0) << reject.name;
    }
}

TEST(BoardCoverage, NothingIsDrawnOnABoardThatIsNotOpen) {
    board::Board b;
    // Drawing, clearing and swapping before the board is opened must have no effect, and both
    // buffer pointers stay null.
    Draw(b, {Corner(10, 10), Corner(50, 10), Corner(30, 40)});
    b.BufferClear(0, 0, 0xFFFF);
    b.BufferSwap(0);
    EXPECT_EQ(b.FrontBuffer(), nullptr);
    EXPECT_EQ(b.BackBuffer(), nullptr);
    EXPECT_EQ(b.fragmentCount(), 0);
}

}  // namespace
