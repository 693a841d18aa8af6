// The picture does not depend on how it is drawn: the fast span routines
// give the reference routine's pixels, and any number of band threads gives
// the one-thread picture, on a random scene covering every drawing state
// (the same on a real map: preview_map/PreviewThreadsTest.cpp).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "BoardTestSupport.h"
#include "board/Board.h"
#include "board/SpanAvx2.h"

using namespace boardtest;

namespace {

// A small fixed pseudo-random sequence, the same on every platform.
class Sequence {
public:
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 65536) / 65536.0f; }
    bool Chance(uint32_t percent) { return Next() % 100 < percent; }

private:
    uint32_t state_ = 12345;
};

float Snap(float v) { return std::nearbyint(v * 16.0f) / 16.0f; }

// Textures of several shapes at packed addresses, then 300 polygons,
// each with its own filter, fog, depth test and mask, colour and texture,
// some reaching off the screen. Recolour: a new palette after the downloads.
void DrawRandomScene(board::Board& b, bool recolour = false) {
    Sequence random;
    uint8_t fogTable[board::kFogTableSize];
    board::Board::GenerateFogTableExp(fogTable, 0.002f);
    b.SetFogTable(fogTable);
    b.SetFogColor(0x00402010);
    b.BufferClear(0x00101010, 0, 0xFFFF);

    struct Shape {
        int32_t w, h;
    };
    const Shape shapes[] = {{64, 64}, {256, 32}, {8, 64}, {1, 1}, {2, 16}, {128, 128}};
    std::vector<std::vector<uint8_t>> texels;
    std::vector<board::TextureInfo> infos;
    std::vector<uint32_t> starts;
    uint32_t address = 0;
    for (const Shape& shape : shapes) {
        texels.emplace_back(static_cast<size_t>(shape.w * shape.h));
        for (uint8_t& texel : texels.back()) texel = static_cast<uint8_t>(random.Next());
        infos.push_back(TextureInfoFor(shape.w, shape.h, texels.back().data()));
        starts.push_back(address);
        b.TexDownloadMipMap(board::kTmu0, address, board::kMipMapLevelMaskBoth, infos.back());
        address += b.TexCalcMemRequired(infos.back().smallLod, infos.back().largeLod, infos.back().aspectRatio,
                                        board::kTextureFormatP8);
    }

    if (recolour) {
        uint32_t palette[256];
        for (uint32_t& entry : palette) entry = random.Next() & 0xFFFFFF;
        b.DownloadPalette(board::kTmu0, board::kTextureTablePalette, palette);
    }

    for (int32_t n = 0; n < 300; ++n) {
        const size_t texture = random.Next() % (infos.size() + 1);
        if (texture < infos.size())
            b.TexSource(board::kTmu0, starts[texture], board::kMipMapLevelMaskBoth, infos[texture]);
        else b.TexSource(board::kTmu0, board::kTextureMemoryBytes, board::kMipMapLevelMaskBoth, infos[0]);  // refused
        const int32_t filter = random.Chance(50) ? board::kTextureFilterBilinear : board::kTextureFilterPointSampled;
        b.SetTextureFilter(board::kTmu0, filter, filter);
        b.SetFogMode(random.Chance(50) ? board::kFogWithTable : board::kFogDisable);
        b.SetDepthBufferMode(random.Chance(80) ? board::kDepthBufferWBuffer : board::kDepthBufferDisable);
        b.SetDepthFunction(random.Chance(50) ? board::kCompareLess : board::kCompareLessOrEqual);
        b.SetDepthMask(random.Chance(80));

        // A convex polygon: corners on an ellipse, in either winding.
        const int32_t count = 3 + static_cast<int32_t>(random.Next() % 6);
        const float cx = random.Uniform(-100, 740), cy = random.Uniform(-100, 580);
        const float rx = random.Uniform(2, 200), ry = random.Uniform(2, 200);
        const float turn = random.Uniform(0, 6.28f);
        const bool clockwise = random.Chance(50);
        // A plane of w over the polygon: 1/w is linear in x and y.
        const float o0 = random.Uniform(0.0005f, 0.5f);
        const float ox = random.Uniform(-0.0005f, 0.0005f), oy = random.Uniform(-0.0005f, 0.0005f);
        const bool iterated = random.Chance(30);
        const float grey = random.Uniform(0, 300);
        std::vector<board::Vertex> corners;
        for (int32_t k = 0; k < count; ++k) {
            const float angle = turn + (clockwise ? 1.0f : -1.0f) * 6.2831853f * static_cast<float>(k) / count;
            board::Vertex v;
            v.x = Snap(cx + rx * std::cos(angle));
            v.y = Snap(cy + ry * std::sin(angle));
            v.oow = std::fmax(0.0001f, o0 + ox * (v.x - cx) + oy * (v.y - cy));
            v.r = iterated ? random.Uniform(-20, 300) : grey;
            v.g = iterated ? random.Uniform(0, 255) : grey;
            v.b = iterated ? random.Uniform(0, 255) : grey;
            v.sow = random.Uniform(-2000, 2000) * v.oow;
            v.tow = random.Uniform(-2000, 2000) * v.oow;
            corners.push_back(v);
        }
        b.DrawPlanarPolygonVertexList(count, corners.data());
    }
}

// Eager: after a swap that waited for no retrace, so that the helpers take
// batches while the scene is still being submitted.
std::vector<uint32_t> RandomFrame(int32_t threads, bool reference, bool eager = false, bool recolour = false) {
    board::Board b;
    b.SetThreadCount(threads);
    b.SetReferenceRasterizer(reference);
    OpenBoard(b);
    if (eager) b.BufferSwap(0);
    DrawRandomScene(b, recolour);
    return BackFrame(b);
}

TEST(BoardThreads, FastRoutinesAndEveryThreadCountGiveTheReferencePicture) {
    const std::vector<uint32_t> reference = RandomFrame(1, true);
    EXPECT_GT(CountNot(reference, 0x101010), 200000) << "the scene covers most of the frame";
    EXPECT_EQ(FirstDifference(RandomFrame(1, false), reference), "") << "1 thread";
    EXPECT_EQ(FirstDifference(RandomFrame(4, false), reference), "") << "4 threads";
    EXPECT_EQ(FirstDifference(RandomFrame(8, false), reference), "") << "8 threads";
    EXPECT_EQ(FirstDifference(RandomFrame(3, true), reference), "") << "3 threads, reference";
    EXPECT_EQ(FirstDifference(RandomFrame(2, false, true), reference), "") << "2 threads, eager";
    EXPECT_EQ(FirstDifference(RandomFrame(8, false, true), reference), "") << "8 threads, eager";
}

// The fast spans have AVX2 forms, used where the processor has them, and
// the scalar forms beside them: both give the reference picture, with every
// filter, fog, depth and colour kind of the random scene, also when the
// palette changes after the textures are downloaded (the AVX2 forms read a
// coloured copy of the texels).
TEST(BoardThreads, Avx2AndScalarSpansGiveTheReferencePicture) {
    const bool usual = board::Avx2SpansInUse();
    const std::vector<uint32_t> reference = RandomFrame(1, true);
    const std::vector<uint32_t> recoloured = RandomFrame(1, true, false, true);
    ASSERT_NE(FirstDifference(recoloured, reference), "");
    board::detail::UseAvx2Spans(false);
    EXPECT_FALSE(board::Avx2SpansInUse());
    const std::vector<uint32_t> scalar = RandomFrame(1, false);
    const std::vector<uint32_t> scalarRecoloured = RandomFrame(1, false, false, true);
    const bool avx2 = board::detail::UseAvx2Spans(true);
    const std::vector<uint32_t> vector = RandomFrame(1, false);
    const std::vector<uint32_t> vectorThreads = RandomFrame(4, false, true);
    const std::vector<uint32_t> vectorRecoloured = RandomFrame(1, false, false, true);
    board::detail::UseAvx2Spans(usual);
    EXPECT_EQ(FirstDifference(scalar, reference), "") << "scalar";
    EXPECT_EQ(FirstDifference(scalarRecoloured, recoloured), "") << "scalar, recoloured";
    if (!avx2) GTEST_SKIP() << "the processor has no AVX2";
    EXPECT_EQ(FirstDifference(vector, reference), "") << "AVX2";
    EXPECT_EQ(FirstDifference(vectorThreads, reference), "") << "AVX2, 4 threads";
    EXPECT_EQ(FirstDifference(vectorRecoloured, recoloured), "") << "AVX2, recoloured";
}

}  // namespace
