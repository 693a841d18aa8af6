// The threads that draw the filled frames of the map views: a frame cut
// into bands of rows, each band drawn whole by one thread. Which thread
// draws a band never changes a pixel, since every band is drawn from the
// same recorded frame in the same order (FillList.h).
#pragma once

#include <cstdint>

namespace raster {

// Threads in all, the calling one included.
constexpr int32_t kMaxFrameThreads = 8;

// The machine's cores, at most kMaxFrameThreads; what a process starts with.
int32_t DefaultFrameThreadCount();
// Clamped to 1 to kMaxFrameThreads; takes effect with the next frame.
void SetFrameThreadCount(int32_t count);
int32_t FrameThreadCount();

// Calls job(context, band) once for every band from 0 to bandCount - 1, on
// the calling thread and as many helpers as the thread count allows, and
// returns when every call has returned. Calls for different bands may run
// at the same time; one thread at a time runs a batch.
using BandJob = void (*)(void* context, int32_t band);
void RunBands(int32_t bandCount, BandJob job, void* context);

}  // namespace raster
