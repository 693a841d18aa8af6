// Shared fixture for the platform tests: a fresh headless platform and
// windows whose procedures log what they receive.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TestSupport.h"
#include "platform/Platform.h"
#include "platform/headless/Headless.h"

namespace platform_test {

using namespace platform;

// Gives a platform test a freshly reset headless backend and windows whose procedure records the
// traffic they receive. A window from MakeWindow appends its message to one log shared by the
// windows of the test, then offers it to the test's own hook, and last to the default procedure.
// Creation already logs messages, so a test that looks at a single step clears the log first.
struct Logged {
    WindowHandle window;
    Message message;
};

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { testsupport::ResetQuietHeadless(); }
    void TearDown() override { headless::Reset(); }

    // A window whose procedure logs every message, then lets `extra` answer
    // (default handling when it is empty or answers -1).
    WindowHandle MakeWindow(Rect outer = {10, 20, 210, 170}, uint32_t style = StyleOverlapped | StyleVisible,
                            WindowHandle owner = 0, const MenuBar* menu = nullptr, std::string className = "Test") {
        WindowDesc desc;
        desc.className = className;
        desc.title = className;
        desc.style = style;
        desc.outer = outer;
        desc.owner = owner;
        desc.menu = menu;
        desc.proc = [this](WindowHandle window, const Message& message) -> int32_t {
            // Logged before the hook runs, so a message sent from inside the hook comes after the
            // one that caused it.
            log.push_back({window, message});
            if (extra) {
                int32_t answer = extra(window, message);
                // -1 means "not answered" here, so a hook cannot use it as a real result.
                if (answer != -1) return answer;
            }
            return DefaultWindowProc(window, message);
        };
        return CreateAppWindow(desc);
    }

    std::vector<MessageType> TypesFor(WindowHandle window) const {
        std::vector<MessageType> types;
        for (const Logged& entry : log)
            if (entry.window == window) types.push_back(entry.message.type);
        return types;
    }

    std::vector<Logged> log;
    std::function<int32_t(WindowHandle, const Message&)> extra;
};

inline Message Make(WindowHandle window, MessageType type, int32_t param = 0, int32_t x = 0, int32_t y = 0,
                    uint32_t modifiers = 0) {
    Message message;
    message.window = window;
    message.type = type;
    message.param = param;
    message.x = x;
    message.y = y;
    message.modifiers = modifiers;
    return message;
}

}  // namespace platform_test
