// Frame memory: zeroed blocks of every size a view asks for, large ones
// aligned to the huge page size, each writable to its last byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/FrameMemory.h"

TEST(FrameMemory, BlocksAreZeroedWritableAndLargeOnesHugePageAligned) {
    EXPECT_EQ(AllocateFrameMemory(0), nullptr);
    for (size_t bytes :
         {size_t{1}, size_t{640 * 480}, (size_t{2} << 20) - 1, size_t{2} << 20, size_t{1920 * 1080 * 4} + 3}) {
        auto* block = static_cast<uint8_t*>(AllocateFrameMemory(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        bool zero = true;
        for (size_t i = 0; i < bytes; i += 4093) zero = zero && block[i] == 0;
        EXPECT_TRUE(zero && block[bytes - 1] == 0) << bytes;
        if (bytes >= (size_t{2} << 20)) {
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % (size_t{2} << 20), 0u) << bytes;
        }
        std::memset(block, 0xAB, bytes);
        FreeFrameMemory(block);
    }
    float* depth = AllocateFrameArray<float>(1024 * 768);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth[1024 * 768 - 1], 0.0f);
    FreeFrameMemory(depth);
    // A count whose size does not fit is refused, not wrapped.
    EXPECT_EQ(AllocateFrameArray<float>(SIZE_MAX / 2), nullptr);
    FreeFrameMemory(nullptr);
}
