// A headless editor for map window tests: a plain main window with a
// 1001 x 601 client area, a current map, known settings, and helpers to send
// input the way the main loop delivers it. Everything is put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestSupport.h"
#include "ViewTestSupport.h"
#include "document/Entity.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "platform/Platform.h"
#include "platform/Services.h"
#include "platform/headless/Headless.h"
#include "view/MapView.h"
#include "view/MapWindow.h"

namespace maptest {

namespace headless = platform::headless;

class MapWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        ResetMouseEditingState();
        savedConfig = GlobalConfig();
        Config config = savedConfig;
        config.BMoveStep = 16.0f;
        config.AngleStep = 45.0f;
        config.XInvertMlook = 0;
        config.YInvertMlook = 0;
        config.keys = KeyMap{};
        SetGlobalConfig(config);

        main = testsupport::OpenTestMainWindow({40, 30, 40 + 1001, 30 + 601});
        // Grow the frame until the client area is exactly 1001 x 601.
        const platform::Rect client = platform::GetClientRect(main);
        platform::Rect outer = platform::GetWindowRect(main);
        outer.right += 1001 - client.width();
        outer.bottom += 601 - client.height();
        platform::MoveAppWindow(main, outer);

        map = new Map("test");
        current.Set(map);
    }

    void TearDown() override {
        // The map's windows close while it is still current, as the shell closes them.
        DestroyMap(map);
        current.Set(nullptr);
        platform::DestroyAppWindow(main);
        SetMainWindow(0);
        ResetMouseEditingState();
        SetGlobalConfig(savedConfig);
        headless::Reset();
    }

    void SetBMoveStep(float step) {
        Config config = GlobalConfig();
        config.BMoveStep = step;
        SetGlobalConfig(config);
    }

    // Views from the head of the map's list.
    std::vector<MapView*> Views() const {
        std::vector<MapView*> list;
        for (MapView* view = FirstView(*map); view; view = view->next) list.push_back(view);
        return list;
    }

    MapObject* AddCube(float x, float y, float z) {
        auto* object = new MapObject(kPrimitiveCube);
        object->Move(x, y, z);
        map->AddObject(object);
        return object;
    }

    Entity* AddEntity(const char* classname, const char* origin) {
        auto* entity = new Entity;
        entity->AddPair("classname", classname);
        entity->AddPair("origin", origin);
        map->AddEntity(entity);
        return entity;
    }

    // Delivers everything queued the way the main loop does, accelerators first.
    void Pump() { headless::PumpPending(&EditorAccelerators()); }

    void Key(platform::WindowHandle window, int32_t key, uint32_t modifiers = 0) {
        headless::SetKeyHeld(platform::vk::Shift, (modifiers & platform::ModShift) != 0);
        headless::SetKeyHeld(platform::vk::Control, (modifiers & platform::ModControl) != 0);
        headless::PostKey(window, key, modifiers);
        Pump();
        headless::SetKeyHeld(platform::vk::Shift, false);
        headless::SetKeyHeld(platform::vk::Control, false);
    }

    int32_t Send(platform::WindowHandle window, platform::MessageType type, int32_t param = 0) {
        platform::Message message;
        message.window = window;
        message.type = type;
        message.param = param;
        return platform::SendAppMessage(message);
    }

    // Marks a frame so that a later render, which clears the frame, shows.
    static void Scribble(MapView* view) {
        ASSERT_NE(view->frameBuffer, nullptr);
        view->frameBuffer[0] = 77;
    }
    static bool Rendered(const MapView* view) { return view->frameBuffer[0] != 77; }

    viewtest::CurrentMapScope current;
    Config savedConfig;
    platform::WindowHandle main = 0;
    Map* map = nullptr;
};

}  // namespace maptest
