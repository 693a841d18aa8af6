// A headless editor for preview tests: a main window, a current map with
// one-colour textured cubes, a 3D map window onto it, the shipped key map,
// a manual clock, a board that never waits for a retrace and draws with
// one thread, a test palette and the shipped font. Everything is put back
// afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../view/ViewTestSupport.h"
#include "TestSupport.h"
#include "board/Board.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Config.h"
#include "platform/Services.h"
#include "platform/headless/Headless.h"
#include "preview/Font.h"
#include "preview/Preview.h"
#include "preview/PreviewRenderer.h"
#include "texture/TextureLibrary.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace previewtest {

namespace headless = platform::headless;

// Palette indices of the test palette and the colours they stand for.
constexpr uint8_t kWhite = 1, kRed = 2, kGreen = 3, kBlue = 4;

// A texture whose texels are all one palette index.
struct SolidTexture {
    Texture texture;
    SolidTexture(const char* name, int32_t width, int32_t height, uint8_t index) {
        texture.width = texture.sourceWidth = width;
        texture.height = texture.sourceHeight = height;
        texture.pixels = new uint8_t[static_cast<size_t>(width) * height];
        std::memset(texture.pixels, index, static_cast<size_t>(width) * height);
        std::snprintf(texture.name, sizeof texture.name, "%s", name);
    }
};

// One frame of the manual clock: a sixtieth of a second in nanoseconds.
constexpr uint64_t kSixtieth = 1000000000ull / 60;

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        savedConfig_ = GlobalConfig();
        Config config(VASP_ASSET_DIR);  // the shipped settings and key map
        SetGlobalConfig(config);
        keys = GlobalConfig().keys;

        std::memcpy(savedPalette_, GlobalTextureLibrary().palette, sizeof savedPalette_);
        uint8_t* palette = GlobalTextureLibrary().palette;
        for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = uint8_t(i);
        const uint8_t colours[5][3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
        std::memcpy(palette, colours, sizeof colours);

        board::Board& b = PreviewBoard();
        b.SetClock([] { return int64_t{0}; }, [](int64_t) {});
        b.SetThreadCount(1);
        b.SetInjectedFailures(board::kFailNone);
        ASSERT_TRUE(InitFontFromFile(VASP_ASSET_DIR "/newfont.dat").ok());

        main = testsupport::OpenTestMainWindow({0, 0, 1000, 700});
        headless::SetScreenSize(1280, 1024);
        headless::SetTimeStamp(clock_);
        map = new Map("preview.vsp");
        current_.Set(map);
    }

    void TearDown() override {
        if (PreviewRunning()) StopPreview(*map);
        SessionState().FreeScene();  // a scene some tests build without a session
        DestroyMap(map);
        current_.Set(nullptr);
        board::Board& b = PreviewBoard();
        b.Shutdown();
        b.SetClock(nullptr, nullptr);
        b.SetInjectedFailures(board::kFailNone);
        Renderer().glideActive = 0;
        std::memcpy(GlobalTextureLibrary().palette, savedPalette_, sizeof savedPalette_);
        platform::DestroyAppWindow(main);
        SetMainWindow(0);
        SetGlobalConfig(savedConfig_);
        headless::Reset();
    }

    // A 128-unit cube centred at (x, y, z) with every face in `texture`.
    MapObject* AddCube(float x, float y, float z, Texture* texture) {
        auto* object = new MapObject(kPrimitiveCube);
        object->Move(x, y, z);
        for (int32_t f = 0; f < object->faceCount; ++f) object->faces[f].texture = texture;
        object->Update();
        map->AddObject(object);
        return object;
    }

    // The face of `object` whose normal is `normal`.
    static Face* FaceFacing(MapObject* object, Vec3 normal) {
        for (int32_t f = 0; f < object->faceCount; ++f) {
            const Vec3& n = object->faces[f].normal;
            if (n.x == normal.x && n.y == normal.y && n.z == normal.z) return &object->faces[f];
        }
        return nullptr;
    }

    // A 3D map window at the map's start position, looking along +y.
    MapView* Open3DView() { return OpenView(*map, ViewKind::ThreeD, {0, 0, 320, 280}); }

    // Full Preview from the view's window; true when it started.
    bool Start(MapView* view) {
        started = StartPreview(*map, view->window);
        return PreviewRunning();
    }
    // What the last Start said.
    Result started;

    // One preview frame `ticks` nanoseconds after the previous one.
    int Frame(uint64_t ticks = kSixtieth) {
        Wait(ticks);
        return PreviewFrame(*map);
    }

    // Time passing on the manual clock without a frame.
    void Wait(uint64_t ticks) {
        clock_ += ticks;
        headless::SetTimeStamp(clock_);
    }

    // A key pressed and released between two frames (read as pressed once).
    static void Tap(int32_t key) {
        headless::SetKeyHeld(key, true);
        headless::SetKeyHeld(key, false);
    }

    PreviewState& state() { return SessionState(); }
    // What the scene keeps for one of its face copies: the renderer's marks
    // and the map's face it was made from (null once that face is gone).
    SceneFaceMarks& MarksOf(const Face* copy) {
        return state().faceMarks.at(static_cast<size_t>(SceneFaceIndex(state(), copy)));
    }
    Face* SourceOf(const Face* copy) {
        return state().sourceFaces.at(static_cast<size_t>(SceneFaceIndex(state(), copy)));
    }

    // The map destroyed while it is current (its views closed first, as the
    // shell does), and a new empty one in its place.
    void ReplaceMap() {
        DestroyMap(map);
        map = new Map("next.vsp");
        current_.Set(map);
    }

    // The picture the preview window showed last (empty when none).
    std::vector<uint32_t> Shown() const {
        const headless::ShownPicture* picture = headless::LastShownPicture(SessionState().previewWindow);
        return picture ? picture->pixels : std::vector<uint32_t>();
    }

    Map* map = nullptr;
    platform::WindowHandle main = 0;
    KeyMap keys;

private:
    viewtest::CurrentMapScope current_;
    Config savedConfig_;
    uint8_t savedPalette_[768] = {};
    uint64_t clock_ = 1000000000ull;
};

}  // namespace previewtest
