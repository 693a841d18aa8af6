// Preview frames of a real Quake map (e1m1 of the shared data): the map
// imported once per test with its palette, the font loaded, one thread on
// the board unless a test asks for more. Skipped, naming the file, without
// the shared data's e1m1 and palette.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "RealMap.h"
#include "SharedData.h"
#include "TestSupport.h"
#include "board/Board.h"
#include "document/Map.h"
#include "preview/Font.h"
#include "preview/PreviewRenderer.h"
#include "preview/PreviewStill.h"

namespace previewmap {

class PreviewOnRealMap : public testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        VASP_SKIP_WITHOUT_SHARED_DATA("maps/e1m1.map");
        VASP_SKIP_WITHOUT_SHARED_DATA("palette.lmp");
        map_ = RealMap::Load(testsupport::SharedDataFolder(), "maps/e1m1.map");
        ASSERT_TRUE(map_) << "maps/e1m1.map of the shared data does not import";
        ASSERT_TRUE(InitFontFromFile(VASP_ASSET_DIR "/newfont.dat").ok());
    }
    void TearDown() override {
        PreviewBoard().SetThreadCount(1);
        PreviewBoard().SetReferenceRasterizer(false);
        map_.reset();
        platform::headless::Reset();
    }

    Map& map() { return map_->map(); }

    // The views of the preview benchmark: 0 the start as the preview opens
    // it, 1 turned a quarter back along the corridor, 2 400 units down it.
    PreviewCamera View(int view) {
        PreviewCamera camera = StartCamera(map());
        if (view != 0) camera.yaw -= 90.0f;
        if (view == 2) camera.position.y += 400.0f;
        return camera;
    }

    std::vector<uint32_t> Frame(const PreviewStillOptions& options, int32_t threads = 1, bool reference = false) {
        PreviewBoard().SetThreadCount(threads);
        PreviewBoard().SetReferenceRasterizer(reference);
        std::vector<uint32_t> frame;
        EXPECT_TRUE(RenderPreviewStill(map(), options, frame).ok());
        return frame;
    }

    std::unique_ptr<RealMap> map_;
};

// The first pixel where two frames differ, as "x,y: a vs b", or "" when equal.
inline std::string FirstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    if (a.size() != b.size()) return "sizes differ";
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        char text[96];
        std::snprintf(text, sizeof text, "%d,%d: %06x vs %06x", static_cast<int>(i % board::kScreenWidth),
                      static_cast<int>(i / board::kScreenWidth), a[i], b[i]);
        return text;
    }
    return "";
}

}  // namespace previewmap
