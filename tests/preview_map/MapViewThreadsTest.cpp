// The filled frames of a map view onto a real map (e1m1 of the shared data)
// are the same on one and on several frame threads, and the same as the
// map's fills drawn at once, one after the other, with the plain span loops.
// Skipped without the data.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RealMap.h"
#include "SharedData.h"
#include "TestSupport.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "view/MapView.h"
#include "view/MapWindow.h"
#include "view/raster/FrameThreads.h"
#include "view/raster/RasterizerInternal.h"

namespace {

class MapViewOnRealMap : public testing::Test {
protected:
    void SetUp() override {
        testsupport::ResetQuietHeadless();
        VASP_SKIP_WITHOUT_SHARED_DATA("maps/e1m1.map");
        map_ = RealMap::Load(testsupport::SharedDataFolder(), "maps/e1m1.map");
        ASSERT_TRUE(map_) << "maps/e1m1.map of the shared data does not import";
    }
    void TearDown() override {
        raster::SetFrameThreadCount(1);
        raster::SetReferenceSpans(false);
        map_.reset();
        platform::headless::Reset();
    }

    // The frame and the depth buffer's bits.
    static std::vector<uint8_t> Bytes(const MapView& view) {
        const size_t pixels = static_cast<size_t>(view.width()) * view.height();
        std::vector<uint8_t> out(view.frameBuffer, view.frameBuffer + pixels);
        const auto* depth = reinterpret_cast<const uint8_t*>(view.depthBuffer);
        out.insert(out.end(), depth, depth + pixels * sizeof(float));
        return out;
    }

    std::unique_ptr<RealMap> map_;
};

TEST_F(MapViewOnRealMap, FilledFramesAreTheSameOnEveryThreadCount) {
    Map& map = map_->map();
    for (bool startYaw : {false, true}) {
        for (RenderMode mode : {RenderMode::Textured, RenderMode::Solid}) {
            for (Scope scope : {Scope::Brushes, Scope::Faces}) {
                MapView view(0);
                PrepareMapView(view, map, ViewKind::ThreeD, startYaw);
                view.setFrameSize(640, 480);
                view.applyRenderMode(mode);
                view.applyScope(scope);
                const std::string name = std::string(startYaw ? "turned " : "") + "mode " +
                                         std::to_string(static_cast<int>(mode)) + " scope " +
                                         std::to_string(static_cast<int>(scope));

                // Nothing is selected or hidden in the imported map: every
                // scope draws every object in list order.
                raster::SetReferenceSpans(true);
                std::memset(view.frameBuffer, 0, 640 * 480);
                std::memset(view.depthBuffer, 0, 640 * 480 * sizeof(float));
                for (MapObject* object = map.objects; object; object = object->next)
                    drawObject(object, &view, object->colour);
                raster::SetReferenceSpans(false);
                const std::vector<uint8_t> atOnce = Bytes(view);
                int32_t shown = 0;
                for (int32_t i = 0; i < 640 * 480; ++i) shown += atOnce[i] != 0;
                EXPECT_GT(shown, 200000) << name;

                for (int32_t threads : {1, 3, 8}) {
                    raster::SetFrameThreadCount(threads);
                    ASSERT_TRUE(view.renderFrame());
                    EXPECT_TRUE(Bytes(view) == atOnce) << name << ", " << threads << " threads";
                }
            }
        }
    }
}

}  // namespace
