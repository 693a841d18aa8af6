// The present paths: a map view's 1024 x 768 bottom-up 8-bit frame copied
// through its colour table into a window's client pixels, and the preview's
// 640 x 480 picture scaled smoothly to the 4:3 part of a 1600 x 900 screen.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/PictureScale.h"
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

void BM_ScalePicture640x480To1200x900(benchmark::State& state) {
    std::vector<uint32_t> picture(640 * 480);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<uint32_t>(i * 2654435761u) >> 8;
    std::vector<uint32_t> screen(1200 * 900);
    platform::detail::PictureScaler scaler;
    for (auto _ : state) {
        scaler.Scale({picture.data(), 640, 480, 640}, {screen.data(), 1200, 900, 1200});
        benchmark::DoNotOptimize(screen.data());
    }
    state.SetItemsProcessed(state.iterations() * 1200 * 900);
}
BENCHMARK(BM_ScalePicture640x480To1200x900)->Unit(benchmark::kMicrosecond);

}  // namespace
