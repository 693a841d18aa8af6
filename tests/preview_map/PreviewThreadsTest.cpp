// The preview on a real map drawn with one and four board threads, and with
// the board's reference span routine, gives the same frame.
#include "PreviewMapFixture.h"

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

}  // namespace
