// Filled frames drawn in bands of rows on several threads: every thread
// count, every band size and the recorded frame itself give exactly the
// pixels and depths of fills drawn at once, one after the other, with the
// plain span loops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../ViewTestSupport.h"
#include "document/Map.h"
#include "geometry/MapObject.h"
#include "view/MapView.h"
#include "view/raster/FillList.h"
#include "view/raster/FrameThreads.h"
#include "view/raster/RasterizerInternal.h"

using viewtest::SizeFrame;
using viewtest::TestTexture;

namespace {

// Every test of the suite draws its frames on one thread unless it sets a
// count itself, as the tests below do.
class OneFrameThread : public ::testing::Environment {
public:
    void SetUp() override { raster::SetFrameThreadCount(1); }
};
const ::testing::Environment* const kOneFrameThread = ::testing::AddGlobalTestEnvironment(new OneFrameThread);

// A texture of `width` x `height` texels in a pattern with no two
// neighbours alike, so that a texel off by one shows.
struct PatternTexture {
    TestTexture texture;
    PatternTexture(int32_t width, int32_t height, int32_t seed) : texture(width, height, 0) {
        for (int32_t i = 0; i < width * height; ++i)
            texture.texture.pixels[i] = static_cast<uint8_t>(1 + (i * 37 + seed * 11 + i / width * 5) % 254);
    }
};

// The frame and the depth buffer's bits, top row first.
struct Snapshot {
    std::vector<uint8_t> frame;
    std::vector<uint32_t> depth;
};

Snapshot Take(const MapView& view) {
    const size_t pixels = static_cast<size_t>(view.width()) * view.height();
    Snapshot out;
    out.frame.assign(view.frameBuffer, view.frameBuffer + pixels);
    out.depth.resize(pixels);
    std::memcpy(out.depth.data(), view.depthBuffer, pixels * sizeof(float));
    return out;
}

// The first screen position where two snapshots differ, or "".
std::string FirstDifference(const Snapshot& a, const Snapshot& b, int32_t width, int32_t height) {
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(raster::PixelIndex(width, height, x, y));
            if (a.frame[i] != b.frame[i] || a.depth[i] != b.depth[i])
                return std::to_string(x) + "," + std::to_string(y) + ": colour " + std::to_string(a.frame[i]) + " vs " +
                       std::to_string(b.frame[i]);
        }
    }
    return "";
}

// Fills the frame and the depth buffer with values no render leaves, so
// that a row the clear missed shows.
void Dirty(MapView& view) {
    const size_t pixels = static_cast<size_t>(view.width()) * view.height();
    std::memset(view.frameBuffer, 0xAB, pixels);
    for (size_t i = 0; i < pixels; ++i) view.depthBuffer[i] = 5.0f;
}

// Rows of cubes running away from a 3D camera, turned and lifted so that
// they hide one another, with textures of three sizes.
class CubeField : public ::testing::Test {
protected:
    void build(int32_t across, int32_t deep, float spacing) {
        for (int32_t i = 0; i < across; ++i) {
            for (int32_t j = 0; j < deep; ++j) {
                auto cube = std::make_unique<MapObject>(kPrimitiveCube);
                cube->RotateInView(ViewKind::Top, static_cast<float>((i * 7 + j * 13) % 90));
                cube->Move(spacing * (i - across / 2), 150.0f + spacing * j,
                           static_cast<float>((i + 2 * j) % 5) * 40.0f);
                for (int32_t f = 0; f < cube->faceCount; ++f) {
                    cube->faces[f].texture = &textures[(i + j + f) % 3].texture.texture;
                    cube->faces[f].alignment.rot = static_cast<float>(f * 15);
                }
                cube->Update();
                cube->map = &map;
                cube->next = map.objects;
                map.objects = cube.get();
                cubes.push_back(std::move(cube));
            }
        }
        map.objectCount = static_cast<int32_t>(cubes.size());
        view.map = &map;
        view.position = {0, -60, 90};
        view.setAngles(12.0f, 8.0f, 3.0f);
    }

    ~CubeField() override {
        map.objects = nullptr;
        map.objectCount = 0;
        raster::SetFrameThreadCount(1);
    }

    // The frame drawn fill by fill, each at once with the plain span loops,
    // over a cleared frame.
    Snapshot drawnAtOnce() {
        raster::SetReferenceSpans(true);
        viewtest::ClearFrame(view);
        for (MapObject* object = map.objects; object; object = object->next) drawObject(object, &view, object->colour);
        raster::SetReferenceSpans(false);
        return Take(view);
    }

    Snapshot rendered(int32_t threads) {
        raster::SetFrameThreadCount(threads);
        Dirty(view);
        EXPECT_TRUE(view.renderFrame());
        return Take(view);
    }

    PatternTexture textures[3] = {{8, 8, 1}, {32, 16, 2}, {64, 64, 3}};
    std::vector<std::unique_ptr<MapObject>> cubes;
    Map map{"field.vsp"};
    MapView view{0};
};

// 300 rows: several bands and a short last one; big enough for helpers.
TEST_F(CubeField, EveryThreadCountGivesTheFrameOfFillsDrawnAtOnce) {
    build(16, 12, 150.0f);
    for (RenderMode mode : {RenderMode::Solid, RenderMode::Textured}) {
        for (Scope scope : {Scope::Brushes, Scope::Faces}) {
            SizeFrame(view, 320, 300, mode);
            view.scope = scope;
            const Snapshot expected = drawnAtOnce();
            for (int32_t threads : {1, 2, 3, 8}) {
                const Snapshot got = rendered(threads);
                EXPECT_EQ(FirstDifference(expected, got, view.width(), view.height()), "")
                    << "mode " << static_cast<int>(mode) << " scope " << static_cast<int>(scope) << " threads "
                    << threads;
            }
        }
    }
}

// Far more fills and face markers than the list holds: it is drawn out and
// started again in the middle of the frame, which changes nothing.
TEST_F(CubeField, AFrameOfMoreItemsThanTheListHoldsIsTheSame) {
    build(80, 60, 140.0f);
    view.position = {0, -4000, 2500};
    view.setAngles(25.0f, 0.0f, 0.0f);
    view.scope = Scope::Faces;
    SizeFrame(view, 400, 300, RenderMode::Textured);
    const Snapshot expected = drawnAtOnce();
    // Every face centre inside the frame is one marker of the list.
    int32_t markers = 0;
    for (const auto& cube : cubes) {
        for (int32_t f = 0; f < cube->faceCount; ++f) {
            ProjectedVertex centre;
            ViewTransform(&view, cube->faces[f].centre, centre);
            const int32_t x = raster::TruncToInt(centre.screenX), y = raster::TruncToInt(centre.screenY);
            markers += centre.outcode == 0 && x >= 1 && x < view.width() - 1 && y >= 1 && y < view.height() - 1;
        }
    }
    ASSERT_GT(markers, raster::FillList::kMaxItems);
    for (int32_t threads : {1, 4}) {
        const Snapshot got = rendered(threads);
        EXPECT_EQ(FirstDifference(expected, got, view.width(), view.height()), "") << threads << " threads";
    }
}

// A polygon drawn band by band, whatever the band height, sets exactly the
// pixels and depths of its whole edge walk, including polygons that reach
// over the top or below the bottom of the frame.
TEST(FillBands, BandsOfRowsFillAsTheWholePolygon) {
    constexpr int32_t kWidth = 96, kHeight = 80;
    MapView whole(0), banded(0);
    PatternTexture texture(16, 32, 4);
    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (RenderMode mode : {RenderMode::Solid, RenderMode::Textured}) {
        SizeFrame(whole, kWidth, kHeight, mode);
        SizeFrame(banded, kWidth, kHeight, mode);
        for (int32_t bandRows : {1, 5, 32}) {
            viewtest::ClearFrame(whole);
            viewtest::ClearFrame(banded);
            for (int32_t polygon = 0; polygon < 60; ++polygon) {
                // Corners around an ellipse, in the order that fills.
                const int32_t count = 3 + polygon % 9;
                const float cx = unit(random) * kWidth, cy = unit(random) * 200.0f - 60.0f;
                const float rx = 3.0f + unit(random) * 60.0f, ry = 3.0f + unit(random) * 120.0f;
                std::vector<ProjectedVertex> corners;
                for (int32_t i = 0; i < count; ++i) {
                    const float angle = 6.2831853f * (static_cast<float>(i) + 0.8f * unit(random)) / count;
                    corners.push_back(viewtest::ScreenCorner(cx + rx * std::cos(angle), cy + ry * std::sin(angle),
                                                             0.01f + unit(random), unit(random) * 300.0f,
                                                             unit(random) * 300.0f - 150.0f));
                }
                const bool textured = mode == RenderMode::Textured;
                raster::FillCorner prepared[16];
                int32_t top = 0;
                std::vector<ProjectedVertex> copy = corners;
                ASSERT_TRUE(raster::PrepareFill(whole.rasterTarget(), copy.data(), count, &texture.texture.texture,
                                                prepared, top));
                raster::FillRows(whole.rasterTarget(), prepared, count, top, &texture.texture.texture, textured, 0,
                                 kHeight);
                for (int32_t row = 0; row < kHeight; row += bandRows)
                    raster::FillRows(banded.rasterTarget(), prepared, count, top, &texture.texture.texture, textured,
                                     row, row + bandRows < kHeight ? row + bandRows : kHeight);
            }
            EXPECT_EQ(FirstDifference(Take(whole), Take(banded), kWidth, kHeight), "")
                << "mode " << static_cast<int>(mode) << ", bands of " << bandRows;
        }
    }
}

// Markers whose plus crosses the border of two bands are drawn whole.
TEST(FillBands, MarkersAcrossBandBordersAreWhole) {
    constexpr int32_t kWidth = 64, kHeight = 100;
    MapView view(0), expected(0);
    SizeFrame(view, kWidth, kHeight, RenderMode::Solid);
    SizeFrame(expected, kWidth, kHeight, RenderMode::Solid);
    viewtest::ClearFrame(view);
    viewtest::ClearFrame(expected);
    const int32_t band = raster::FillList::kBandRows;
    const int32_t rows[] = {1, band - 2, band - 1, band, band + 1, 2 * band, kHeight - 2};
    raster::FillList list;
    RasterTarget target = view.rasterTarget();
    list.begin(target, false);
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof rows / sizeof rows[0]); ++i) {
        ProjectedVertex record = viewtest::ScreenCorner(static_cast<float>(5 + 7 * i), static_cast<float>(rows[i]));
        record.outcode = 0;
        list.addMarker(5 + 7 * i, rows[i], static_cast<uint8_t>(10 + i));
        drawMarker(expected.rasterTarget(), record, static_cast<uint8_t>(10 + i));
    }
    list.finish();
    EXPECT_EQ(FirstDifference(Take(expected), Take(view), kWidth, kHeight), "");
}

}  // namespace
