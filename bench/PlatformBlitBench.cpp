// The present path of a map view: a 1024 x 768 bottom-up 8-bit frame copied
// through its colour table into a window's client pixels.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/Platform.h"
#include "platform/headless/Headless.h"

namespace {

void BM_BlitIndexed1024x768(benchmark::State& state) {
    platform::headless::Reset();
    platform::WindowDesc desc;
    desc.style = platform::StyleVisible;  // pop-up: client area = outer rectangle
    desc.outer = {0, 0, 1024, 768};
    desc.proc = platform::DefaultWindowProc;
    platform::WindowHandle window = platform::CreateAppWindow(desc);
    std::vector<uint8_t> frame(1024 * 768);
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint8_t(i * 7 + (i >> 10));
    std::vector<uint8_t> colours(1024);
    for (size_t i = 0; i < colours.size(); ++i) colours[i] = uint8_t(i * 3);
    platform::IndexedImage image{frame.data(), 1024, 768, 1024, true, colours.data()};
    for (auto _ : state) {
        platform::BlitIndexed(window, 0, 0, image);
        benchmark::DoNotOptimize(platform::headless::ClientPixels(window).data());
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
    platform::headless::Reset();
}
BENCHMARK(BM_BlitIndexed1024x768)->Unit(benchmark::kMicrosecond);

}  // namespace
