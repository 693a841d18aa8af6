// The board on a real map seen as the preview submits it: one and four
// threads, and the reference span routine, give the same frame. Skipped
// without the shared Quake data.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../board/BoardTestSupport.h"
#include "BoardScene.h"
#include "board/Board.h"
#include "platform/headless/Headless.h"

using namespace boardtest;

namespace {

class BoardRealMap : public testing::Test {
protected:
    void SetUp() override {
        platform::headless::Reset();
        platform::headless::SetEchoMessageBoxes(false);
        scene_ = BoardScene::Load(VASP_SHARED_DATA_DIR, "maps/e1m1.map");
        if (!scene_) GTEST_SKIP() << "no shared Quake data";
    }

    std::vector<uint32_t> Frame(int32_t threads, bool reference) {
        board::Board b;
        b.SetThreadCount(threads);
        b.SetReferenceRasterizer(reference);
        if (!scene_->Open(b)) return {};
        scene_->Draw(b);
        b.BufferSwap(0);
        const uint32_t* front = b.FrontBuffer();
        return std::vector<uint32_t>(front, front + board::kScreenWidth * board::kScreenHeight);
    }

    std::unique_ptr<BoardScene> scene_;
};

TEST_F(BoardRealMap, OneAndFourThreadsAndTheReferenceGiveTheSameFrame) {
    // As the preview opens at the player start, and turned a quarter to the
    // right and a little down: along the corridor the player faces in the game.
    struct View {
        float pitch, yawTurn;
    };
    const float startYaw = scene_->yaw;
    for (const View& view : {View{0.0f, 0.0f}, View{-10.0f, -90.0f}}) {
        scene_->pitch = view.pitch;
        scene_->yaw = startYaw + view.yawTurn;
        const std::vector<uint32_t> one = Frame(1, false);
        ASSERT_FALSE(one.empty());
        EXPECT_GT(CountNot(one, 0), 100000) << "most of the frame shows the map";
        EXPECT_EQ(FirstDifference(Frame(4, false), one), "") << "turned " << view.yawTurn;
        EXPECT_EQ(FirstDifference(Frame(1, true), one), "") << "turned " << view.yawTurn;
    }
}

}  // namespace
