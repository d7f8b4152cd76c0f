#include "system/usable_cores.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

namespace {

TEST(UsableCores, IsAtLeastOneAndAtMostTheMachine) {
    const unsigned cores = quelvo::usable_cores();
    EXPECT_GE(cores, 1u);
    if (std::thread::hardware_concurrency() > 0) {
        EXPECT_LE(cores, std::thread::hardware_concurrency());
    }
}

#if defined(__linux__)
// A process pinned to fewer cores than the machine has (taskset, a CBT centre's container)
// counts only those: hardware_concurrency() still reports every core of the machine.
TEST(UsableCores, FollowsTheAffinityMask) {
    cpu_set_t original;
    CPU_ZERO(&original);
    ASSERT_EQ(sched_getaffinity(0, sizeof original, &original), 0);
    std::vector<int> allowed;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &original))
            allowed.push_back(cpu);
    for (size_t wanted : {size_t{1}, size_t{2}}) {
        if (allowed.size() < wanted)
            continue;
        cpu_set_t pinned;
        CPU_ZERO(&pinned);
        for (size_t i = 0; i < wanted; ++i)
            CPU_SET(allowed[i], &pinned);
        ASSERT_EQ(sched_setaffinity(0, sizeof pinned, &pinned), 0);
        EXPECT_EQ(quelvo::usable_cores(), wanted);
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof original, &original), 0);
    EXPECT_EQ(quelvo::usable_cores(), allowed.size());
}
#endif

}  // namespace
