#pragma once

// Whole-process runs of a program pinned to a few cores, as a student's small laptop runs it:
// a new process each time, timed from the start of the process to its end, with its peak
// resident memory. The files it reads are in the page cache, or evicted from it before the run
// (as after the laptop has just been switched on).

#include <string>
#include <vector>

namespace quelvo::bench {

struct ProcessRun {
    double ms = -1;     // wall time from spawn to exit
    long peak_kb = -1;  // peak resident memory of the process
    int exit_status = -1;
};

// The cores to pin to: QUELVO_BENCH_CORES ("2,3") when set, else the `count` cores that were
// the most idle over a short sample. Empty where pinning is not available.
std::vector<int> pick_quiet_cores(int count);

// Runs `program` with `args` on `cores`, its output thrown away. The run is started by a fresh
// small process (`measurer`, started with "--measure"), so that the peak memory reported is
// the program's own and not inherited from this benchmark's larger process.
ProcessRun run_pinned(const std::string& measurer, const std::string& program,
                      const std::vector<std::string>& args, const std::vector<int>& cores);

// The "--measure CORES PROGRAM ARGS..." mode: runs the program once and prints
// "<ms> <peak kB> <exit status>".
int measure_main(int argc, char** argv);

// Writes the files' pages out and drops them from the page cache. False when a file could not
// be opened or the system has no such request.
bool evict_from_page_cache(const std::vector<std::string>& files);

// The share of the files' pages that are in the page cache (0 to 1), or -1 when unknown.
double resident_share(const std::vector<std::string>& files);

// "2,3"
std::string core_list_text(const std::vector<int>& cores);

}  // namespace quelvo::bench
