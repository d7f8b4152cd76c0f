#include "cold_process.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <sstream>
#include <thread>

#ifdef __linux__
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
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

ProcessRun run_pinned(const std::string& program, const std::vector<std::string>& args,
                      const std::vector<int>& cores) {
    ProcessRun run;
    // The child inherits the affinity of the thread that spawns it.
    cpu_set_t saved;
    CPU_ZERO(&saved);
    sched_getaffinity(0, sizeof saved, &saved);
    cpu_set_t pinned;
    CPU_ZERO(&pinned);
    for (int c : cores)
        CPU_SET(c, &pinned);
    if (sched_setaffinity(0, sizeof pinned, &pinned) != 0)
        return run;

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);

    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    sched_setaffinity(0, sizeof saved, &saved);
    if (spawned != 0)
        return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return run;
    run.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.peak_kb = usage.ru_maxrss;
    run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

#else

std::vector<int> pick_quiet_cores(int) {
    return {};
}

ProcessRun run_pinned(const std::string&, const std::vector<std::string>&,
                      const std::vector<int>&) {
    return {};
}

#endif

}  // namespace quelvo::bench
