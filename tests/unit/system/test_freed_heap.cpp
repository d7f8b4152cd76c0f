#include "system/freed_heap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <unistd.h>
#endif

namespace {

#if defined(__GLIBC__)
// The resident set of this process in bytes, from /proc/self/statm.
long long resident_bytes() {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen("/proc/self/statm", "r"), &std::fclose);
    long long size = 0;
    long long resident = 0;
    if (!file || std::fscanf(file.get(), "%lld %lld", &size, &resident) != 2)
        return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

// What a replaced screen leaves: many small blocks (each below the allocator's mmap
// threshold) freed while a later block still holds the top of the heap, so free() alone
// cannot shrink it and the pages stay resident.
TEST(FreedHeap, GivesBackFreedPagesBelowALiveBlock) {
    constexpr size_t BLOCK = 4000;
    constexpr size_t COUNT = 16000;  // about 64 MB
    std::vector<char*> blocks;
    blocks.reserve(COUNT);
    for (size_t i = 0; i < COUNT; ++i) {
        auto* block = static_cast<char*>(std::malloc(BLOCK));
        ASSERT_NE(block, nullptr);
        for (size_t at = 0; at < BLOCK; at += 512)
            block[at] = static_cast<char>(i);  // touched: resident
        blocks.push_back(block);
    }
    auto* top = static_cast<char*>(std::malloc(BLOCK));
    ASSERT_NE(top, nullptr);
    top[0] = 1;
    for (char* block : blocks)
        std::free(block);
    const long long kept = resident_bytes();
    quelvo::return_freed_heap();
    const long long after = resident_bytes();
    std::free(top);
    ASSERT_GT(kept, 0);
    EXPECT_LT(after, kept - 40LL * 1024 * 1024) << "kept " << kept << ", after " << after;
}
#endif

}  // namespace
