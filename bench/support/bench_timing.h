#pragma once

// Timing helpers shared by the benchmarks: a steady clock in milliseconds and medians.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace quelvo::bench {

using Clock = std::chrono::steady_clock;

// Milliseconds from `start` until now.
inline double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The median of `values`: the middle value, or the mean of the two middle ones for an even
// count; 0 for none.
inline double median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// The middle of `values` sorted, the upper of the two middle ones for an even count; -1 for
// none (a figure that was not measured).
inline double upper_median(std::vector<double> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of `runs` runs of `work`, in milliseconds.
inline double median_ms(int runs, const std::function<void()>& work) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(ms_since(start));
    }
    return median(std::move(times));
}

}  // namespace quelvo::bench
