// The helper threads that draw the filled frames of the map views with the
// thread that walks the map. What they draw is shared out in bands of rows
// (FillList.h); which thread draws a band never changes a pixel.
#pragma once

#include <cstdint>

namespace raster {

// Threads in all, the calling one included.
constexpr int32_t kMaxFrameThreads = 8;

// The worker thread count (the machine's cores, or VASP_THREADS), at most
// kMaxFrameThreads; what a process starts with.
int32_t DefaultFrameThreadCount();
// Clamped to 1 to kMaxFrameThreads; takes effect with the next frame.
void SetFrameThreadCount(int32_t count);
int32_t FrameThreadCount();

// Runs job(context, helper) once on each of up to `wanted` helper threads
// (as many as the thread count allows besides the calling one; helper from
// 1 up) and returns at once with the number of helpers started. The threads
// are started the first time they are needed and sleep between jobs.
using HelperJob = void (*)(void* context, int32_t helper);
int32_t StartHelpers(HelperJob job, void* context, int32_t wanted);
// Returns when every helper of the last StartHelpers has returned from its job.
void JoinHelpers();

}  // namespace raster
