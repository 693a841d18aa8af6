// The fills' fast path: a span is left out only when no pixel of it could
// pass the depth test, and frames drawn with it are those of the plain span
// loops, pixel for pixel and depth for depth.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "../ViewTestSupport.h"
#include "view/MapView.h"
#include "view/raster/RasterizerInternal.h"

using viewtest::SizeFrame;
using viewtest::TestTexture;

namespace {

// The inverse depths the span walk gives pixels 0 to n - 1 of a span.
std::vector<float> Walk(float start, float step, int32_t n) {
    std::vector<float> out(static_cast<size_t>(n));
    float d = start;
    for (int32_t k = 0; k < n; ++k) {
        out[static_cast<size_t>(k)] = d;
        d += step;
    }
    return out;
}

struct SpanCase {
    float start, step;
    int32_t n;
};

// Spans of every kind the walk meets and some it never should: tiny and
// subnormal inverse depths, steps far larger than the start, long spans,
// falling and rising ones.
std::vector<SpanCase> SpanCases() {
    std::vector<SpanCase> cases = {
        {0.5f, 0.0f, 1},       {0.5f, 1e-7f, 2000},        {1.0f, -4.9e-4f, 2047}, {1e-3f, 3e-9f, 131071},
        {2e-38f, 1e-44f, 300}, {1e-30f, -7e-33f, 100},     {-0.25f, 0.001f, 500},  {0.03125f, 0.0078125f, 64},
        {3e29f, -1e24f, 50},   {0.99999994f, 1e-8f, 4000}, {0.0f, 0.0f, 17},       {1.0f, 1.0f, 9},
    };
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 300; ++i) {
        const float start = std::ldexp(unit(random), -static_cast<int>(unit(random) * 20.0f));
        const float step = (unit(random) - 0.5f) * start * std::ldexp(1.0f, -static_cast<int>(unit(random) * 14.0f));
        cases.push_back({start, step, 1 + static_cast<int32_t>(unit(random) * 3000.0f)});
    }
    return cases;
}

// A depth buffer one step of the float grid above the walk everywhere (so
// that nothing passes) except at one pixel, which passes by equality: that
// span is never found hidden. A buffer further above it, by a twentieth of
// the span's range of inverse depths, always is.
TEST(HiddenSpan, OnlySpansWithNoPassingPixelAreLeftOut) {
    std::mt19937 random(9);
    for (const SpanCase& c : SpanCases()) {
        const std::vector<float> walk = Walk(c.start, c.step, c.n);
        // Columns from xl = -5: the first five pixels lie left of the frame.
        const int32_t xl = -5, first = 0, last = c.n - 5;
        if (last <= first) continue;
        std::vector<float> depth(walk.size());
        const float* frameDepth = depth.data() + 5;
        for (size_t k = 0; k < walk.size(); ++k) depth[k] = std::nextafter(walk[k], INFINITY);
        const size_t passing = 5 + random() % static_cast<size_t>(last);
        depth[passing] = walk[passing];
        EXPECT_FALSE(raster::SpanHidden(frameDepth, xl, first, last, c.start, c.step))
            << c.start << " + " << c.step << " x " << c.n << ", pixel " << passing;
        const float range = std::fabs(c.start) + static_cast<float>(c.n) * std::fabs(c.step);
        for (size_t k = 0; k < walk.size(); ++k) depth[k] = walk[k] + range / 20.0f + 0x1p-120f;
        EXPECT_TRUE(raster::SpanHidden(frameDepth, xl, first, last, c.start, c.step))
            << c.start << " + " << c.step << " x " << c.n;
    }
}

TEST(HiddenSpan, NanInfiniteAndEmptySpans) {
    const std::vector<float> depth(64, 0.5f);
    EXPECT_TRUE(raster::SpanHidden(depth.data(), 0, 10, 10, 0.1f, 0.0f));
    EXPECT_TRUE(raster::SpanHidden(depth.data(), 0, 0, 64, 0.1f, 0.001f));
    EXPECT_FALSE(raster::SpanHidden(depth.data(), 0, 0, 64, NAN, 0.0f));
    EXPECT_FALSE(raster::SpanHidden(depth.data(), 0, 0, 64, 0.1f, NAN));
    EXPECT_FALSE(raster::SpanHidden(depth.data(), 0, 0, 64, 0.1f, INFINITY));
    EXPECT_FALSE(raster::SpanHidden(depth.data(), 0, 0, 64, -INFINITY, 0.0f));
    std::vector<float> withNan = depth;
    withNan[40] = NAN;
    EXPECT_FALSE(raster::SpanHidden(withNan.data(), 0, 0, 64, 0.1f, 0.0f));
}

// Overlapping polygons in random order, deep and shallow, drawn with the
// fast path and with the plain loops only.
TEST(HiddenSpan, FramesWithAndWithoutTheFastPathAreTheSame) {
    constexpr int32_t kWidth = 160, kHeight = 120;
    TestTexture texture(32, 16, 0);
    for (int32_t i = 0; i < 32 * 16; ++i) texture.texture.pixels[i] = static_cast<uint8_t>(1 + (i * 13) % 250);
    for (RenderMode mode : {RenderMode::Solid, RenderMode::Textured}) {
        std::vector<uint8_t> frames[2];
        std::vector<float> depths[2];
        for (int pass = 0; pass < 2; ++pass) {
            raster::SetReferenceSpans(pass == 1);
            MapView view(0);
            SizeFrame(view, kWidth, kHeight, mode);
            viewtest::ClearFrame(view);
            std::mt19937 random(21);
            std::uniform_real_distribution<float> unit(0.0f, 1.0f);
            for (int32_t polygon = 0; polygon < 400; ++polygon) {
                const float cx = unit(random) * kWidth, cy = unit(random) * kHeight;
                const float r = 4.0f + unit(random) * 70.0f;
                // Inverse depths close together, so that many spans are
                // behind by little, and some exactly coplanar.
                const float near = polygon % 7 == 0 ? 0.5f : 0.3f + 0.4f * unit(random);
                const float slope = (unit(random) - 0.5f) * 0.01f;
                ProjectedVertex corners[6];
                for (int32_t i = 0; i < 6; ++i) {
                    const float angle = 1.0471976f * static_cast<float>(i);
                    const float x = cx + r * std::cos(angle), y = cy + r * std::sin(angle);
                    corners[i] = viewtest::ScreenCorner(x, y, near + slope * (x - cx), x * 3.0f, y * 2.0f);
                }
                if (mode == RenderMode::Solid) fillSolid(view.rasterTarget(), corners, 6, &texture.texture);
                else fillTextured(view.rasterTarget(), corners, 6, &texture.texture);
            }
            frames[pass].assign(view.frameBuffer, view.frameBuffer + kWidth * kHeight);
            depths[pass].assign(view.depthBuffer, view.depthBuffer + kWidth * kHeight);
        }
        raster::SetReferenceSpans(false);
        EXPECT_EQ(frames[0], frames[1]) << static_cast<int>(mode);
        EXPECT_EQ(std::memcmp(depths[0].data(), depths[1].data(), depths[0].size() * sizeof(float)), 0);
    }
}

}  // namespace
