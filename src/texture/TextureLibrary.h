// 8-bit indexed textures with one 768-byte palette; the editor palette.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct Texture {
    int32_t width = 0;
    int32_t height = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
    uint8_t* pixels = nullptr;  // width * height palette indices, owned unless shared
    char name[64] = {};
    Texture* next = nullptr;
    Texture* prev = nullptr;
    int32_t fromWad = 0;
    int32_t cellX = 0;  // texture window cell, content coordinates
    int32_t cellY = 0;
    // Set when `pixels` belong to several records: textures of one wad lump
    // under different names. Pixels are never changed in place, so sharing
    // them is safe; replacing them (ResampleTexture) drops this record's share.
    std::shared_ptr<uint8_t> sharedPixels;
    // 1 for a record that only keeps the name of a texture that could not be
    // read (no WAD, not in it, unreadable): it shows the default texture's
    // pixels at the default texture's size, so that the face looks as if it
    // had the default texture while a save or an export writes its name.
    int32_t placeholder = 0;

    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    ~Texture();
};

// The name the library's built-in default texture always carries.
constexpr const char* kDefaultTextureName = "default.t3d";
constexpr const char* kDefaultPaletteName = "default.p3d";

// The fixed colour table of the Wireframe and 2D views: 256 entries of
// blue, green, red, reserved.
const uint8_t* EditorPalette();
// The views mark the selection with a colour of its own, one that no entity
// class is given: entry kSelectionColour of the editor palette (otherwise a
// step of its ramp of reds, too dark to tell from the background), and in
// the filled modes the texture palette's colour nearest to it.
constexpr uint8_t kSelectionColour = 9;
constexpr uint8_t kSelectionRgb[3] = {255, 144, 0};
// The 2D views' grid: two greys of the editor palette that no entity class
// is given, the plain lines and the stronger ones every 8 cells and at the
// axes (the ramp's steps there are as black as the background).
constexpr uint8_t kGridColour = 10;
constexpr uint8_t kGridRgb[3] = {44, 44, 44};
constexpr uint8_t kGridMajorColour = 11;
constexpr uint8_t kGridMajorRgb[3] = {92, 92, 92};
// Whether an entry of the editor palette is one of the views' own marks,
// which no entity is drawn in.
constexpr bool IsViewMarkColour(int32_t index) {
    return index == kSelectionColour || index == kGridColour || index == kGridMajorColour;
}

// A texture's pixels and sizes as other records can share them.
struct SharedTexturePixels {
    std::shared_ptr<uint8_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    int32_t sourceWidth = 0;
    int32_t sourceHeight = 0;
};

class TextureLibrary {
public:
    TextureLibrary();
    ~TextureLibrary();
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    // The newest record of that name, compared without regard to case. A
    // record keeps its name once it is in the library.
    Texture* FindTexture(const char* name) const;
    // The newest record spelled exactly so, case and all.
    Texture* FindSpelling(const char* name) const;
    // The record of that spelling of `known`'s name: `known` itself when it
    // is spelled so, else a record of that spelling (made the first time)
    // that shares `known`'s pixels. Faces keep the spelling their map gave.
    Texture* Spelling(Texture* known, const char* name);
    void AddTexture(Texture* texture);
    // Never null. An empty name gives the default texture; a name the WAD
    // does not give a texture for gives that name's placeholder. The record
    // given is spelled as asked; spellings of one name share its pixels.
    Texture* LoadWadTexture(const char* wadPath, const char* textureName);
    // The same with the WADs of a map's list: a name not yet in the library
    // is read from the first of them that holds it. No WAD at all gives the
    // placeholder, as an empty path does.
    Texture* LoadWadTexture(const std::vector<std::string>& wadPaths, const char* textureName);
    // The placeholder of a name, one for each spelling, made the first time
    // it is asked for. Placeholders are not in the list: FindTexture never
    // gives one, so a texture the WAD holds later is read from it.
    Texture* PlaceholderTexture(const char* textureName);
    void ClearTextures();

    Texture* head = nullptr;
    uint8_t palette[768] = {};
    int32_t count = 0;

private:
    // Brings the name index up to date with the list when the list was
    // changed other than through AddTexture and ClearTextures.
    void SyncIndex() const;

    // Folded name -> newest record of that name, for the list as it was when
    // head and count last had the values below.
    mutable std::unordered_map<std::string, Texture*> index_;
    // Exact spelling -> newest record of that spelling, for the records that
    // a newer record of another spelling of their name hides from index_
    // (a map spelling a name two ways; mostly empty).
    mutable std::unordered_map<std::string, Texture*> hiddenSpellings_;
    mutable const Texture* indexedHead_ = nullptr;
    mutable int32_t indexedCount_ = 0;
    // Wad lumps already decoded (FindWadTexture's lump number -> the fitted
    // pixels), for textures of one lump under several names.
    std::unordered_map<uint64_t, SharedTexturePixels> lumps_;
    // Spelling -> that spelling's placeholder, owned here.
    std::unordered_map<std::string, std::unique_ptr<Texture>> placeholders_;
};

// Makes the record's pixels shareable (see Texture::sharedPixels) and returns them.
SharedTexturePixels SharePixels(Texture* texture);
// Gives the record those pixels and sizes; its own pixels are released.
void UseSharedPixels(Texture* texture, const SharedTexturePixels& shared);
// Reads one texture of a WAD2 file; 1 on success with a new[]-allocated pixel array.
int ReadWadTexture(const char* textureName, const char* wadPath, int32_t& width, int32_t& height, uint8_t*& pixels);
// Reads an 8-bit PCX image; false when the file cannot be opened or its header is unusable.
bool ReadPcx(const char* path, uint8_t*& pixels, int32_t& width, int32_t& height);
void ResampleTexture(Texture* texture, int32_t newWidth, int32_t newHeight, int flip);
void FitPowerOfTwo(Texture* texture);
// The library palette brightened by `gamma` as a 256-entry BGRX colour table.
void BuildBrightenedColourTable(const uint8_t* palette768, int32_t gamma, uint8_t* bgrx1024);

// The process-wide library that face textures are resolved through.
TextureLibrary& GlobalTextureLibrary();
