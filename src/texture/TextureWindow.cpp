// The texture browser: the process-wide object, opening the window, reading
// a wad's textures into thumbnails, the layout and the window procedure.
#include "texture/TextureWindow.h"

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/Services.h"
#include "texture/TextureName.h"
#include "texture/WadFile.h"

namespace {

// Shows a wad's textures as thumbnails in a window two rows high that scrolls sideways. Opening it
// loads the wad into the browser's own library, creates the window, lays out the cells and then
// draws; the layout walks the library's list, so loading has to come first. Afterwards the window
// procedure turns messages into scrolling, tracking and drawing. The browser object holds the
// state these steps share, while a separate handle tells whether the window is open.
constexpr const char* kTextureWindowTitle = "Texture Window";

// Returns the owning pointer itself by reference, so that a reset can put a new object in its
// place. A reference from GlobalTextureWindow taken before that reset is no longer valid after it.
std::unique_ptr<TextureWindow>& Storage() {
    static std::unique_ptr<TextureWindow> textureWindow = std::make_unique<TextureWindow>();
    return textureWindow;
}

// A setting of 0 gives 1, and 5000 gives 1024.
int32_t ClampSide(int32_t side) { return side < 1 ? 1 : side > 1024 ? 1024 : side; }

}  // namespace

// The library member is built before this body runs and has already linked its default texture, so
// the lookup finds it.
TextureWindow::TextureWindow() { selected = library.FindTexture(kDefaultTextureName); }

TextureWindow::~TextureWindow() { delete bitmapHeader; }

TextureWindow& GlobalTextureWindow() { return *Storage(); }

platform::WindowHandle& TextureWindowHandle() {
    static platform::WindowHandle handle = 0;
    return handle;
}

void ResetGlobalTextureWindow() {
    // The window goes before the object is replaced, because the Destroy message is handled
    // through the current global object.
    if (Storage()->window) platform::DestroyAppWindow(Storage()->window);
    TextureWindowHandle() = 0;
    Storage() = std::make_unique<TextureWindow>();
}

int32_t ThumbnailWidth() { return ClampSide(GlobalConfig().TexWinMipWidth); }
int32_t ThumbnailHeight() { return ClampSide(GlobalConfig().TexWinMipHeight); }

const platform::MenuBar& TextureWindowMenu() {
    // Static, because the window description is given the menu's address.
    static const platform::MenuBar menu = {
        {"&File",
         0,
         false,
         {
             {"&Load Wad", CmdLoadWad, false, {}},
             {"&Save Wad", CmdSaveWad, false, {}},
             {"Load .&PCX", CmdLoadPcx, false, {}},
             {"Load .PCX L&ist", CmdLoadPcxList, false, {}},
         }},
    };
    return menu;
}

namespace {

// The file name of a WAD's path, which heads its group.
std::string WadFileName(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Thumbnails of the textures of one WAD that the window does not hold yet and
// no earlier WAD of the list gave (`taken`, folded names), in directory order.
std::vector<Texture*> ReadWadThumbnails(const std::string& wadPath, std::unordered_set<std::string>& taken) {
    std::vector<Texture*> made;
    TextureWindow& browser = GlobalTextureWindow();
    WadFile wad;
    if (wadPath.empty() || !wad.Open(wadPath.c_str())) return made;
    std::vector<WadEntry> entries;
    std::string error;
    if (!wad.ReadDirectory(entries, error)) return made;
    const int32_t width = ThumbnailWidth();
    const int32_t height = ThumbnailHeight();
    // Entries that point at one lump get one thumbnail, which their records
    // share: a wad can name the same lump many thousand times.
    std::unordered_map<int32_t, SharedTexturePixels> thumbnails;
    for (const WadEntry& entry : entries) {
        if (entry.type != kWadTextureType || browser.library.FindTexture(entry.name)) continue;
        const std::string key = TextureNameKey(entry.name);
        if (taken.count(key)) continue;
        auto* texture = new Texture;
        std::strncpy(texture->name, entry.name, sizeof texture->name - 1);
        const auto known = thumbnails.find(entry.offset);
        if (known != thumbnails.end()) {
            UseSharedPixels(texture, known->second);
        } else {
            int32_t textureWidth = 0, textureHeight = 0;
            uint8_t* pixels = nullptr;
            // A damaged entry (or one too large to allocate) is left out; the
            // entries after it are still read.
            if (!wad.ReadTexture(entry, textureWidth, textureHeight, pixels)) {
                delete texture;
                continue;
            }
            texture->pixels = pixels;
            texture->width = texture->sourceWidth = textureWidth;
            texture->height = texture->sourceHeight = textureHeight;
            // Stored bottom row first, as the bottom-up blit wants it.
            ResampleTexture(texture, width, height, 1);
            thumbnails.emplace(entry.offset, SharePixels(texture));
        }
        texture->fromWad = 1;
        taken.insert(key);
        made.push_back(texture);
    }
    return made;
}

}  // namespace

void LoadWadIntoWindow(const char* wadPath) {
    std::vector<std::string> wadPaths;
    if (wadPath && *wadPath) wadPaths.emplace_back(wadPath);
    LoadWadsIntoWindow(wadPaths);
}

void LoadWadsIntoWindow(const std::vector<std::string>& wadPaths) {
    TextureWindow& browser = GlobalTextureWindow();
    std::unordered_set<std::string> taken;
    std::vector<std::vector<Texture*>> made;
    for (const std::string& path : wadPaths) made.push_back(ReadWadThumbnails(path, taken));
    // The list grows at its head, so the last WAD's textures go in first and
    // the first WAD's come first in the window.
    for (size_t i = made.size(); i-- > 0;) {
        if (made[i].empty()) continue;
        // Textures a WAD gained since it was read join its group when that
        // group is still the newest, so that a WAD shows under one header.
        std::vector<TextureGroup>& groups = browser.groups;
        const bool joins =
            !groups.empty() && groups.back().path == wadPaths[i] && groups.back().first == browser.library.head;
        for (Texture* texture : made[i]) browser.library.AddTexture(texture);
        const int32_t count = static_cast<int32_t>(made[i].size());
        if (joins) {
            groups.back().first = made[i].back();
            groups.back().count += count;
        } else {
            groups.push_back({wadPaths[i], WadFileName(wadPaths[i]), made[i].back(), count});
        }
    }
}

void OpenTextureWindow(const char* wadPath) {
    std::vector<std::string> wadPaths;
    if (wadPath && *wadPath) wadPaths.emplace_back(wadPath);
    OpenTextureWindow(wadPaths);
}

void OpenTextureWindow(const std::vector<std::string>& wadPaths) {
    TextureWindow& browser = GlobalTextureWindow();
    LoadWadsIntoWindow(wadPaths);

    platform::WindowDesc desc;
    desc.className = kTextureWindowTitle;
    desc.title = kTextureWindowTitle;
    desc.style = platform::StyleCaption | platform::StyleSystemMenu | platform::StyleMinimizeBox |
                 platform::StyleHScroll | platform::StyleVisible;
    desc.outer = {0, 0, 256, 256};
    desc.owner = MainWindow();
    desc.menu = &TextureWindowMenu();
    desc.proc = TextureWindowProc;
    desc.show = platform::ShowState::Normal;
    // The window takes its place in the layout below; notifications that
    // arrive while it is being created find no laid-out window and are ignored.
    browser.window = 0;
    const platform::WindowHandle window = platform::CreateAppWindow(desc);
    if (window == 0) return;
    TextureWindowHandle() = window;
    LayoutTextureWindow(window);
    DrawTextureWindow();
}

void RaiseTextureWindow() {
    const platform::WindowHandle window = TextureWindowHandle();
    if (!platform::IsWindowAlive(window)) return;
    // Hidden behind the map windows or minimised, it comes back in front
    // and takes the keys, as a window just opened would.
    if (platform::GetShowState(window) == platform::ShowState::Minimized)
        platform::ShowAppWindow(window, platform::ShowState::Normal);
    platform::SetFocusWindow(window);
}

namespace {

// The cells of the library's textures, column by column, and the scroll
// range they need; the window's place and the selected texture stay.
void LayOutTextureCells(TextureWindow& browser, platform::WindowHandle window) {
    const int32_t width = ThumbnailWidth();
    const int32_t height = ThumbnailHeight();
    browser.scrollOffset = 0;
    browser.lastDrawnOffset = -1;
    if (!browser.bitmapHeader) browser.bitmapHeader = new BitmapHeader;
    BitmapHeader& header = *browser.bitmapHeader;
    header = BitmapHeader{};
    header.width = width;
    header.height = height;  // positive: bottom-up rows
    BuildBrightenedColourTable(browser.library.palette, GlobalConfig().Gamma, &header.colours[0][0]);

    Texture* fallback = browser.library.FindTexture(kDefaultTextureName);
    if (!browser.defaultThumbnailMade && fallback) {
        ResampleTexture(fallback, width, height, 1);
        browser.defaultThumbnailMade = 1;
    }

    // Column by column, top cell first, in list order. With the textures of
    // more than one WAD, each WAD's begin a new column after a column that
    // heads them with the WAD's name, and the textures of no WAD (the
    // default texture) a new column after them.
    const bool grouped = browser.groups.size() > 1;
    std::unordered_map<const Texture*, const TextureGroup*> starts;
    if (grouped)
        for (const TextureGroup& group : browser.groups) starts[group.first] = &group;
    browser.headers.clear();
    int32_t k = 0;
    int32_t leftInGroup = 0;  // textures of the current group still to come
    for (Texture* texture = browser.library.head; texture; texture = texture->next, ++k) {
        const auto start = grouped ? starts.find(texture) : starts.end();
        if (start != starts.end()) {
            k += k % 2;
            browser.headers.push_back({4 + (k / 2) * (width + 8), start->second->name});
            k += 2;
            leftInGroup = start->second->count;
        } else if (grouped && leftInGroup == 0) {
            k += k % 2;
            leftInGroup = -1;  // ungrouped from here until the next group
        }
        if (leftInGroup > 0) --leftInGroup;
        texture->cellX = 4 + (k / 2) * (width + 8);
        texture->cellY = 4 + (k % 2) * (height + 8);
    }
    const int32_t lastColumnX = 4 + ((k > 0 ? k - 1 : 0) / 2) * (width + 8);
    const int64_t excess = static_cast<int64_t>(lastColumnX) + width + 8 - browser.clientRect.width();
    if (excess <= 32767) {
        browser.scrollScale = 1.0f;
        browser.scrollMaximum = excess > 0 ? static_cast<int32_t>(excess) : 0;
        platform::SetScrollRange(window, 0, static_cast<int32_t>(excess > 0 ? excess : 0));
    } else {
        browser.scrollScale = static_cast<float>(excess) * 0.000030518509f;
        browser.scrollMaximum = 32767;
        platform::SetScrollRange(window, 0, 32767);
    }
    platform::SetScrollPosition(window, 0);
}

}  // namespace

void LayoutTextureWindow(platform::WindowHandle window) {
    TextureWindow& browser = GlobalTextureWindow();
    const int32_t height = ThumbnailHeight();
    browser.window = window;
    std::strcpy(browser.title, kTextureWindowTitle);
    platform::SetWindowTitle(window, browser.title);

    // Over the top of the main window's client area, as wide as it, with a
    // client area exactly two rows of cells tall.
    const platform::WindowHandle main = MainWindow();
    const platform::Point origin = platform::ClientToScreen(main, {0, 0});
    const int32_t mainWidth = main ? platform::GetClientRect(main).width() : 0;
    const platform::Rect outer = platform::GetWindowRect(window);
    const int32_t nonClientHeight = outer.height() - platform::GetClientRect(window).height();
    browser.repositioning = 1;
    platform::MoveAppWindow(window,
                            {origin.x, origin.y, origin.x + mainWidth, origin.y + nonClientHeight + 2 * height + 16});
    browser.repositioning = 0;
    browser.windowRect = platform::GetWindowRect(window);
    browser.clientRect = platform::GetClientRect(window);

    LayOutTextureCells(browser, window);
    browser.selected = browser.library.FindTexture(kDefaultTextureName);
}

void AddWadsToTextureWindow(const std::vector<std::string>& wadPaths) {
    TextureWindow& browser = GlobalTextureWindow();
    const platform::WindowHandle window = TextureWindowHandle();
    if (!platform::IsWindowAlive(window) || browser.window != window) return;
    const int32_t before = browser.library.count;
    LoadWadsIntoWindow(wadPaths);
    if (browser.library.count == before) return;  // nothing new to show
    LayOutTextureCells(browser, window);
    DrawTextureWindow();
}

void KeepTextureWindowPlace() {
    TextureWindow& browser = GlobalTextureWindow();
    // A window of 0 means none is laid out yet, so `windowRect` has no width to restore.
    if (browser.repositioning || browser.window == 0) return;
    browser.repositioning = 1;
    // Only the vertical place and the height are the user's to change.
    const platform::Point origin = platform::ClientToScreen(MainWindow(), {0, 0});
    const platform::Rect current = platform::GetWindowRect(browser.window);
    // The left edge returns to the main window's client area and the width to that of the last
    // layout, while the current top and bottom are kept.
    platform::MoveAppWindow(browser.window,
                            {origin.x, current.top, origin.x + browser.windowRect.width(), current.bottom});
    browser.repositioning = 0;
}

int32_t TextureWindowProc(platform::WindowHandle window, const platform::Message& message) {
    using platform::MessageType;
    switch (message.type) {
        case MessageType::Paint:
            platform::ValidateWindow(window);
            DrawTextureWindow();
            return 0;
        case MessageType::Destroy:
            TextureWindowHandle() = 0;
            if (GlobalTextureWindow().window == window) GlobalTextureWindow().window = 0;
            return platform::DefaultWindowProc(window, message);
        case MessageType::Move:
        case MessageType::Size: KeepTextureWindowPlace(); return 0;
        case MessageType::HScroll:
            switch (message.param) {
                case platform::ScrollLineLeft: ScrollTextureWindow(-1, 0); break;
                case platform::ScrollLineRight: ScrollTextureWindow(1, 0); break;
                case platform::ScrollPageLeft: ScrollTextureWindow(-2, 0); break;
                case platform::ScrollPageRight: ScrollTextureWindow(2, 0); break;
                case platform::ScrollThumbPosition:
                case platform::ScrollThumbTrack: ScrollTextureWindow(message.x & 0xFFFF, 1); break;
                default: break;
            }
            return 0;
        case MessageType::MouseMove: TrackTexture(message.x, message.y, 0); return 0;
        case MessageType::LeftButtonDown: TrackTexture(message.x, message.y, 1); return 0;
        case MessageType::Command: return 0;  // the menu's commands do nothing
        case MessageType::KeyDown:
            if (message.param == platform::vk::Left) ScrollTextureWindow(-1, 0);
            else if (message.param == platform::vk::Right) ScrollTextureWindow(1, 0);
            return 0;
        default: return platform::DefaultWindowProc(window, message);
    }
}
