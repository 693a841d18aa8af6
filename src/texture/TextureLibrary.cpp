// Placeholder definitions until the texture library lands.
#include "texture/TextureLibrary.h"

Texture::~Texture() { delete[] pixels; }
const uint8_t* EditorPalette() {
    static uint8_t table[1024] = {};
    return table;
}
TextureLibrary::TextureLibrary() {
    auto* t = new Texture;
    t->width = t->height = t->sourceWidth = t->sourceHeight = 32;
    t->pixels = new uint8_t[32 * 32]();
    for (int i = 0; i < 11; ++i) t->name[i] = kDefaultTextureName[i];
    head = t;
    count = 1;
}
TextureLibrary::~TextureLibrary() { ClearTextures(); }
Texture* TextureLibrary::FindTexture(const char*) const { return head; }
void TextureLibrary::AddTexture(Texture*) {}
Texture* TextureLibrary::LoadWadTexture(const char*, const char*) { return head; }
void TextureLibrary::ClearTextures() {
    while (head) {
        Texture* next = head->next;
        delete head;
        head = next;
    }
    count = 0;
}
int ReadWadTexture(const char*, const char*, int32_t&, int32_t&, uint8_t*&) { return 0; }
bool ReadPcx(const char*, uint8_t*&, int32_t&, int32_t&) { return false; }
void ResampleTexture(Texture*, int32_t, int32_t, int) {}
void FitPowerOfTwo(Texture*) {}
void BuildBrightenedColourTable(const uint8_t*, int32_t, uint8_t*) {}
TextureLibrary& GlobalTextureLibrary() {
    static TextureLibrary library;
    return library;
}
