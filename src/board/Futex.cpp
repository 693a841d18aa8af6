// Futex waits and wakes on an atomic word.
#include "board/Futex.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>
#else
#include <chrono>
#include <thread>
#endif

namespace board {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free,
              "the kernel sees the atomic word as a plain 32-bit word");

#if defined(__linux__)

void FutexWait(std::atomic<uint32_t>& word, uint32_t expected) {
    // The kernel compares the word with `expected` under its own lock, so a
    // change and wake between our check and the sleep is never missed.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>& word, int32_t count) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

#else

void FutexWait(std::atomic<uint32_t>& word, uint32_t expected) {
    if (word.load() == expected) std::this_thread::sleep_for(std::chrono::microseconds(50));
}

void FutexWake(std::atomic<uint32_t>&, int32_t) {}

#endif

}  // namespace board
