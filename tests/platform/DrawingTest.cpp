// Client drawing through the headless pixel buffers: the indexed blit with
// its colour table, source column and clipping; fills; polylines; text.
#include <array>
#include <cstdlib>

#include "PlatformTestSupport.h"

namespace platform_test {
namespace {

// Draws into small windows and compares the pixels read back with colours worked out in the test
// itself, so a stray write outside the clipped area fails like a missing one. Canvas gives the
// window, Colours the table an indexed image points to, and ColourOf the pixel that table should
// produce. Pixels read back as 0x00RRGGBB and a new canvas reads as 0, so 0 stands for undrawn.
// The tests with a case list take a new window per case, so nothing drawn earlier carries over.
class DrawingTest : public PlatformTest {
protected:
    // A popup window: its client area is exactly the outer rectangle.
    WindowHandle Canvas(int32_t width, int32_t height) { return MakeWindow({0, 0, width, height}, StyleVisible); }

    // Colour table entry i = blue i, green 2i, red 3i (mod 256), reserved 0xEE.
    static const uint8_t* Colours() {
        // Built by the lambda on the first call and kept until the program ends, so images may
        // hold the raw pointer. 256 entries of four bytes make 1024.
        static std::array<uint8_t, 1024> table = [] {
            std::array<uint8_t, 1024> t{};
            for (int i = 0; i < 256; ++i) {
                t[4 * i] = uint8_t(i);
                t[4 * i + 1] = uint8_t(2 * i);
                t[4 * i + 2] = uint8_t(3 * i);
                t[4 * i + 3] = 0xEE;
            }
            return t;
        }();
        return table.data();
    }
    // Repeats the table's arithmetic in pixel order, without the reserved byte: index 23 gives red
    // 69, green 46, blue 23, or 0x452E17. The index must lie in 0..255, because blue is not
    // wrapped here.
    static uint32_t ColourOf(int index) {
        return (uint32_t(uint8_t(3 * index)) << 16) | (uint32_t(uint8_t(2 * index)) << 8) | uint32_t(index);
    }
};

TEST_F(DrawingTest, BlitMapsIndicesThroughTheTableAndFlipsBottomUpRows) {
    WindowHandle window = Canvas(8, 6);
    // 4 x 3 image, stride 6 (padding bytes must never show), index = 10 * row + column.
    std::vector<uint8_t> pixels(6 * 3, 0xFF);
    // Just the first four bytes of each six-byte row are filled. The two left at 0xFF would show
    // as 0xFDFEFF if the blit confused width and stride.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) pixels[row * 6 + column] = uint8_t(10 * row + column);
    IndexedImage image{pixels.data(), 4, 3, 6, true, Colours()};

    BlitIndexed(window, 2, 1, image);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            // The image's top left lands at (2, 1), so it ends before x = 2 + 4 and y = 1 + 3.
            // Pixel (2, 1) expects index 10 * 2 + 0 = 20, pixel (5, 3) index 3.
            bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
            // Bottom-up: buffer row 0 is the lowest screen row.
            uint32_t expected = inside ? ColourOf(10 * (2 - (y - 1)) + (x - 2)) : 0u;
            EXPECT_EQ(headless::ClientPixel(window, x, y), expected);
        }
    }

    // Read top-down, buffer row 0 is the highest: (3, 2) takes 10 * 2 + 3 = 23, where bottom-up
    // order would give 3.
    image.bottomUp = false;
    BlitIndexed(window, 0, 0, image);
    EXPECT_EQ(headless::ClientPixel(window, 0, 0), ColourOf(0));
    EXPECT_EQ(headless::ClientPixel(window, 3, 2), ColourOf(23));
}

TEST_F(DrawingTest, BlitClipsAndHonoursTheSourceColumn) {
    struct Case {
        const char* name;
        int32_t x, y, srcX;
    };
    const Case cases[] = {
        {"inside", 1, 1, 0},          {"source column", 0, 0, 3},    {"left edge", -2, 0, 0},
        {"right edge", 5, 2, 0},      {"top edge", 0, -2, 0},        {"bottom edge", 1, 4, 0},
        {"column and edge", 6, 0, 1}, {"all off right", 8, 0, 0},    {"all off left", -5, 0, 0},
        {"column past end", 0, 0, 5}, {"negative column", 0, 0, -2},
    };
    const int32_t W = 5, H = 3, CW = 8, CH = 6;
    std::vector<uint8_t> pixels(W * H);
    for (int i = 0; i < W * H; ++i) pixels[i] = uint8_t(1 + i);
    IndexedImage image{pixels.data(), W, H, W, false, Colours()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowHandle window = Canvas(CW, CH);
        BlitIndexed(window, c.x, c.y, image, c.srcX);
        for (int y = 0; y < CH; ++y) {
            for (int x = 0; x < CW; ++x) {
                int column = x - c.x + c.srcX, row = y - c.y;
                bool drawn = column >= 0 && column < W && row >= 0 && row < H && x - c.x >= 0 &&
                             (c.srcX >= 0 || x - c.x >= -c.srcX);
                uint32_t expected = drawn ? ColourOf(1 + row * W + column) : 0u;
                ASSERT_EQ(headless::ClientPixel(window, x, y), expected) << x << "," << y;
            }
        }
        DestroyAppWindow(window);
    }
}

TEST_F(DrawingTest, BlitIgnoresMissingOrInconsistentImages) {
    WindowHandle window = Canvas(4, 4);
    uint8_t pixels[16] = {};
    const IndexedImage broken[] = {
        {nullptr, 4, 4, 4, true, Colours()}, {pixels, 4, 4, 4, true, nullptr},   {pixels, 0, 4, 4, true, Colours()},
        {pixels, 4, -1, 4, true, Colours()}, {pixels, 4, 4, 2, true, Colours()},
    };
    for (const IndexedImage& image : broken) BlitIndexed(window, 0, 0, image);
    for (uint32_t pixel : headless::ClientPixels(window)) EXPECT_EQ(pixel, 0u);
    BlitIndexed(9999, 0, 0, IndexedImage{pixels, 4, 4, 4, true, Colours()});  // no window: nothing
}

TEST_F(DrawingTest, TrueColourBlitIsClippedAndIgnoresTheTopByte) {
    struct Case {
        const char* name;
        int32_t x, y;
    };
    const Case cases[] = {{"inside", 1, 1}, {"left", -2, 0}, {"right", 4, 1},         {"top", 0, -2},
                          {"bottom", 2, 3}, {"off", 6, 0},   {"far off", -3000000, 5}};
    const int32_t W = 3, H = 3, stride = 4, CW = 6, CH = 5;
    std::vector<uint32_t> pixels(stride * H, 0xDEADBEEFu);  // padding must never show
    for (int row = 0; row < H; ++row)
        for (int column = 0; column < W; ++column)
            pixels[row * stride + column] = 0xAB000000u | (row << 8) | (column + 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowHandle window = Canvas(CW, CH);
        BlitRgb(window, c.x, c.y, pixels.data(), W, H, stride);
        for (int y = 0; y < CH; ++y) {
            for (int x = 0; x < CW; ++x) {
                int column = x - c.x, row = y - c.y;
                bool drawn = column >= 0 && column < W && row >= 0 && row < H;
                uint32_t expected = drawn ? uint32_t((row << 8) | (column + 1)) : 0u;
                ASSERT_EQ(headless::ClientPixel(window, x, y), expected) << x << "," << y;
            }
        }
        DestroyAppWindow(window);
    }
    WindowHandle window = Canvas(4, 4);
    BlitRgb(window, 0, 0, nullptr, 2, 2, 2);
    BlitRgb(window, 0, 0, pixels.data(), 3, 3, 2);  // stride shorter than a row
    for (uint32_t pixel : headless::ClientPixels(window)) EXPECT_EQ(pixel, 0u);
}

TEST_F(DrawingTest, FillIsClippedAndExcludesRightAndBottom) {
    WindowHandle window = Canvas(6, 4);
    // Clipping leaves x 0..1 and y 1..3, six pixels. The colour arguments come as red, green,
    // blue.
    FillClientRect(window, {-3, 1, 2, 9}, 0x12, 0x34, 0x56);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(headless::ClientPixel(window, x, y), (x < 2 && y >= 1) ? 0x123456u : 0u) << x << "," << y;
    FillClientRect(window, GetClientRect(window), 0, 0, 0);
    for (uint32_t pixel : headless::ClientPixels(window)) EXPECT_EQ(pixel, 0u);
}

TEST_F(DrawingTest, PolylineDrawsEveryPointOfEverySegmentIncludingEnds) {
    WindowHandle window = Canvas(10, 8);
    // A closed outline, as the texture window draws around its selection.
    const Point outline[] = {{1, 1}, {6, 1}, {6, 4}, {1, 4}, {1, 1}};
    DrawPolyline(window, outline, 5, 255, 255, 255);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 10; ++x) {
            bool edge = (x >= 1 && x <= 6 && (y == 1 || y == 4)) || ((x == 1 || x == 6) && y >= 1 && y <= 4);
            EXPECT_EQ(headless::ClientPixel(window, x, y), edge ? 0xFFFFFFu : 0u) << x << "," << y;
        }
    }

    // A shallow line lights exactly one pixel per column, never more than
    // half a pixel from the true line, both ends included.
    WindowHandle second = Canvas(10, 8);
    const Point diagonal[] = {{0, 0}, {6, 3}};
    DrawPolyline(second, diagonal, 2, 1, 2, 3);
    int count = 0;
    for (uint32_t pixel : headless::ClientPixels(second)) count += pixel != 0;
    // Columns 0 to 6 make seven pixels. With the one per column found below, no room is left for a
    // pixel elsewhere or in another colour.
    EXPECT_EQ(count, 7);
    for (int x = 0; x <= 6; ++x) {
        int lit = 0;
        for (int y = 0; y < 8; ++y) {
            if (headless::ClientPixel(second, x, y) != 0x010203u) continue;
            ++lit;
            // The true line is y = x / 2; doubling keeps the half-pixel bound in integers. At x =
            // 3 both y = 1 and y = 2 pass.
            EXPECT_LE(std::abs(2 * y - x), 1) << x << "," << y;
        }
        EXPECT_EQ(lit, 1) << x;
    }
    EXPECT_EQ(headless::ClientPixel(second, 0, 0), 0x010203u);
    EXPECT_EQ(headless::ClientPixel(second, 6, 3), 0x010203u);
}

TEST_F(DrawingTest, PolylineClipsPointsOutsideAndSurvivesHugeCoordinates) {
    WindowHandle window = Canvas(8, 8);
    const Point around[] = {{-3, -3}, {10, -3}, {10, 10}, {-3, 10}, {-3, -3}};
    DrawPolyline(window, around, 5, 9, 9, 9);
    for (uint32_t pixel : headless::ClientPixels(window)) EXPECT_EQ(pixel, 0u);

    // The ends lie 4,000,000,000 apart, more than int32_t can hold, so their difference needs a
    // wider type, and visiting each point in turn would take billions of steps.
    const Point crossing[] = {{-2000000000, 3}, {2000000000, 3}};
    DrawPolyline(window, crossing, 2, 9, 9, 9);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(headless::ClientPixel(window, x, 3), 0x090909u);
    const Point single[] = {{5, 5}};
    DrawPolyline(window, single, 1, 1, 1, 1);
    EXPECT_EQ(headless::ClientPixel(window, 5, 5), 0x010101u);
    DrawPolyline(window, nullptr, 3, 1, 1, 1);
}

TEST_F(DrawingTest, TextIsRecordedPerWindowAndPixelsSurviveResizing) {
    WindowHandle window = Canvas(20, 20);
    DrawTextAt(window, 16, 12, "NumObjects : 0");
    DrawTextAt(window, 16, 26, "NumVertices: 0");
    // ASSERT, because the lines below index element 1. The second text starts at y = 26, below the
    // 20-pixel canvas, and is recorded all the same.
    ASSERT_EQ(headless::DrawnTexts(window).size(), 2u);
    EXPECT_EQ(headless::DrawnTexts(window)[1].y, 26);
    EXPECT_EQ(headless::DrawnTexts(window)[1].text, "NumVertices: 0");
    headless::ClearDrawnTexts(window);
    EXPECT_TRUE(headless::DrawnTexts(window).empty());

    // The text also marks the pixels: different texts, different pictures;
    // drawing the same text again (transparent background) changes nothing.
    WindowHandle a = Canvas(60, 10), b = Canvas(60, 10);
    FillClientRect(a, {0, 0, 60, 10}, 255, 255, 255);
    FillClientRect(b, {0, 0, 60, 10}, 255, 255, 255);
    DrawTextAt(a, 2, 1, "Faces : 0");
    DrawTextAt(b, 2, 1, "Faces : 2");
    EXPECT_NE(headless::ClientPixels(a), headless::ClientPixels(b));
    std::vector<uint32_t> once = headless::ClientPixels(a);
    DrawTextAt(a, 2, 1, "Faces : 0");
    EXPECT_EQ(headless::ClientPixels(a), once);
    // Nothing above, left of or below the 8-pixel line.
    for (int x = 0; x < 60; ++x) EXPECT_EQ(headless::ClientPixel(a, x, 0), 0xFFFFFFu);
    for (int y = 0; y < 10; ++y) EXPECT_EQ(headless::ClientPixel(a, 1, y), 0xFFFFFFu);
    for (int x = 0; x < 60; ++x) EXPECT_EQ(headless::ClientPixel(a, x, 9), 0xFFFFFFu);

    FillClientRect(window, {0, 0, 20, 20}, 0, 0, 7);
    // The window goes from 20 x 20 to 30 x 10. (19, 9) lies in both sizes and keeps its 7; (20, 0)
    // is new and reads 0. If the old pixels were copied without regard to the new row width, (20,
    // 0) would receive the old (0, 1), also 7.
    MoveAppWindow(window, {0, 0, 30, 10});
    EXPECT_EQ(headless::ClientPixels(window).size(), 300u);
    EXPECT_EQ(headless::ClientPixel(window, 19, 9), 7u);
    EXPECT_EQ(headless::ClientPixel(window, 20, 0), 0u);
}

}  // namespace
}  // namespace platform_test
