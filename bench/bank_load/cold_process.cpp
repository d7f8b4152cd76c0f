/*
 * Times a program in a new process on chosen cores, and controls whether its input files are in
 * the page cache. A run passes through two processes: run_pinned starts the measurer through a
 * shell, and measure_main there forks, pins the child, executes the program and prints one line,
 * which run_pinned scans back. The cores travel between them as the text made by core_list_text.
 * Outside Linux the functions that need the system return their failure values instead.
 */
#include "cold_process.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace quelvo::bench {
namespace {

#ifdef __linux__
// Per core: idle and total jiffies from /proc/stat.
std::vector<std::pair<long long, long long>> core_times() {
    std::vector<std::pair<long long, long long>> out;
    std::ifstream in("/proc/stat");
    std::string line;
    while (std::getline(in, line)) {
        // Skips the line that sums all cores ("cpu" and then a space) and the lines that are not
        // about cores.
        if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] == ' ')
            continue;
        std::istringstream fields(line.substr(3));
        int core = 0;
        fields >> core;
        long long value = 0;
        long long total = 0;
        long long idle = 0;
        for (int i = 0; fields >> value; ++i) {
            total += value;
            if (i == 3 || i == 4)  // idle, iowait
                idle += value;
        }
        // The index is the core number, so a number missing from the list is left as {0, 0} rather
        // than moving later cores down.
        if (static_cast<int>(out.size()) <= core)
            out.resize(static_cast<size_t>(core) + 1, {0, 0});
        out[static_cast<size_t>(core)] = {idle, total};
    }
    return out;
}
#endif

}  // namespace

std::string core_list_text(const std::vector<int>& cores) {
    std::string out;
    for (int c : cores) {
        if (!out.empty())
            out += ',';
        out += std::to_string(c);
    }
    return out;
}

#ifdef __linux__

std::vector<int> pick_quiet_cores(int count) {
    std::vector<int> cores;
    // A list from the environment is used as given: `count`, the affinity mask and the idle sample
    // play no part.
    if (const char* wanted = std::getenv("QUELVO_BENCH_CORES")) {
        std::istringstream in(wanted);
        std::string item;
        while (std::getline(in, item, ','))
            cores.push_back(std::atoi(item.c_str()));
        return cores;
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return cores;
    const auto before = core_times();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto after = core_times();
    std::vector<std::pair<double, int>> idle;  // idle share, core
    for (size_t c = 0; c < std::min(before.size(), after.size()); ++c) {
        if (!CPU_ISSET(c, &allowed))
            continue;
        const long long total = after[c].second - before[c].second;
        const long long free = after[c].first - before[c].first;
        // The counters run since boot, so only their growth between the samples counts: 45 idle
        // out of 50 gives 0.9. A core whose total did not grow gets 0.0, which avoids a division
        // by zero and ranks it as busy.
        idle.emplace_back(total > 0 ? static_cast<double>(free) / static_cast<double>(total) : 0.0,
                          static_cast<int>(c));
    }
    std::sort(idle.begin(), idle.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (size_t i = 0; i < idle.size() && static_cast<int>(i) < count; ++i)
        cores.push_back(idle[i].second);
    std::sort(cores.begin(), cores.end());
    return cores;
}

int measure_main(int argc, char** argv) {
    if (argc < 4)
        return 2;
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    std::istringstream in(argv[2]);
    std::string item;
    while (std::getline(in, item, ','))
        CPU_SET(std::atoi(item.c_str()), &pinned);
    // The clock starts before the fork, so the time includes creating the process and loading the
    // program.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0)
        return 2;
    if (pid == 0) {
        sched_setaffinity(0, sizeof pinned, &pinned);
        // Standard output is the pipe that run_pinned reads, so the program's own output must not
        // reach it ahead of the result line. Its error output is left alone.
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execv(argv[3], argv + 3);
        // Reached only when execv fails. _exit leaves without flushing the stdio buffers copied
        // from the parent.
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return 2;
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A program ended by a signal has no exit status and is reported as -1, which cold_rounds
    // counts as a failed run.
    std::printf("%.3f %ld %d\n", ms, usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}

// A failure does not stop the loop, so the other files are still evicted; `all` comes last in the
// condition so that both calls are tried even after an earlier failure. The request is only advice
// to the kernel, and resident_share tells what really stayed.
bool evict_from_page_cache(const std::vector<std::string>& files) {
    bool all = true;
    for (const std::string& f : files) {
        const int fd = open(f.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            all = false;
            continue;
        }
        // Dirty pages are not dropped: written out first (a no-op once they are clean).
        all = fdatasync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0 && all;
        close(fd);
    }
    return all;
}

double resident_share(const std::vector<std::string>& files) {
    const long page = sysconf(_SC_PAGESIZE);
    std::uint64_t pages = 0;
    std::uint64_t resident = 0;
    for (const std::string& f : files) {
        const int fd = open(f.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat info {};
        // An empty file has no pages to count, and mmap refuses a length of 0.
        if (fstat(fd, &info) != 0 || info.st_size == 0) {
            close(fd);
            continue;
        }
        const auto size = static_cast<size_t>(info.st_size);
        void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        if (map == MAP_FAILED)
            return -1;
        // One byte per page, rounded up: 5000 bytes with 4096-byte pages need 2.
        std::vector<unsigned char> in_core((size + static_cast<size_t>(page) - 1) /
                                           static_cast<size_t>(page));
        const bool known = mincore(map, size, in_core.data()) == 0;
        munmap(map, size);
        if (!known)
            return -1;
        pages += in_core.size();
        for (unsigned char c : in_core)
            resident += c & 1;
    }
    return pages ? static_cast<double>(resident) / static_cast<double>(pages) : -1;
}

ProcessRun run_pinned(const std::string& measurer, const std::string& program,
                      const std::vector<std::string>& args, const std::vector<int>& cores) {
    ProcessRun run;
    // The command goes through a shell: single quotes keep spaces in paths and arguments together,
    // so these must not contain a single quote themselves.
    std::string command =
        "'" + measurer + "' --measure " + core_list_text(cores) + " '" + program + "'";
    for (const std::string& a : args)
        command += " '" + a + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    double ms = -1;
    long kb = -1;
    int status = -1;
    // The three values are taken together or not at all; otherwise the run keeps its -1 defaults,
    // which mark it as failed.
    if (std::fscanf(pipe, "%lf %ld %d", &ms, &kb, &status) == 3) {
        run.ms = ms;
        run.peak_kb = kb;
        run.exit_status = status;
    }
    pclose(pipe);
    return run;
}

#else

bool evict_from_page_cache(const std::vector<std::string>&) {
    return false;
}

double resident_share(const std::vector<std::string>&) {
    return -1;
}

// The empty list makes main skip the whole-process part.
std::vector<int> pick_quiet_cores(int) {
    return {};
}

ProcessRun run_pinned(const std::string&, const std::string&, const std::vector<std::string>&,
                      const std::vector<int>&) {
    return {};
}

int measure_main(int, char**) {
    return 2;
}

#endif

}  // namespace quelvo::bench
