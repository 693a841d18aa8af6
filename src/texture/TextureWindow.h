// The texture browser window and its library of thumbnails.
#pragma once

#include <cstdint>

#include "platform/BitmapHeader.h"
#include "platform/Platform.h"
#include "texture/TextureLibrary.h"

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
void LoadWadIntoWindow(const char* wadPath);
void LayoutTextureWindow(platform::WindowHandle window);
void KeepTextureWindowPlace();
// Hover (select 0) and click (select 1) at client coordinates.
void TrackTexture(int32_t x, int32_t y, int select);
void ScrollTextureWindow(int32_t amount, int absolute);
void DrawTextureWindow();
int32_t TextureWindowProc(platform::WindowHandle window, const platform::Message& message);

// The thumbnail size: TexWinMipWidth and TexWinMipHeight, kept within 1 to
// 1024 so that a damaged setting cannot ask for absurd thumbnails.
int32_t ThumbnailWidth();
int32_t ThumbnailHeight();
