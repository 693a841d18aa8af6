// Scaled pictures and the beep on the headless backend: what is kept of a
// shown picture, what is refused, and that the client pixels stay as drawn.
#include "PlatformTestSupport.h"

namespace platform_test {
namespace {

class PictureTest : public PlatformTest {};

TEST_F(PictureTest, TheLastShownPictureIsKeptWithoutItsPaddingAndCounted) {
    WindowHandle window = MakeWindow({0, 0, 64, 48}, StyleVisible | StyleFullScreen);
    EXPECT_EQ(headless::LastShownPicture(window), nullptr);
    // 3 x 2 pixels in rows of 4 words; the padding and the top byte never show.
    const uint32_t pixels[] = {0x01010101, 0x00020202, 0x00030303, 0xDEADBEEF,
                               0x00040404, 0x00050505, 0xFF060606, 0xDEADBEEF};
    PresentScaledRgb(window, pixels, 3, 2, 4);
    PresentScaledRgb(window, pixels, 3, 2, 4);
    const headless::ShownPicture* shown = headless::LastShownPicture(window);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->count, 2);
    EXPECT_EQ(shown->width, 3);
    EXPECT_EQ(shown->height, 2);
    EXPECT_EQ(shown->pixels, (std::vector<uint32_t>{0x010101, 0x020202, 0x030303, 0x040404, 0x050505, 0x060606}));
    EXPECT_EQ(headless::ClientPixel(window, 1, 1), 0u) << "the client pixels are not the picture";
    EXPECT_EQ(headless::Info(window).client.width(), 64) << "a full-screen pop-up has no border";
}

TEST_F(PictureTest, PicturesWithoutPixelsOrWithImpossibleSizesAreIgnored) {
    WindowHandle window = MakeWindow({0, 0, 64, 48}, StyleVisible);
    const uint32_t pixels[4] = {};
    PresentScaledRgb(window, nullptr, 2, 2, 2);
    PresentScaledRgb(window, pixels, 0, 2, 2);
    PresentScaledRgb(window, pixels, 2, -1, 2);
    PresentScaledRgb(window, pixels, 2, 2, 1);  // rows overlap
    PresentScaledRgb(0, pixels, 2, 2, 2);
    EXPECT_EQ(headless::LastShownPicture(window), nullptr);
}

TEST_F(PictureTest, BeepsAreCountedUntilReset) {
    EXPECT_EQ(headless::BeepCount(), 0);
    Beep();
    Beep();
    EXPECT_EQ(headless::BeepCount(), 2);
    headless::Reset();
    EXPECT_EQ(headless::BeepCount(), 0);
}

}  // namespace
}  // namespace platform_test
