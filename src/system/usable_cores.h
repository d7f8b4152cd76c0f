#pragma once

namespace quelvo {

// The number of cores this process may run on: its affinity mask (sched_getaffinity on Linux,
// GetProcessAffinityMask on Windows), not the machine's count, so that a process pinned to two
// cores of a larger machine sizes its thread pools for two. At least 1.
unsigned usable_cores();

}  // namespace quelvo
