// Sleeping on a 32-bit atomic word until another thread changes it and
// wakes the sleepers: the kernel's futex on Linux, a short nap elsewhere.
#pragma once

#include <atomic>
#include <cstdint>

namespace board {

// Returns when `word` may no longer hold `expected` (spurious returns
// happen: callers check again). Returns at once when it already differs.
void FutexWait(std::atomic<uint32_t>& word, uint32_t expected);
// Wakes up to `count` threads sleeping on `word`.
void FutexWake(std::atomic<uint32_t>& word, int32_t count);

}  // namespace board
