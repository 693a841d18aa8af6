// The preview on a real map drawn with one and four board threads, and with
// the board's reference span routine, gives the same frame; so do frames of
// a fly-through of dm2 with one and eight threads, paced and flat out.
#include "PreviewMapFixture.h"
#include "preview/Overlay.h"

namespace {

using previewmap::FirstDifference;
using previewmap::PreviewOnRealMap;

int32_t CountNot(const std::vector<uint32_t>& frame, uint32_t colour) {
    int32_t count = 0;
    for (uint32_t pixel : frame) count += pixel != colour;
    return count;
}

TEST_F(PreviewOnRealMap, OneAndFourThreadsAndTheReferenceGiveTheSameFrame) {
    for (int view : {0, 1}) {
        PreviewStillOptions options;
        options.camera = View(view);
        options.camera.pitch = view == 1 ? -10.0f : 0.0f;
        const std::vector<uint32_t> one = Frame(options, 1, false);
        ASSERT_EQ(one.size(), size_t{640 * 480});
        EXPECT_GT(CountNot(one, 0), 100000) << "most of the frame shows the map";
        EXPECT_EQ(FirstDifference(Frame(options, 4, false), one), "") << "view " << view;
        EXPECT_EQ(FirstDifference(Frame(options, 1, true), one), "") << "view " << view;
    }
}

// Three frames of dm2 turning on the spot from its start, in one session:
// paced (every swap waits for a retrace, here at once) or flat out.
std::vector<std::vector<uint32_t>> DM2Frames(Map& map, int32_t threads, bool paced) {
    board::Board& b = PreviewBoard();
    b.SetThreadCount(threads);
    if (paced) b.SetClock(nullptr, [](int64_t) {});
    std::vector<std::vector<uint32_t>> frames;
    PreviewState scene;
    if (!OpenPreviewScene(map, scene).ok()) return frames;
    Renderer().swapInterval = paced ? 1 : 0;
    const PreviewCamera start = StartCamera(map);
    for (int32_t frame = 0; frame < 3; ++frame) {
        PlacePreviewCamera(scene, TimedemoCamera(start, 60 * frame, 600));
        ClearPreviewFrame();
        RenderPreviewScene(scene);
        DrawPreviewStats(scene.drawnFaceCount, scene.framesPerSecond);
        PresentPreviewFrame();
        const uint32_t* front = b.FrontBuffer();
        frames.emplace_back(front, front + board::kScreenWidth * board::kScreenHeight);
    }
    ClosePreviewScene(scene);
    b.SetThreadCount(1);
    b.SetClock(nullptr, nullptr);
    return frames;
}

TEST(PreviewThreadsOnDM2, EightThreadsPacedOrFlatOutGiveTheOneThreadFrames) {
    testsupport::ResetQuietHeadless();
    VASP_SKIP_WITHOUT_SHARED_DATA("maps/dm2.map");
    std::unique_ptr<RealMap> real = RealMap::Load(testsupport::SharedDataFolder(), "maps/dm2.map");
    ASSERT_TRUE(real) << "maps/dm2.map of the shared data does not import";
    ASSERT_TRUE(InitFontFromFile(VASP_ASSET_DIR "/newfont.dat").ok());
    const std::vector<std::vector<uint32_t>> one = DM2Frames(real->map(), 1, true);
    ASSERT_EQ(one.size(), 3u);
    for (const std::vector<uint32_t>& frame : one) EXPECT_GT(CountNot(frame, 0), 100000) << "the map shows";
    for (const bool paced : {true, false}) {
        const std::vector<std::vector<uint32_t>> eight = DM2Frames(real->map(), 8, paced);
        ASSERT_EQ(eight.size(), 3u);
        for (size_t i = 0; i < one.size(); ++i)
            EXPECT_EQ(FirstDifference(eight[i], one[i]), "") << "frame " << i << ", paced " << paced;
    }
    real.reset();
    platform::headless::Reset();
}

}  // namespace
