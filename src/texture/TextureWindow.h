// The texture browser window and its library of thumbnails.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/BitmapHeader.h"
#include "platform/Platform.h"
#include "texture/TextureLibrary.h"

// The textures one WAD added to the window: `count` records of the library's
// list from `first` on (a WAD's textures are added together, at the head).
struct TextureGroup {
    std::string path;  // the WAD as it was read
    std::string name;  // the WAD's file name, its header in the window
    Texture* first = nullptr;
    int32_t count = 0;
};

// A group's header: a column of cells at the start of the group's cells,
// which shows the WAD's name.
struct GroupHeader {
    int32_t cellX = 0;  // left edge, in the scrolled content
    std::string name;
};

struct TextureWindow {
    TextureLibrary library;
    platform::WindowHandle window = 0;
    BitmapHeader* bitmapHeader = nullptr;
    platform::Rect windowRect;
    platform::Rect clientRect;
    int32_t repositioning = 0;
    char title[256] = {};
    Texture* selected = nullptr;

    // Scrolling: content pixels scrolled out at the left, the offset last
    // drawn (-1 after a layout), content pixels per scroll-bar unit and the
    // top of the scroll range.
    int32_t scrollOffset = 0;
    int32_t lastDrawnOffset = -1;
    float scrollScale = 1.0f;
    int32_t scrollMaximum = 0;
    // Set once the default texture has been turned into a thumbnail.
    int32_t defaultThumbnailMade = 0;
    // The WADs the library's textures came from, oldest first. Once they are
    // more than one, each group begins a new column with a header before it.
    std::vector<TextureGroup> groups;
    std::vector<GroupHeader> headers;  // as laid out

    TextureWindow();
    ~TextureWindow();
    TextureWindow(const TextureWindow&) = delete;
    TextureWindow& operator=(const TextureWindow&) = delete;
};
TextureWindow& GlobalTextureWindow();
// The process-wide texture window handle: the window while it is open, 0
// once it is destroyed. The shell opens the window only while this is 0.
platform::WindowHandle& TextureWindowHandle();
// Tests only: closes the window if it is open and builds the object anew
// (from the current directory's default texture and palette).
void ResetGlobalTextureWindow();

// The commands of the window's menu; none of them does anything.
enum TextureWindowCommand : int32_t {
    CmdLoadWad = 40038,
    CmdSaveWad = 40039,
    CmdLoadPcx = 40040,
    CmdLoadPcxList = 40041,
};
const platform::MenuBar& TextureWindowMenu();

// Reads the textures of `wadPath` (the current map's WAD, or the UseWad
// setting when no map is open) and opens the window over the main window.
void OpenTextureWindow(const char* wadPath);
// The same with the WADs of the current map's list (MapWads::paths).
void OpenTextureWindow(const std::vector<std::string>& wadPaths);
// Brings the open window in front of the others (restored when minimised)
// and gives it the focus; nothing when it is not open.
void RaiseTextureWindow();
void LoadWadIntoWindow(const char* wadPath);
// Adds the textures of every WAD of the list not yet in the window, a name
// held by several from the first that holds it, each WAD's as one group;
// the first WAD's group comes first in the window.
void LoadWadsIntoWindow(const std::vector<std::string>& wadPaths);
void LayoutTextureWindow(platform::WindowHandle window);
// The open window gains the textures of the list's WADs it does not hold yet
// (a map's list that changed), laid out again where the window stands, its
// selection kept; nothing when the window is not open or nothing is new.
void AddWadsToTextureWindow(const std::vector<std::string>& wadPaths);
void KeepTextureWindowPlace();
// Hover (select 0) and click (select 1) at client coordinates.
void TrackTexture(int32_t x, int32_t y, int select);
void ScrollTextureWindow(int32_t amount, int absolute);
void DrawTextureWindow();
int32_t TextureWindowProc(platform::WindowHandle window, const platform::Message& message);

// How a group's header writes the WAD's name: lines of as many characters as
// fit the column at kHeaderCharWidth pixels each, kHeaderLineHeight apart,
// inside a margin, broken before the extension's "." or after a "_", "-" or
// blank where one falls in a line; as many lines as fit both rows of cells.
constexpr int32_t kHeaderMargin = 2;
constexpr int32_t kHeaderCharWidth = 7;
constexpr int32_t kHeaderLineHeight = 15;
std::vector<std::string> HeaderLines(const std::string& name, int32_t width, int32_t height);

// The thumbnail size: TexWinMipWidth and TexWinMipHeight, kept within 1 to
// 1024 so that a damaged setting cannot ask for absurd thumbnails.
int32_t ThumbnailWidth();
int32_t ThumbnailHeight();
