// Placeholder definitions until the texture window lands.
#include "texture/TextureWindow.h"

TextureWindow& GlobalTextureWindow() {
    static TextureWindow textureWindow;
    return textureWindow;
}
void OpenTextureWindow() {}
void LoadWadIntoWindow(const char*) {}
