// Map window tests that drive the mouse: a fixture with views of a given
// size, the control scheme in force, and the cursor, buttons, wheel and
// keys sent to a view's window as the main loop delivers them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "MapWindowFixture.h"
#include "view/Grid.h"

namespace maptest {

class MouseFixture : public MapWindowFixture {
protected:
    void TearDown() override {
        ResetGridStep();
        MapWindowFixture::TearDown();
    }
    void UseScheme(Controls scheme) {
        Config config = GlobalConfig();
        config.ControlScheme = scheme;
        SetGlobalConfig(config);
    }
    // A map window of the kind with an outer size of 600 x 500.
    MapView* Open(ViewKind kind) { return OpenView(*map, kind, {0, 0, 600, 500}); }
    MapObject* AddBox(const Vec3& centre, float half) {
        auto* object = new MapObject(kPrimitiveCube);
        const float scale = half / 64.0f;
        for (int32_t i = 0; i < object->vertexCount; ++i) {
            object->vertices[i].x *= scale;
            object->vertices[i].y *= scale;
            object->vertices[i].z *= scale;
        }
        object->Update();
        object->Move(centre.x, centre.y, centre.z);
        map->AddObject(object);
        return object;
    }
    // The client pixel where the view shows a world point.
    static platform::Point Shown(MapView* view, const Vec3& point) {
        ProjectedVertex record;
        ViewTransform(view, point, record);
        EXPECT_EQ(record.outcode, 0);
        return {static_cast<int32_t>(std::nearbyint(record.screenX)),
                static_cast<int32_t>(std::nearbyint(record.screenY))};
    }
    static void CursorTo(MapView* view, platform::Point client) {
        platform::SetCursorPosition(platform::ClientToScreen(view->window, client));
    }
    static platform::Point Cursor(MapView* view) {
        return platform::ScreenToClient(view->window, platform::GetCursorPosition());
    }
    void Button(MapView* view, platform::MessageType type, uint32_t modifiers = 0) {
        headless::SetKeyHeld(platform::vk::Shift, (modifiers & platform::ModShift) != 0);
        headless::SetKeyHeld(platform::vk::Control, (modifiers & platform::ModControl) != 0);
        platform::Message message;
        message.window = view->window;
        message.type = type;
        const platform::Point cursor = Cursor(view);
        message.x = cursor.x;
        message.y = cursor.y;
        message.modifiers = modifiers;
        platform::SendAppMessage(message);
        headless::SetKeyHeld(platform::vk::Shift, false);
        headless::SetKeyHeld(platform::vk::Control, false);
    }
    void MoveTo(MapView* view, platform::Point client) {
        CursorTo(view, client);
        platform::Message message;
        message.window = view->window;
        message.type = platform::MessageType::MouseMove;
        message.x = client.x;
        message.y = client.y;
        platform::SendAppMessage(message);
    }
    // Down at `at`, up again there: a click.
    void Click(MapView* view, platform::Point at, uint32_t modifiers = 0) {
        CursorTo(view, at);
        Button(view, platform::MessageType::LeftButtonDown, modifiers);
        Button(view, platform::MessageType::LeftButtonUp, modifiers);
    }
    // Down at `from`, moved to `to` in a few moves, up there.
    void Drag(MapView* view, platform::MessageType down, platform::MessageType up, platform::Point from,
              platform::Point to, int32_t moves = 4) {
        CursorTo(view, from);
        Button(view, down);
        for (int32_t i = 1; i <= moves; ++i)
            MoveTo(view, {from.x + (to.x - from.x) * i / moves, from.y + (to.y - from.y) * i / moves});
        Button(view, up);
    }
    void Wheel(MapView* view, platform::Point at, int32_t delta) {
        platform::Message message;
        message.window = view->window;
        message.type = platform::MessageType::MouseWheel;
        message.param = delta;
        message.x = at.x;
        message.y = at.y;
        platform::SendAppMessage(message);
    }
    int32_t SelectedSolidCount() const {
        int32_t count = 0;
        for (const ObjectSelectionNode* node = map->objectSelection; node; node = node->next) ++count;
        return count;
    }
};

}  // namespace maptest
