// The texture browser's hover and click, scrolling and drawing.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "texture/TextureWindow.h"

// Finds the thumbnail under the mouse and puts its name in the window title; a click also selects
// it and redraws. Hit-testing, ScrollTextureWindow and DrawTextureWindow share scrollOffset: cellX
// is a position in the scrolled content, and subtracting the offset gives the window position. A
// point that hits no thumbnail leaves selection and title as they were.
void TrackTexture(int32_t x, int32_t y, int select) {
    TextureWindow& browser = GlobalTextureWindow();
    if (!browser.library.head) return;
    const int32_t width = ThumbnailWidth();
    const int32_t height = ThumbnailHeight();
    // Widened to 64 bits before adding, so a large offset cannot overflow the sum.
    const int64_t contentX = static_cast<int64_t>(x) + browser.scrollOffset;
    const int64_t visibleRight = static_cast<int64_t>(browser.scrollOffset) + browser.clientRect.width();
    Texture* found = nullptr;
    for (Texture* texture = browser.library.head; texture && !found; texture = texture->next) {
        // Only whole visible thumbnails, and only strictly inside them.
        if (texture->cellX < browser.scrollOffset || texture->cellX + width > visibleRight) continue;
        if (texture->cellX < contentX && contentX < texture->cellX + width && texture->cellY < y &&
            y < texture->cellY + height)
            found = texture;
    }
    if (!found) return;
    if (select) {
        browser.selected = found;
        DrawTextureWindow();
    }
    const std::string title = std::string("Texture Window - ") + found->name;
    if (title != browser.title) {
        std::strncpy(browser.title, title.c_str(), sizeof browser.title - 1);
        platform::SetWindowTitle(browser.window, browser.title);
    }
}

// With absolute set, amount is a scroll bar position; otherwise 1 or -1 moves one cell, 2 or -2 a
// page of whole cells, and other values add no step.
void ScrollTextureWindow(int32_t amount, int absolute) {
    TextureWindow& browser = GlobalTextureWindow();
    const int32_t cell = ThumbnailWidth() + 8;
    int64_t position = 0;
    if (absolute) {
        position = amount;
    } else {
        int32_t step = 0;
        if (amount == 1 || amount == -1) step = cell * amount;
        else if (amount == 2 || amount == -2) step = (amount > 0 ? 1 : -1) * (browser.clientRect.width() / cell) * cell;
        // The scroll bar counts in units of scrollScale pixels. With 64-pixel thumbnails a cell is
        // 72; a 300-pixel client holds 4, so a page is 288 pixels, or 144 units at scale 2.
        const float units = std::trunc(static_cast<float>(step) / browser.scrollScale);
        position = static_cast<int64_t>(platform::GetScrollPosition(browser.window)) + static_cast<int64_t>(units);
    }
    // The lower bound is applied last, so a negative maximum still gives position 0.
    if (position > browser.scrollMaximum) position = browser.scrollMaximum;
    if (position < 0) position = 0;
    platform::SetScrollPosition(browser.window, static_cast<int32_t>(position));
    browser.scrollOffset = static_cast<int32_t>(static_cast<float>(position) * browser.scrollScale);
    // Scrolling on at either end leaves the offset unchanged and costs no redraw.
    if (browser.scrollOffset != browser.lastDrawnOffset) {
        browser.lastDrawnOffset = browser.scrollOffset;
        DrawTextureWindow();
    }
}

namespace {

// Where a line of at most `room` characters of `rest` ends: before the last
// "." that fits (the extension goes to the next line whole) or after the
// last "_", "-" or blank, so that "metal.wad" reads "metal" ".wad" rather
// than "metal.wa" "d"; at `room` when the part holds no such place.
size_t HeaderBreak(const std::string& rest, size_t room) {
    for (size_t at = room; at > 0; --at) {
        const char before = rest[at - 1];
        if (rest[at] == '.' || before == '_' || before == '-' || before == ' ') return at;
    }
    return room;
}

}  // namespace

std::vector<std::string> HeaderLines(const std::string& name, int32_t width, int32_t height) {
    const size_t perLine = static_cast<size_t>(std::max(1, (width - 2 * kHeaderMargin) / kHeaderCharWidth));
    const size_t lines = static_cast<size_t>(std::max(1, (2 * height + 8 - 2 * kHeaderMargin) / kHeaderLineHeight));
    std::vector<std::string> out;
    for (size_t at = 0; at < name.size() && out.size() < lines;) {
        const std::string rest = name.substr(at);
        const size_t length = rest.size() <= perLine ? rest.size() : HeaderBreak(rest, perLine);
        out.push_back(rest.substr(0, length));
        at += length;
    }
    return out;
}

namespace {

// A group's header: a grey column as tall as both rows of cells, the WAD's
// name written down it in lines that fit the column.
void DrawHeader(const GroupHeader& header, int32_t x, int32_t width, int32_t height, platform::WindowHandle window) {
    platform::FillClientRect(window, {x, 4, x + width, 4 + 2 * height + 8}, 192, 192, 192);
    int32_t y = 4 + kHeaderMargin;
    for (const std::string& line : HeaderLines(header.name, width, height)) {
        platform::DrawTextAt(window, x + kHeaderMargin, y, line);
        y += kHeaderLineHeight;
    }
}

}  // namespace

void DrawTextureWindow() {
    TextureWindow& browser = GlobalTextureWindow();
    if (!browser.window || !browser.library.head || !browser.bitmapHeader) return;
    const platform::Rect client = platform::GetClientRect(browser.window);
    platform::FillClientRect(browser.window, client, 0, 0, 0);
    const int32_t width = ThumbnailWidth();
    const int32_t height = ThumbnailHeight();
    for (const GroupHeader& header : browser.headers) {
        const int32_t x = header.cellX - browser.scrollOffset;
        if (x > browser.clientRect.width() || x + width - 1 < 0) continue;
        DrawHeader(header, x, width, height, browser.window);
    }
    for (Texture* texture = browser.library.head; texture; texture = texture->next) {
        int32_t x = texture->cellX - browser.scrollOffset;
        if (x > browser.clientRect.width() || x + width - 1 < 0) continue;
        int32_t sourceColumn = 0;
        if (x < 0) {
            sourceColumn = -x;
            x = 0;
        }
        // The blit takes the thumbnail's own size, so a texture that could not
        // be turned into a W x H thumbnail is never read past its pixels.
        platform::IndexedImage image;
        image.pixels = texture->pixels;
        image.width = texture->width;
        image.height = texture->height;
        image.stride = texture->width;
        image.bottomUp = true;
        image.colours = &browser.bitmapHeader->colours[0][0];
        platform::BlitIndexed(browser.window, x, texture->cellY, image, sourceColumn);
        if (texture == browser.selected) {
            const platform::Point frame[5] = {{x - 3, texture->cellY - 3},
                                              {x + width + 2, texture->cellY - 3},
                                              {x + width + 2, texture->cellY + height + 2},
                                              {x - 3, texture->cellY + height + 2},
                                              {x - 3, texture->cellY - 3}};
            platform::DrawPolyline(browser.window, frame, 5, 255, 255, 255);
        }
    }
}
