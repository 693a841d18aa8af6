// The texture library: the default texture and palette, name lookup, wad
// texture resolution; the editor palette and the brightened colour table.
#include "texture/TextureLibrary.h"

#include <cstdio>
#include <cstring>

#include "platform/IntrusiveList.h"
#include "platform/RegularFile.h"
#include "platform/RuntimeFiles.h"
#include "texture/TextureName.h"
#include "texture/WadFile.h"

// Keeps the textures in a linked list with the newest record at the head, and a name index beside
// it that is rebuilt when the list has moved on without it. A lookup in a wad first asks that
// index, then decodes the lump, fits it to powers of two and links the new record. Pixels belong
// either to one record as a plain array or to several through a shared pointer, and the code that
// frees or replaces them checks which. Two colour tables live here too: the fixed editor palette
// and a brightened copy of a given palette.
Texture::~Texture() {
    if (!sharedPixels) delete[] pixels;
}

// Ownership of the plain array moves into a shared pointer with an array deleter, while `pixels`
// keeps the same address. A second call finds the pointer set and only hands out another share, so
// the array never gets two owners.
SharedTexturePixels SharePixels(Texture* texture) {
    if (!texture->sharedPixels && texture->pixels)
        texture->sharedPixels = std::shared_ptr<uint8_t>(texture->pixels, std::default_delete<uint8_t[]>());
    return {texture->sharedPixels, texture->width, texture->height, texture->sourceWidth, texture->sourceHeight};
}

// A plain array is deleted first; a shared one is given up by the assignment to `sharedPixels`,
// and freed only if this was its last holder.
void UseSharedPixels(Texture* texture, const SharedTexturePixels& shared) {
    if (!texture->sharedPixels) delete[] texture->pixels;
    texture->sharedPixels = shared.pixels;
    texture->pixels = shared.pixels.get();
    texture->width = shared.width;
    texture->height = shared.height;
    texture->sourceWidth = shared.sourceWidth;
    texture->sourceHeight = shared.sourceHeight;
}

namespace {

void FillEditorPalette(uint8_t* table) {
    static const uint8_t kFixed[8][3] = {
        {0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 255}, {255, 255, 0}, {0, 255, 255},
    };
    for (int i = 0; i < 256; ++i) {
        uint8_t red = i < 8 ? kFixed[i][0] : static_cast<uint8_t>(i);
        uint8_t green = i < 8 ? kFixed[i][1] : 0;
        uint8_t blue = i < 8 ? kFixed[i][2] : 0;
        const uint8_t* own = i == kSelectionColour   ? kSelectionRgb
                             : i == kGridColour      ? kGridRgb
                             : i == kGridMajorColour ? kGridMajorRgb
                                                     : nullptr;
        if (own) {
            red = own[0];
            green = own[1];
            blue = own[2];
        }
        table[i * 4 + 0] = blue;
        table[i * 4 + 1] = green;
        table[i * 4 + 2] = red;
        table[i * 4 + 3] = 0;
    }
}

uint8_t* EditorPaletteStorage() {
    static uint8_t table[1024] = {};
    return table;
}

// Copies at most 63 characters and always terminates.
void CopyName(char (&field)[64], const char* name) {
    // Clearing the whole field first leaves the last byte zero, which strncpy would not write for
    // a long name.
    std::memset(field, 0, sizeof field);
    if (name) std::strncpy(field, name, sizeof field - 1);
}

// Whether the record's name is `name`, case and all (the name as a record
// would keep it: at most 63 characters).
bool SameSpelling(const Texture* texture, const char* name) {
    return std::strncmp(texture->name, name, sizeof texture->name) == 0;
}

std::string SpellingKey(const Texture* texture) {
    return std::string(texture->name, ::strnlen(texture->name, sizeof texture->name));
}

bool CanOpen(const char* path) {
    std::FILE* file = OpenRegularFile(path);
    if (!file) return false;
    std::fclose(file);
    return true;
}

}  // namespace

const uint8_t* EditorPalette() {
    // The static initialiser fills the table on the first call only. The library constructor
    // writes the same values, so it does not matter which runs first.
    static const bool filled = (FillEditorPalette(EditorPaletteStorage()), true);
    (void)filled;
    return EditorPaletteStorage();
}

TextureLibrary::TextureLibrary() {
    FillEditorPalette(EditorPaletteStorage());

    // Both files belong in the current directory; an editor started
    // elsewhere finds them through the runtime file lookup.
    const std::string texturePath = FindRuntimeFile("", kDefaultTextureName);
    const std::string palettePath = FindRuntimeFile("", kDefaultPaletteName);

    auto* texture = new Texture;
    CopyName(texture->name, kDefaultTextureName);
    uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0;
    // A file that opens but does not read as an image falls back like a
    // missing one.
    if (CanOpen(texturePath.c_str()) && ReadPcx(texturePath.c_str(), pixels, width, height)) {
        texture->pixels = pixels;
        texture->width = texture->sourceWidth = width;
        texture->height = texture->sourceHeight = height;
    } else {
        texture->pixels = new uint8_t[32 * 32];
        std::memset(texture->pixels, 8, 32 * 32);
        texture->width = texture->height = texture->sourceWidth = texture->sourceHeight = 32;
    }
    texture->fromWad = 0;
    FitPowerOfTwo(texture);
    head = texture;
    count = 1;

    std::FILE* file = OpenRegularFile(palettePath.c_str());
    if (file) {
        // A short file leaves the remaining entries black.
        std::memset(palette, 0, sizeof palette);
        const size_t read = std::fread(palette, 1, sizeof palette, file);
        const bool unreadable = read == 0 && std::ferror(file);
        std::fclose(file);
        if (unreadable) file = nullptr;
    }
    if (!file) {
        const uint8_t* editor = EditorPalette();
        for (int i = 0; i < 256; ++i) {
            palette[i * 3 + 0] = editor[i * 4 + 2];
            palette[i * 3 + 1] = editor[i * 4 + 1];
            palette[i * 3 + 2] = editor[i * 4 + 0];
        }
        // Textures keep the ramp's colours there: the selection's and the
        // grid's entries are the views' own.
        for (const uint8_t own : {kSelectionColour, kGridColour, kGridMajorColour}) {
            palette[own * 3 + 0] = own;
            palette[own * 3 + 1] = 0;
            palette[own * 3 + 2] = 0;
        }
    }
}

TextureLibrary::~TextureLibrary() { ClearTextures(); }

void TextureLibrary::SyncIndex() const {
    if (head == indexedHead_ && count == indexedCount_) return;
    index_.clear();
    hiddenSpellings_.clear();
    // Walking from the head, the first record of a name is the newest, and
    // the first of each other spelling of it the newest of that spelling.
    for (Texture* texture = head; texture; texture = texture->next) {
        const auto placed = index_.emplace(TextureNameKey(texture->name, sizeof texture->name), texture);
        if (!placed.second && !SameSpelling(placed.first->second, texture->name))
            hiddenSpellings_.emplace(SpellingKey(texture), texture);
    }
    indexedHead_ = head;
    indexedCount_ = count;
}

Texture* TextureLibrary::FindTexture(const char* name) const {
    if (!name) return nullptr;
    SyncIndex();
    const auto found = index_.find(TextureNameKey(name));
    return found == index_.end() ? nullptr : found->second;
}

Texture* TextureLibrary::FindSpelling(const char* name) const {
    Texture* newest = FindTexture(name);
    if (!newest || SameSpelling(newest, name)) return newest;
    const auto found = hiddenSpellings_.find(name);
    return found == hiddenSpellings_.end() ? nullptr : found->second;
}

Texture* TextureLibrary::Spelling(Texture* known, const char* name) {
    if (!known || !name || SameSpelling(known, name)) return known;
    if (Texture* spelled = FindSpelling(name); spelled && spelled->pixels == known->pixels) return spelled;
    auto* texture = new Texture;
    CopyName(texture->name, name);
    texture->fromWad = known->fromWad;
    texture->placeholder = known->placeholder;
    UseSharedPixels(texture, SharePixels(known));
    AddTexture(texture);
    return texture;
}

void TextureLibrary::AddTexture(Texture* texture) {
    const bool inStep = head == indexedHead_ && count == indexedCount_;
    LinkAtHead(head, texture);
    ++count;
    if (!inStep) return;  // the next lookup indexes the whole list
    Texture*& newest = index_[TextureNameKey(texture->name, sizeof texture->name)];
    // The record it hides stays found by its own spelling.
    if (newest && !SameSpelling(newest, texture->name)) hiddenSpellings_[SpellingKey(newest)] = newest;
    newest = texture;
    indexedHead_ = head;
    indexedCount_ = count;
}

Texture* TextureLibrary::LoadWadTexture(const char* wadPath, const char* textureName) {
    std::vector<std::string> wadPaths;
    if (wadPath && *wadPath) wadPaths.emplace_back(wadPath);
    return LoadWadTexture(wadPaths, textureName);
}

Texture* TextureLibrary::LoadWadTexture(const std::vector<std::string>& wadPaths, const char* textureName) {
    Texture* fallback = FindTexture(kDefaultTextureName);
    if (!textureName || !*textureName) return fallback;
    Texture* known = FindTexture(textureName);
    if (known == fallback && fallback) return fallback;  // the default texture by its own name
    // Without a WAD the face shows the default texture even when a texture of
    // its name came from another one; it keeps its name all the same.
    bool anyWad = false;
    for (const std::string& path : wadPaths) anyWad = anyWad || !path.empty();
    if (!anyWad) return PlaceholderTexture(textureName);
    if (known) return Spelling(known, textureName);
    // A wad that cannot be opened has no entry, like a texture it does not
    // hold; the first WAD of the list that holds the name gives it, even
    // when its entry turns out to be damaged.
    uint64_t lump = 0;
    const WadEntry* entry = nullptr;
    for (const std::string& path : wadPaths)
        if (!path.empty() && (entry = FindWadTexture(textureName, path.c_str(), lump)) != nullptr) break;
    if (!entry) return PlaceholderTexture(textureName);
    auto* texture = new Texture;
    CopyName(texture->name, textureName);
    texture->fromWad = 1;
    // A lump read before under another name gives the same pixels again:
    // decoded and fitted once, shared by every name.
    const auto decoded = lump ? lumps_.find(lump) : lumps_.end();
    if (decoded != lumps_.end()) {
        UseSharedPixels(texture, decoded->second);
    } else {
        int32_t width = 0, height = 0;
        uint8_t* pixels = nullptr;
        if (!LastWadDirectory().file().ReadTexture(*entry, width, height, pixels)) {
            delete texture;
            return PlaceholderTexture(textureName);
        }
        texture->pixels = pixels;
        texture->width = texture->sourceWidth = width;
        texture->height = texture->sourceHeight = height;
        FitPowerOfTwo(texture);
        if (lump) lumps_.emplace(lump, SharePixels(texture));
    }
    AddTexture(texture);
    return texture;
}

Texture* TextureLibrary::PlaceholderTexture(const char* textureName) {
    Texture* fallback = FindTexture(kDefaultTextureName);
    if (!textureName || !*textureName) return fallback;
    std::unique_ptr<Texture>& slot = placeholders_[textureName];
    if (slot) return slot.get();
    slot.reset(new Texture);
    CopyName(slot->name, textureName);
    slot->placeholder = 1;
    // The default texture is never resampled once the library is made, so
    // the pixels shared here stay the ones it shows.
    if (fallback) UseSharedPixels(slot.get(), SharePixels(fallback));
    return slot.get();
}

void TextureLibrary::ClearTextures() {
    DeleteList(head);
    count = 0;
    lumps_.clear();
    placeholders_.clear();
    index_.clear();
    hiddenSpellings_.clear();
    indexedHead_ = nullptr;
    indexedCount_ = 0;
}

void BuildBrightenedColourTable(const uint8_t* palette768, int32_t gamma, uint8_t* bgrx1024) {
    auto brighten = [gamma](uint8_t channel) {
        // Gamma is added, not used as an exponent: 200 with gamma 70 gives 255, and 10 with gamma
        // -20 gives 0. The sum is 64-bit so that an extreme gamma cannot overflow it.
        const int64_t value = static_cast<int64_t>(channel) + gamma;
        return static_cast<uint8_t>(value > 255 ? 255 : value < 0 ? 0 : value);
    };
    for (int i = 0; i < 256; ++i) {
        bgrx1024[i * 4 + 0] = brighten(palette768[i * 3 + 2]);
        bgrx1024[i * 4 + 1] = brighten(palette768[i * 3 + 1]);
        bgrx1024[i * 4 + 2] = brighten(palette768[i * 3 + 0]);
        bgrx1024[i * 4 + 3] = 0;
    }
}

TextureLibrary& GlobalTextureLibrary() {
    static TextureLibrary library;
    return library;
}
