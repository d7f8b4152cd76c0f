/*
 * Counts the bits set in the affinity mask the operating system gives for this process, and falls
 * back to the standard library's figure when the platform has no such call here or the call fails.
 */
#include "system/usable_cores.h"

#include <algorithm>
#include <bitset>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#elif defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif

namespace quelvo {

unsigned usable_cores() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
#elif defined(_WIN32)
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask) &&
        process_mask != 0) {
        return static_cast<unsigned>(
            std::bitset<sizeof(DWORD_PTR) * 8>(static_cast<unsigned long long>(process_mask))
                .count());
    }
#endif
    // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace quelvo
