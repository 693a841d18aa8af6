// The status bar on the Qt backend (offscreen platform): one part's text set
// as a cursor move sets it, alone and with the repaint it asks for.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdlib>
#include <string>

#include "platform/Platform.h"
#include "platform/qt/QtBackend.h"

namespace {

platform::WindowHandle OpenWindowWithStatusBar() {
    static bool started = [] {
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
        static int argc = 1;
        static char name[] = "vasp_qt_bench";
        static char* argv[] = {name, nullptr};
        return platform::UseQtBackend(argc, argv);
    }();
    if (!started) return 0;
    platform::WindowDesc desc;
    desc.title = "Top";
    desc.style = platform::StyleOverlapped | platform::StyleVisible | platform::StyleStatusBar;
    desc.outer = {0, 0, 800, 600};
    desc.proc = platform::DefaultWindowProc;
    platform::WindowHandle window = platform::CreateAppWindow(desc);
    platform::SetStatusParts(window, {160, 120, 200, -1});
    QCoreApplication::processEvents();
    return window;
}

std::string Position(int64_t i) { return "x " + std::to_string(i % 4096) + "  y " + std::to_string(-(i % 1024)); }

void BM_StatusTextSet(benchmark::State& state) {
    platform::WindowHandle window = OpenWindowWithStatusBar();
    if (!window) {
        state.SkipWithError("no Qt platform");
        return;
    }
    int64_t i = 0;
    for (auto _ : state) platform::SetStatusText(window, 0, Position(++i));
    platform::DestroyAppWindow(window);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_StatusTextSet)->Unit(benchmark::kMicrosecond);

void BM_StatusTextSetAndRepaint(benchmark::State& state) {
    platform::WindowHandle window = OpenWindowWithStatusBar();
    if (!window) {
        state.SkipWithError("no Qt platform");
        return;
    }
    int64_t i = 0;
    for (auto _ : state) {
        platform::SetStatusText(window, 0, Position(++i));
        QCoreApplication::processEvents();
    }
    platform::DestroyAppWindow(window);
    QCoreApplication::processEvents();
}
BENCHMARK(BM_StatusTextSetAndRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
