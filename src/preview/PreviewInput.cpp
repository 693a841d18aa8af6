// The preview's key reading over the platform's asynchronous key state.
#include "preview/PreviewInput.h"

#include <chrono>
#include <thread>

#include "platform/Platform.h"

bool KeyDown(int32_t key) { return key != 0 && platform::GetAsyncKey(key).held; }

bool KeyPressed(int32_t key) { return key != 0 && platform::GetAsyncKey(key).pressedSinceLastCheck; }

void WaitForKeyRelease(int32_t key) {
    if (key == 0) return;
    // Each reading lets the platform take in new input (the release); the
    // short sleep keeps the wait from taking a whole core.
    for (;;) {
        const platform::KeyState state = platform::GetAsyncKey(key);
        if (!state.held && !state.pressedSinceLastCheck) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
