// Frame memory: huge-page aligned blocks above the huge page size, plain
// zeroed blocks below it.
#include "platform/FrameMemory.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

void* AllocateFrameMemory(size_t bytes) {
    if (bytes == 0) return nullptr;
    if (bytes < kHugePage) return std::calloc(1, bytes);
    const size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    if (rounded < bytes) return nullptr;
    void* block = std::aligned_alloc(kHugePage, rounded);
    if (block == nullptr) return nullptr;
#ifdef MADV_HUGEPAGE
    // Only advice: where huge pages are off, the block is ordinary memory.
    ::madvise(block, rounded, MADV_HUGEPAGE);
#endif
    std::memset(block, 0, bytes);
    return block;
}

void FreeFrameMemory(void* block) { std::free(block); }
