// Zeroed memory for frame-sized buffers (a view's frame and depth buffer).
// Large blocks come in huge pages where the system gives them on request, so
// that the first touch of a full-screen buffer takes a few page faults
// instead of thousands.
#pragma once

#include <cstddef>
#include <cstdint>

// `bytes` zeroed bytes, aligned for any type; null when `bytes` is 0 or the
// memory cannot be had. Freed with FreeFrameMemory.
void* AllocateFrameMemory(size_t bytes);
void FreeFrameMemory(void* block);

// `count` zeroed elements of a type whose all-zero bytes are its zero value.
template <typename T>
T* AllocateFrameArray(size_t count) {
    return count > SIZE_MAX / sizeof(T) ? nullptr : static_cast<T*>(AllocateFrameMemory(count * sizeof(T)));
}
