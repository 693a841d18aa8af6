// The texture browser on the headless backend: layout and cells, scrolling,
// hover and click, drawing, reopening and damaged wads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "SharedData.h"
#include "TestSupport.h"
#include "TextureFixtures.h"
#include "platform/Config.h"
#include "platform/Services.h"
#include "platform/headless/Headless.h"
#include "texture/TextureWindow.h"

namespace {

using namespace texture_fixtures;
namespace headless = platform::headless;

// Textures whose texel is its column, in rows of one index for the top half
// and another for the bottom half: the column and the orientation both show.
Bytes ColumnsAndHalves(uint32_t width, uint32_t height, uint8_t top, uint8_t bottom) {
    Bytes pixels(width * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels[y * width + x] = static_cast<uint8_t>(y < height / 2 ? top + x : bottom + x);
    return pixels;
}

WadLump Lump(const std::string& name, uint32_t width = 64, uint32_t height = 64, uint8_t top = 16,
             uint8_t bottom = 128) {
    return {name, 0x44, MipTex(name, width, height, ColumnsAndHalves(width, height, top, bottom))};
}

// The browser lists a wad in reverse, so the highest number lands in the first cell and tex0 comes
// just before the default texture. A wad of n lumps therefore shows n + 1 cells. Side 1 keeps wads
// with many entries small, since the thumbnail size does not depend on the source size.
std::vector<WadLump> NumberedLumps(int count, uint32_t side = 1) {
    std::vector<WadLump> lumps;
    for (int i = 0; i < count; ++i) lumps.push_back(Lump("tex" + std::to_string(i), side, side));
    return lumps;
}

// The tests share process-wide state: the configuration, the main window, the texture window
// object and the headless backend. SetUp and TearDown must stay repeatable as a pair, because
// several tests call TearDown and then SetUp at the end of each loop round. dir_ outlives those
// rounds, so a file written in one round is still there in the next until it is overwritten.
class TextureWindowTest : public testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        // Saved before the test configuration replaces it, so that TearDown can put it back. Tests
        // that set no thumbnail size count on the replacement giving 64 x 64.
        savedConfig_ = GlobalConfig();
        Config config("/nonexistent-vasp-directory");
        config.Gamma = 0;  // colours on screen are the palette's own
        SetGlobalConfig(config);
    }
    void TearDown() override {
        // The texture window has the main window as its owner, so it goes first. The backend is
        // reset last, while no call above still needs its windows.
        ResetGlobalTextureWindow();
        if (MainWindow()) platform::DestroyAppWindow(MainWindow());
        // Clearing the handle keeps a later TearDown from destroying the same window twice, and
        // the check above covers a test that never called Start.
        SetMainWindow(0);
        SetGlobalConfig(savedConfig_);
        headless::Reset();
    }

    // A main window whose client area is `clientWidth` wide, at (4, 24) on
    // the screen; the texture window object is rebuilt in the current
    // directory, and the wad written there becomes UseWad.
    void Start(int32_t clientWidth, const std::vector<WadLump>& lumps) {
        platform::WindowDesc desc;
        desc.className = "Main";
        desc.title = "vasp";
        desc.style = platform::StyleOverlapped | platform::StyleVisible;
        // The frame takes 4 pixels on each side, so the outer width is the client width plus 8.
        // The assertion below holds this, since the expected positions and scroll ranges are
        // worked out from the client width.
        desc.outer = {0, 0, clientWidth + 8, 600};
        desc.proc = platform::DefaultWindowProc;
        SetMainWindow(platform::CreateAppWindow(desc));
        ASSERT_EQ(platform::GetClientRect(MainWindow()).width(), clientWidth);
        WriteBytes("test.wad", BuildWad(lumps));
        Config config = GlobalConfig();
        config.UseWad = "test.wad";
        SetGlobalConfig(config);
        // Comes after the files are in place. A test that wants its own default.t3d must write it
        // before calling Start, because the object is rebuilt here.
        ResetGlobalTextureWindow();
    }

    // Opened as the shell opens it without a map: with the UseWad setting.
    static platform::WindowHandle Open() {
        // The wad name is relative and resolves in the directory held by dir_. The result is 0 if
        // no window is open afterwards, so tests compare it with 0.
        OpenTextureWindow(GlobalConfig().UseWad.c_str());
        return TextureWindowHandle();
    }

    // Walks the list from its head, which is also the order in which cells are filled: down a
    // column, then on to the next one.
    static std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (Texture* t = GlobalTextureWindow().library.head; t; t = t->next) names.push_back(t->name);
        return names;
    }

    static uint32_t PixelAt(platform::WindowHandle window, int32_t x, int32_t y) {
        const auto& pixels = headless::ClientPixels(window);
        const int32_t width = platform::GetClientRect(window).width();
        // Pixels are stored row by row from the top. x must stay below the client width, since a
        // larger one would read from the next row; at() throws only past the end of the whole
        // buffer.
        return pixels.at(static_cast<size_t>(y) * width + x);
    }

    // The screen colour of a palette index (Gamma 0).
    static uint32_t Colour(int index) {
        // Three palette bytes per index, red first, are packed as 0xRRGGBB: the bytes 255, 0, 0
        // give 0xFF0000. This equals the screen value only because SetUp turns Gamma to 0.
        const uint8_t* p = GlobalTextureWindow().library.palette + 3 * index;
        return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
    }

    static void Scroll(platform::WindowHandle window, int32_t request, int32_t thumb = 0) {
        platform::Message message;
        message.window = window;
        message.type = platform::MessageType::HScroll;
        message.param = request;
        message.x = thumb;
        // Sent, not posted, so the window has handled the request when this returns and the caller
        // can check the offset at once.
        platform::SendAppMessage(message);
    }

    static void Mouse(platform::WindowHandle window, platform::MessageType type, int32_t x, int32_t y) {
        headless::PostMouse(window, type, x, y);
        // The event is only queued by the post. Pumping delivers it along with any repaint it
        // causes, so titles, selection and pixels can be checked straight afterwards.
        headless::PumpPending();
    }

    ScopedWorkingDirectory dir_;
    // Only a starting value; SetUp overwrites it with the real global configuration.
    Config savedConfig_{"/nonexistent-vasp-directory"};
};

TEST_F(TextureWindowTest, OpensOverTheMainClientAreaWithTwoRowsOfCells) {
    Start(640, {Lump("first"), Lump("second"), Lump("third")});
    const platform::WindowHandle window = Open();
    ASSERT_NE(window, 0u);
    const headless::WindowInfo info = headless::Info(window);
    EXPECT_EQ(info.className, "Texture Window");
    EXPECT_EQ(info.title, "Texture Window");
    EXPECT_EQ(info.owner, MainWindow());
    EXPECT_TRUE(info.style & platform::StyleHScroll);
    EXPECT_TRUE(info.style & platform::StyleMinimizeBox);
    EXPECT_FALSE(info.style & platform::StyleSizingBorder);
    EXPECT_EQ(GlobalTextureWindow().window, window);

    const platform::Point mainOrigin = platform::ClientToScreen(MainWindow(), {0, 0});
    EXPECT_EQ(info.outer.left, mainOrigin.x);
    EXPECT_EQ(info.outer.top, mainOrigin.y);
    EXPECT_EQ(info.outer.width(), 640);
    // Two rows of 64 with margins of 4 and a gap of 8: 4 + 64 + 8 + 64 + 4 = 144.
    EXPECT_EQ(info.client.height(), 144);
    EXPECT_EQ(GlobalTextureWindow().clientRect.bottom, 144);
    EXPECT_EQ(GlobalTextureWindow().windowRect.left, info.outer.left);

    // Reverse directory order, then the default texture.
    EXPECT_EQ(Names(), (std::vector<std::string>{"third", "second", "first", "default.t3d"}));
    // Cells run down first, then right, at a step of 72, which is the thumbnail's 64 plus the gap
    // of 8. The second texture is thus below the first and the third opens a new column.
    const int32_t cells[4][2] = {{4, 4}, {4, 76}, {76, 4}, {76, 76}};
    int k = 0;
    for (Texture* t = GlobalTextureWindow().library.head; t; t = t->next, ++k) {
        EXPECT_EQ(t->cellX, cells[k][0]) << t->name;
        EXPECT_EQ(t->cellY, cells[k][1]) << t->name;
        EXPECT_EQ(t->width, 64);
        EXPECT_EQ(t->height, 64);
        // The three wad textures come first in the list and the default, which is not from a wad,
        // closes it.
        EXPECT_EQ(t->fromWad, k < 3 ? 1 : 0);
    }
    EXPECT_EQ(GlobalTextureWindow().selected, GlobalTextureWindow().library.FindTexture("default.t3d"));

    // The bitmap header: 40 bytes, bottom-up 8-bit, the brightened palette.
    const BitmapHeader* header = GlobalTextureWindow().bitmapHeader;
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->size, 40u);
    EXPECT_EQ(header->width, 64);
    EXPECT_EQ(header->height, 64);
    EXPECT_EQ(header->bitCount, 8);
    EXPECT_EQ(header->colorsUsed, 256u);
    EXPECT_EQ(header->colours[8][2], 8);  // editor palette red ramp (no default.p3d here)
}

TEST_F(TextureWindowTest, ClientHeightFollowsTheThumbnailSize) {
    struct Case {
        int32_t width, height, clientHeight, secondRowY, secondColumnX;
    };
    const Case cases[] = {
        {64, 64, 144, 76, 76}, {32, 16, 48, 28, 44}, {128, 96, 208, 108, 140}, {4, 200, 416, 212, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        Config config = GlobalConfig();
        config.TexWinMipWidth = c.width;
        config.TexWinMipHeight = c.height;
        SetGlobalConfig(config);
        Start(640, {Lump("a"), Lump("b")});
        const platform::WindowHandle window = Open();
        EXPECT_EQ(platform::GetClientRect(window).height(), c.clientHeight);
        Texture* third = GlobalTextureWindow().library.head->next->next;  // the default texture
        EXPECT_EQ(third->cellX, c.secondColumnX);
        EXPECT_EQ(GlobalTextureWindow().library.head->next->cellY, c.secondRowY);
        EXPECT_EQ(third->width, c.width);
        EXPECT_EQ(third->height, c.height);
        TearDown();
        SetUp();
    }
}

TEST_F(TextureWindowTest, DamagedThumbnailSizesAreKeptSane) {
    // Zero and negative sides must come out as at least 1 and the huge one as at most 1024. The
    // exact replacement is left open; what counts is that opening, scrolling and tracking work
    // with it.
    for (int32_t side : {0, -8, -1000, 1000000}) {
        SCOPED_TRACE(side);
        Config config = GlobalConfig();
        config.TexWinMipWidth = side;
        config.TexWinMipHeight = side;
        SetGlobalConfig(config);
        Start(640, {Lump("a", 8, 8)});
        const platform::WindowHandle window = Open();
        ASSERT_NE(window, 0u);
        ScrollTextureWindow(2, 0);
        TrackTexture(5, 5, 1);
        headless::PumpPending();
        EXPECT_GE(GlobalTextureWindow().library.head->width, 1);
        EXPECT_LE(GlobalTextureWindow().library.head->width, 1024);
        TearDown();
        SetUp();
    }
}

TEST_F(TextureWindowTest, ScrollStepsByColumnsAndPages) {
    // 26 textures: 13 columns, content 4 + 12 * 72 + 72 = 940 pixels. The
    // window is as wide as the main client area (300), its client 8 less, so
    // 648 pixels do not fit and a page is 4 columns (288 pixels).
    Start(300, NumberedLumps(25));
    const platform::WindowHandle window = Open();
    TextureWindow& browser = GlobalTextureWindow();
    ASSERT_EQ(browser.clientRect.width(), 292);
    EXPECT_EQ(browser.scrollScale, 1.0f);
    struct Step {
        int32_t request, thumb, offset;
    };
    const Step steps[] = {
        {platform::ScrollLineRight, 0, 72},         {platform::ScrollLineRight, 0, 144},
        {platform::ScrollLineLeft, 0, 72},          {platform::ScrollPageRight, 0, 360},
        {platform::ScrollPageRight, 0, 648},        {platform::ScrollLineRight, 0, 648},  // clamped at the end
        {platform::ScrollPageLeft, 0, 360},         {platform::ScrollThumbTrack, 100, 100},
        {platform::ScrollThumbPosition, 5000, 648}, {platform::ScrollEnd, 0, 648},  // ignored
        {platform::ScrollPageLeft, 0, 360},         {platform::ScrollPageLeft, 0, 72},
        {platform::ScrollPageLeft, 0, 0},           {platform::ScrollLineLeft, 0, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << "request " << step.request << " thumb " << step.thumb);
        Scroll(window, step.request, step.thumb);
        EXPECT_EQ(browser.scrollOffset, step.offset);
        EXPECT_EQ(platform::GetScrollPosition(window), step.offset);
    }
    // The arrow keys step a column.
    headless::PostKey(window, platform::vk::Right);
    headless::PostKey(window, platform::vk::Right);
    headless::PostKey(window, platform::vk::Left);
    headless::PostKey(window, platform::vk::Up);
    headless::PumpPending();
    EXPECT_EQ(browser.scrollOffset, 72);
}

TEST_F(TextureWindowTest, NothingScrollsWhenEveryCellFits) {
    // Five textures in three columns need 220 pixels of a 640-pixel client.
    Start(640, NumberedLumps(4));
    const platform::WindowHandle window = Open();
    for (int32_t request : {platform::ScrollLineRight, platform::ScrollPageRight}) {
        Scroll(window, request);
        EXPECT_EQ(GlobalTextureWindow().scrollOffset, 0);
    }
    // The thumb request names a position directly, without a column step, and it too must be held
    // at 0 when there is no excess.
    Scroll(window, platform::ScrollThumbTrack, 50);
    EXPECT_EQ(GlobalTextureWindow().scrollOffset, 0);
}

TEST_F(TextureWindowTest, LongStripsScaleTheScrollBar) {
    // 1001 textures: 501 columns; excess = 4 + 500 * 72 + 72 - 292 = 35784.
    Start(300, NumberedLumps(1000));
    const platform::WindowHandle window = Open();
    TextureWindow& browser = GlobalTextureWindow();
    // The constant is 1 / 32767, so the scale is pixels per scroll unit when the bar's range ends
    // at 32767, here about 1.092. The next check compares floats exactly, so this has to stay the
    // same single-precision product that the window computes.
    const float scale = 35784.0f * 0.000030518509f;
    EXPECT_EQ(browser.scrollScale, scale);
    Scroll(window, platform::ScrollLineRight);
    // The step goes through whole scroll units and is cut twice: 72 / 1.092 gives 65 units, and 65
    // units give back 70 pixels, not 72. On a long strip a line step therefore does not land
    // exactly on a column.
    const int32_t units = static_cast<int32_t>(72.0f / scale);
    EXPECT_EQ(platform::GetScrollPosition(window), units);
    EXPECT_EQ(browser.scrollOffset, static_cast<int32_t>(static_cast<float>(units) * scale));
    Scroll(window, platform::ScrollThumbTrack, 32767);
    EXPECT_EQ(browser.scrollOffset, static_cast<int32_t>(32767.0f * scale));
    // Rounding in the scale must not carry the thumb's last position beyond the true excess.
    EXPECT_LE(browser.scrollOffset, 35784);
}

TEST_F(TextureWindowTest, HoverShowsTheNameAndGapsAndEdgesFindNothing) {
    Start(640, {Lump("first"), Lump("second"), Lump("third")});
    const platform::WindowHandle window = Open();
    struct Hover {
        int32_t x, y;
        const char* title;  // the title afterwards
    };
    const Hover hovers[] = {
        {40, 40, "Texture Window - third"},
        {72, 40, "Texture Window - third"},  // gap between columns: unchanged
        {100, 100, "Texture Window - default.t3d"},
        {40, 72, "Texture Window - default.t3d"},  // gap between rows
        {4, 40, "Texture Window - default.t3d"},   // left edge of a thumbnail
        {40, 68, "Texture Window - default.t3d"},  // bottom edge
        {5, 77, "Texture Window - second"},        // just inside
        {139, 139, "Texture Window - default.t3d"},
        {140, 100, "Texture Window - default.t3d"},  // right edge
        {300, 40, "Texture Window - default.t3d"},   // no cell there
    };
    for (const Hover& hover : hovers) {
        SCOPED_TRACE(testing::Message() << hover.x << "," << hover.y);
        Mouse(window, platform::MessageType::MouseMove, hover.x, hover.y);
        EXPECT_EQ(platform::GetWindowTitle(window), hover.title);
        EXPECT_EQ(std::string(GlobalTextureWindow().title), hover.title);
    }
    // Hovering selects nothing.
    EXPECT_EQ(GlobalTextureWindow().selected, GlobalTextureWindow().library.FindTexture("default.t3d"));
}

TEST_F(TextureWindowTest, ClickSelectsAndFramesInWhite) {
    Start(640, {Lump("first"), Lump("second"), Lump("third")});
    const platform::WindowHandle window = Open();
    headless::PumpPending();
    Mouse(window, platform::MessageType::LeftButtonDown, 100, 40);  // "first" at (76, 4)
    Texture* first = GlobalTextureWindow().library.FindTexture("first");
    EXPECT_EQ(GlobalTextureWindow().selected, first);
    EXPECT_EQ(platform::GetWindowTitle(window), "Texture Window - first");
    const uint32_t white = 0xFFFFFF;
    // The outline runs 3 pixels outside the thumbnail: x 73..142, y 1..70.
    for (int32_t x = 73; x <= 142; ++x) {
        EXPECT_EQ(PixelAt(window, x, 1), white) << x;
        EXPECT_EQ(PixelAt(window, x, 70), white) << x;
    }
    for (int32_t y = 1; y <= 70; ++y) {
        EXPECT_EQ(PixelAt(window, 73, y), white) << y;
        EXPECT_EQ(PixelAt(window, 142, y), white) << y;
    }
    EXPECT_EQ(PixelAt(window, 74, 2), 0u);    // inside the outline, outside the thumbnail: black
    EXPECT_NE(PixelAt(window, 1, 1), white);  // the old selection's frame is gone
    // A click on a gap changes nothing.
    Mouse(window, platform::MessageType::LeftButtonDown, 72, 40);
    EXPECT_EQ(GlobalTextureWindow().selected, first);
}

TEST_F(TextureWindowTest, ThumbnailsShowUprightAndClippedAtTheLeft) {
    // The default texture: top half index 1 (white in the editor palette),
    // bottom half index 2 (red).
    Bytes halves(32 * 32);
    // The first 16 rows, 512 texels, are index 1 and the rest index 2, so an image shown upside
    // down would swap the two colours.
    for (int i = 0; i < 32 * 32; ++i) halves[i] = i < 16 * 32 ? 1 : 2;
    // Has to exist before Start rebuilds the texture window object, or the default texture would
    // not have these halves.
    WriteBytes("default.t3d", EncodePcx(32, 32, halves));
    Start(200, NumberedLumps(5, 64));  // six textures, three columns, content 220
    const platform::WindowHandle window = Open();
    headless::PumpPending();
    Texture* fallback = GlobalTextureWindow().library.FindTexture("default.t3d");
    // Sixth in the list, so third column, second row: 4 + 2 * 72 = 148 and 4 + 72 = 76.
    ASSERT_EQ(fallback->cellX, 148);
    ASSERT_EQ(fallback->cellY, 76);
    EXPECT_EQ(fallback->pixels[0], 2);  // stored bottom row first
    auto checkDefault = [&](const char* when) {
        SCOPED_TRACE(when);
        // Row 78 is two rows below the thumbnail's top and row 138 one above its last, so the two
        // samples lie in different halves.
        EXPECT_EQ(PixelAt(window, 150 - GlobalTextureWindow().scrollOffset, 78), Colour(1));
        EXPECT_EQ(PixelAt(window, 150 - GlobalTextureWindow().scrollOffset, 138), Colour(2));
    };
    checkDefault("first open");

    // A wad thumbnail: column x has index 16 + x on top, 128 + x below.
    EXPECT_EQ(PixelAt(window, 4, 4), Colour(16));
    EXPECT_EQ(PixelAt(window, 4 + 63, 4), Colour(16 + 63));
    EXPECT_EQ(PixelAt(window, 4 + 10, 4 + 63), Colour(128 + 10));
    EXPECT_EQ(PixelAt(window, 2, 4), 0u);  // background

    // Scrolled by 20: the first column starts with its source column 16.
    Scroll(window, platform::ScrollThumbTrack, 20);
    // The client is 192 wide and the content 220, which leaves an excess of 28, so 20 is reached
    // without being clamped.
    ASSERT_EQ(GlobalTextureWindow().scrollOffset, 20);
    // The first cell starts at content x 4, which is now at -16 on screen. Screen column 0 thus
    // shows source column 16, column 47 shows the last one, 63, and column 48 is already the gap.
    EXPECT_EQ(PixelAt(window, 0, 10), Colour(16 + 16));
    EXPECT_EQ(PixelAt(window, 47, 10), Colour(16 + 63));
    EXPECT_EQ(PixelAt(window, 48, 10), 0u);
    // That column is drawn but cannot be hovered or clicked.
    Mouse(window, platform::MessageType::LeftButtonDown, 20, 30);
    // A cell cut by the left edge takes no click: the selection is still the default and the title
    // has never changed.
    EXPECT_EQ(GlobalTextureWindow().selected, fallback);
    EXPECT_EQ(platform::GetWindowTitle(window), "Texture Window");
    Mouse(window, platform::MessageType::MouseMove, 70, 30);  // second column, whole
    // Screen x 70 is content x 90, inside the column that starts at 76, whose upper cell is tex2.
    EXPECT_EQ(platform::GetWindowTitle(window), "Texture Window - tex2");

    // Closing and opening again: same thumbnail, same orientation.
    platform::DestroyAppWindow(window);
    EXPECT_EQ(TextureWindowHandle(), 0u);
    const platform::WindowHandle again = Open();
    ASSERT_NE(again, window);
    headless::PumpPending();
    // The library outlives the window, so opening again meets pixels that are already stored
    // bottom row first. Turning them over a second time would put index 1 here.
    EXPECT_EQ(fallback->pixels[0], 2);
    EXPECT_EQ(GlobalTextureWindow().scrollOffset, 0);
    EXPECT_EQ(PixelAt(again, 150, 78), Colour(1));
    EXPECT_EQ(PixelAt(again, 150, 138), Colour(2));
}

TEST_F(TextureWindowTest, ACellCutByTheRightEdgeIsDrawnButNotHovered) {
    // Ten textures, five columns; the fourth column's thumbnail spans content
    // x 220 to 283, so it is whole in a client 284 wide and cut at 283.
    struct Case {
        int32_t mainClientWidth;  // the texture window's client is 8 less
        const char* title;
    };
    // The first width gives a client of 284, exactly the thumbnail's right end, 220 + 64. One
    // pixel less cuts off its last column, and the cell then answers neither hover nor click.
    const Case cases[] = {{292, "Texture Window - tex2"}, {291, "Texture Window"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mainClientWidth);
        Start(c.mainClientWidth, NumberedLumps(9, 64));
        const platform::WindowHandle window = Open();
        headless::PumpPending();
        ASSERT_EQ(GlobalTextureWindow().library.FindTexture("tex2")->cellX, 220);
        // Content x 250 is source column 250 - 220 = 30 and y 30 lies in the top half, hence index
        // 16 + 30.
        EXPECT_EQ(PixelAt(window, 250, 30), Colour(16 + 30));  // drawn either way
        Mouse(window, platform::MessageType::MouseMove, 250, 30);
        EXPECT_EQ(platform::GetWindowTitle(window), c.title);
        Mouse(window, platform::MessageType::LeftButtonDown, 250, 30);
        EXPECT_EQ(GlobalTextureWindow().selected == GlobalTextureWindow().library.FindTexture("tex2"),
                  c.mainClientWidth == 292);
        TearDown();
        SetUp();
    }
}

TEST_F(TextureWindowTest, ReopeningReadsNothingTwiceAndSelectsTheDefault) {
    Start(640, {Lump("first"), Lump("second")});
    platform::WindowHandle window = Open();
    Mouse(window, platform::MessageType::LeftButtonDown, 40, 40);
    EXPECT_EQ(GlobalTextureWindow().selected, GlobalTextureWindow().library.FindTexture("second"));
    Texture* second = GlobalTextureWindow().library.FindTexture("second");
    platform::DestroyAppWindow(window);
    EXPECT_EQ(TextureWindowHandle(), 0u);
    EXPECT_EQ(GlobalTextureWindow().window, 0u);

    // The same wad again, then a second wad naming one texture already there.
    window = Open();
    EXPECT_EQ(GlobalTextureWindow().library.count, 3);
    // Compares the record's address, not just its name: pointers to a loaded texture must survive
    // closing and reopening the window.
    EXPECT_EQ(GlobalTextureWindow().library.FindTexture("second"), second);
    EXPECT_EQ(GlobalTextureWindow().selected, GlobalTextureWindow().library.FindTexture("default.t3d"));
    platform::DestroyAppWindow(window);

    // SECOND differs from the loaded name only in case and in size. The old record wins and keeps
    // its spelling, so only "fourth" is added, at the head.
    WriteBytes("test.wad", BuildWad({Lump("SECOND", 8, 8), Lump("fourth")}));
    window = Open();
    EXPECT_EQ(Names(), (std::vector<std::string>{"fourth", "second", "first", "default.t3d"}));
    EXPECT_EQ(GlobalTextureWindow().library.FindTexture("second"), second);
    platform::DestroyAppWindow(window);

    // No wad at all: the textures read so far stay.
    std::remove("test.wad");
    window = Open();
    EXPECT_EQ(GlobalTextureWindow().library.count, 4);
    // A missing wad is passed over without a message, and the window opens with what the library
    // already holds.
    EXPECT_EQ(headless::MessageBoxes().size(), 0u);
}

TEST_F(TextureWindowTest, EntriesOfOneLumpShareOneThumbnail) {
    Start(640, {});
    // "b" and "c" point at the lump of "a"; "d" has its own.
    Bytes wad = BuildWad({Lump("a", 32, 16, 20, 90), Lump("b", 8, 8), Lump("c", 8, 8), Lump("d", 32, 16, 20, 90)});
    // The first field of a directory entry is the offset of its lump. Both entries keep their own
    // names but now lead to the data of "a".
    for (int i = 1; i <= 2; ++i) PutInt32(wad, EntryAt(wad, i), static_cast<int64_t>(LumpAt(wad, 0)));
    WriteBytes("test.wad", wad);
    LoadWadIntoWindow("test.wad");
    const TextureLibrary& library = GlobalTextureWindow().library;
    const Texture* a = library.FindTexture("a");
    const Texture* b = library.FindTexture("b");
    const Texture* c = library.FindTexture("c");
    const Texture* d = library.FindTexture("d");
    ASSERT_TRUE(a && b && c && d);
    EXPECT_EQ(b->pixels, a->pixels);
    EXPECT_EQ(c->pixels, a->pixels);
    // "d" has the same content as "a" but a lump of its own. Sharing goes by the lump's place in
    // the file, not by equal pixels.
    EXPECT_NE(d->pixels, a->pixels);
    // Each is the thumbnail its own entry would give.
    const size_t size = static_cast<size_t>(ThumbnailWidth()) * ThumbnailHeight();
    for (const Texture* t : {a, b, c}) {
        EXPECT_EQ(t->width, ThumbnailWidth());
        // Source sizes come from the shared lump, so "b" and "c" report 32 x 16 and not the 8 x 8
        // they were built with.
        EXPECT_EQ(t->sourceWidth, 32);
        EXPECT_EQ(t->sourceHeight, 16);
        EXPECT_EQ(0, std::memcmp(t->pixels, d->pixels, size));
    }
    EXPECT_EQ(Names(), (std::vector<std::string>{"d", "c", "b", "a", "default.t3d"}));
}

TEST_F(TextureWindowTest, DamagedWadsNeverBreakTheWindow) {
    struct Case {
        const char* what;
        void (*damage)(Bytes& wad);
        std::vector<std::string> names;
    };
    // Each list is what must remain after the damage. A bad entry in the middle costs only itself
    // and the entries after it are still read, whereas a directory that cannot be reached leaves
    // just the default texture.
    const Case cases[] = {
        {"negative count", [](Bytes& w) { PutInt32(w, 4, -7); }, {"default.t3d"}},
        {"directory outside", [](Bytes& w) { PutInt32(w, 8, 0x7FFFFFFF); }, {"default.t3d"}},
        {"count too large", [](Bytes& w) { PutInt32(w, 4, 100000); }, {"c", "b", "a", "default.t3d"}},
        {"middle entry outside", [](Bytes& w) { PutInt32(w, EntryAt(w, 1), 0x7FFFFF00); }, {"c", "a", "default.t3d"}},
        {"middle size too large",
         [](Bytes& w) {
             // Width and height are both set to 2^30. Their product is 2^60, which is 0 in 32-bit
             // arithmetic, so a size check must not multiply in 32 bits.
             PutInt32(w, LumpAt(w, 1) + 16, 0x40000000);
             PutInt32(w, LumpAt(w, 1) + 20, 0x40000000);
         },
         {"c", "a", "default.t3d"}},
        {"cut inside the first image", [](Bytes& w) { w.resize(LumpAt(w, 0) + 100); }, {"default.t3d"}},
        {"only half a header", [](Bytes& w) { w.resize(6); }, {"default.t3d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Start(640, {});
        Bytes wad = BuildWad({Lump("a", 16, 16), Lump("b", 16, 16), Lump("c", 16, 16)});
        c.damage(wad);
        // Replaces the empty but valid wad that Start wrote under the same name, before Open reads
        // it.
        WriteBytes("test.wad", wad);
        const platform::WindowHandle window = Open();
        ASSERT_NE(window, 0u);
        headless::PumpPending();
        EXPECT_EQ(Names(), c.names);
        // The point lies in the first cell, which is occupied in each case, by the default texture
        // if nothing else was read.
        TrackTexture(40, 40, 1);
        EXPECT_NE(GlobalTextureWindow().selected, nullptr);
        TearDown();
        SetUp();
    }
}

TEST_F(TextureWindowTest, TheWindowKeepsItsHorizontalPlace) {
    Start(640, {Lump("first")});
    const platform::WindowHandle window = Open();
    const platform::Rect laidOut = platform::GetWindowRect(window);
    // The user drags it down and right and makes it taller and narrower.
    platform::MoveAppWindow(window, {laidOut.left + 50, 300, laidOut.left + 400, 300 + 250});
    const platform::Rect now = platform::GetWindowRect(window);
    // The move asked for a left edge 50 further right and a width of 350. Both are refused, while
    // the new top and height are accepted as given.
    EXPECT_EQ(now.left, laidOut.left);
    EXPECT_EQ(now.width(), laidOut.width());
    EXPECT_EQ(now.top, 300);
    EXPECT_EQ(now.height(), 250);
}

TEST_F(TextureWindowTest, MenuItemsDoNothing) {
    Start(640, {Lump("first")});
    const platform::WindowHandle window = Open();
    const platform::MenuBar* menu = headless::WindowMenu(window);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->size(), 1u);
    const auto& items = menu->front().children;
    ASSERT_EQ(items.size(), 4u);
    const char* labels[] = {"&Load Wad", "&Save Wad", "Load .&PCX", "Load .PCX L&ist"};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i].label, labels[i]);
        platform::Message command;
        command.window = window;
        command.type = platform::MessageType::Command;
        command.param = items[i].id;
        // Sent directly with the item's own id, so the result is the window procedure's answer: 0,
        // with nothing loaded, asked or closed by it.
        EXPECT_EQ(platform::SendAppMessage(command), 0);
    }
    headless::PumpPending();
    EXPECT_TRUE(platform::IsWindowAlive(window));
    EXPECT_EQ(GlobalTextureWindow().library.count, 2);
    EXPECT_TRUE(headless::MessageBoxes().empty());
    EXPECT_TRUE(headless::ChooserRequests().empty());
    EXPECT_EQ(platform::GetWindowTitle(window), "Texture Window");
}

TEST_F(TextureWindowTest, RealWadThumbnails) {
    VASP_SKIP_WITHOUT_SHARED_DATA("gfx/base.wad");
    const std::string path = testsupport::SharedDataPath("gfx/base.wad");
    Start(640, {});
    Config config = GlobalConfig();
    config.UseWad = path;
    SetGlobalConfig(config);
    const platform::WindowHandle window = Open();
    headless::PumpPending();
    EXPECT_GT(GlobalTextureWindow().library.count, 10);
    for (Texture* t = GlobalTextureWindow().library.head; t; t = t->next) {
        EXPECT_EQ(t->width, 64);
        EXPECT_EQ(t->height, 64);
    }
    Scroll(window, platform::ScrollPageRight);
    EXPECT_EQ(GlobalTextureWindow().scrollOffset, 8 * 72);  // 632 / 72 whole columns
}

}  // namespace

TEST_F(TextureWindowTest, TheWadsOfAListShowInGroupsUnderTheirNames) {
    // The first WAD's textures have their top rows at index 16, the
    // second's at 40, so the pixels tell where a thumbnail came from.
    Start(640, {Lump("first"), Lump("second"), Lump("shared")});
    WriteBytes("second.wad",
               BuildWad({Lump("SHARED", 64, 64, 40), Lump("extra1", 64, 64, 40), Lump("extra2", 64, 64, 40)}));
    OpenTextureWindow(std::vector<std::string>{"test.wad", "second.wad", "missing.wad"});
    const platform::WindowHandle window = TextureWindowHandle();
    ASSERT_NE(window, 0u);
    TextureWindow& browser = GlobalTextureWindow();
    headless::PumpPending();

    // Each WAD's textures in reverse directory order, the first WAD's first;
    // a name both hold comes from the first.
    EXPECT_EQ(Names(), (std::vector<std::string>{"shared", "second", "first", "extra2", "extra1", "default.t3d"}));
    const Texture* shared = browser.library.FindTexture("shared");
    EXPECT_EQ(shared->pixels[63 * 64], 16);  // the top row (stored last)

    // A header column before each group, each group from a new column, the
    // default texture after them in a column of its own.
    ASSERT_EQ(browser.headers.size(), 2u);
    EXPECT_EQ(browser.headers[0].cellX, 4);
    EXPECT_EQ(browser.headers[0].name, "test.wad");
    EXPECT_EQ(browser.headers[1].cellX, 220);
    EXPECT_EQ(browser.headers[1].name, "second.wad");
    const int32_t cells[6][2] = {{76, 4}, {76, 76}, {148, 4}, {292, 4}, {292, 76}, {364, 4}};
    int k = 0;
    for (Texture* t = browser.library.head; t; t = t->next, ++k) {
        EXPECT_EQ(t->cellX, cells[k][0]) << t->name;
        EXPECT_EQ(t->cellY, cells[k][1]) << t->name;
    }

    // A header is a grey column with the WAD's name in lines that fit it.
    EXPECT_EQ(PixelAt(window, 10, 100), 0xC0C0C0u);
    EXPECT_EQ(PixelAt(window, 226, 130), 0xC0C0C0u);
    EXPECT_EQ(PixelAt(window, 150, 100), 0u);  // the gap below "first"
    std::vector<std::string> texts;
    for (const headless::DrawnText& text : headless::DrawnTexts(window)) texts.push_back(text.text);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "test.wad"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "second"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), ".wad"), texts.end());
    // Names too long for one line break where a reader expects, not in the
    // middle of a word; a long name without such a place fills each line.
    const struct {
        const char* name;
        std::vector<std::string> lines;
    } names[] = {
        {"base.wad", {"base.wad"}},
        {"second.wad", {"second", ".wad"}},
        {"metal.wad", {"metal", ".wad"}},
        {"medieval.wad", {"medieval", ".wad"}},
        {"jr_med_extra.wad", {"jr_med_", "extra", ".wad"}},
        {"q1-textures.wad", {"q1-", "textures", ".wad"}},
        {"abcdefghijkl", {"abcdefgh", "ijkl"}},
        {"verylongname.wad", {"verylong", "name.wad"}},
    };
    for (const auto& expected : names) EXPECT_EQ(HeaderLines(expected.name, 64, 64), expected.lines) << expected.name;
    EXPECT_EQ(HeaderLines("a_very_long_name_of_a_wad_file.wad", 16, 8).size(), 1u);

    // A header is no texture: hovering or clicking it changes nothing.
    Mouse(window, platform::MessageType::MouseMove, 100, 40);
    EXPECT_EQ(platform::GetWindowTitle(window), "Texture Window - shared");
    Mouse(window, platform::MessageType::LeftButtonDown, 30, 40);
    EXPECT_EQ(platform::GetWindowTitle(window), "Texture Window - shared");
    EXPECT_EQ(browser.selected, browser.library.FindTexture("default.t3d"));
    Mouse(window, platform::MessageType::LeftButtonDown, 320, 100);
    EXPECT_EQ(browser.selected, browser.library.FindTexture("extra1"));

    // Opened again, nothing is read twice; a texture a WAD gained since joins
    // its group when that group is the newest.
    platform::DestroyAppWindow(window);
    WriteBytes("third.wad", BuildWad({Lump("third1"), Lump("third2")}));
    OpenTextureWindow(std::vector<std::string>{"third.wad"});
    EXPECT_EQ(browser.groups.size(), 3u);
    platform::DestroyAppWindow(TextureWindowHandle());
    WriteBytes("third.wad", BuildWad({Lump("third1"), Lump("third2"), Lump("third3")}));
    OpenTextureWindow(std::vector<std::string>{"test.wad", "third.wad"});
    ASSERT_EQ(browser.groups.size(), 3u);
    EXPECT_EQ(browser.groups.back().count, 3);
    EXPECT_EQ(browser.headers.size(), 3u);
    EXPECT_EQ(browser.library.count, 9);
}

TEST_F(TextureWindowTest, OneWadShowsNoHeader) {
    Start(640, {Lump("first"), Lump("second")});
    OpenTextureWindow(std::vector<std::string>{"test.wad", "missing.wad"});
    EXPECT_TRUE(GlobalTextureWindow().headers.empty());
    EXPECT_EQ(GlobalTextureWindow().library.head->cellX, 4);
    EXPECT_EQ(GlobalTextureWindow().library.head->next->next->cellX, 76);
}
