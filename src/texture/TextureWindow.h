// The texture browser window and its library of thumbnails.
#pragma once

#include <cstdint>

#include "platform/Platform.h"
#include "texture/TextureLibrary.h"
#include "view/BitmapHeader.h"

struct TextureWindow {
    TextureLibrary library;
    platform::WindowHandle window = 0;
    BitmapHeader* bitmapHeader = nullptr;
    platform::Rect windowRect;
    platform::Rect clientRect;
    int32_t repositioning = 0;
    char title[256] = {};
    Texture* selected = nullptr;
};
TextureWindow& GlobalTextureWindow();

void OpenTextureWindow();
void LoadWadIntoWindow(const char* wadPath);
