// child_process.h -- runs a program to its end for the whole-process
// benchmarks: its wall time, or its peak resident memory.
//
// The two come from separate runs.  The time is taken of the program
// alone, spawned directly: a wrapper's own start (GNU time takes about
// 3.5 ms here) would be added to every program measured and shrink every
// ratio.  The peak comes from GNU time as the program's parent: a child the
// benchmark started itself would report the benchmark's own peak when that
// is higher, because the kernel carries a process's peak across the exec
// that starts the program, and until then the child shares the benchmark's
// memory.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

struct ChildRun {
    double ms = -1;      // wall time; negative when the program could not run or failed
    double peakMb = 0;   // maximum resident set size, from a run under GNU time
    double cpuMs = 0;    // user and system time: steadier than wall time when other work shares the machine
};

enum class Measure { Time, Peak };

// The middle of a set of runs, which one slow run does not move.
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs `args` (the program first) with the environment `env`; with `quiet`
// its output goes to /dev/null.  Measure::Time fills `ms`; Measure::Peak
// fills `peakMb` (and `ms`, which then includes GNU time's own start).
inline ChildRun RunChild(std::vector<std::string> args, char** env = environ, bool quiet = true,
                         Measure measure = Measure::Time)
{
    namespace fs = std::filesystem;
    const std::string peakFile = (fs::temp_directory_path() / ("bench_peak_" + std::to_string(::getpid()))).string();
    if (measure == Measure::Peak)
        args.insert(args.begin(), { "/usr/bin/time", "-f", "%M", "-o", peakFile });
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }

    ChildRun run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    double peakKb = 0;
    if (measure == Measure::Peak) {
        std::ifstream(peakFile) >> peakKb;
        fs::remove(peakFile);
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        run.ms = ms;
        run.peakMb = peakKb / 1024.0;
        run.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                    (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    }
    return run;
}

// Tiled's programs are Qt programs: started with the offscreen platform and
// a runtime folder of their own (made here, private as Qt wants it), so
// that they need no display and leave nothing in the user's.
class QtToolEnvironment {
public:
    explicit QtToolEnvironment(const std::filesystem::path& runtime)
    {
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        text = { "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime.string(),
                 std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "") };
        for (std::string& e : text)
            env.push_back(e.data());
        env.push_back(nullptr);
    }
    char** Get() const { return const_cast<char**>(env.data()); }

private:
    std::vector<std::string> text;
    std::vector<char*> env;
};
