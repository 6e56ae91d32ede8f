// Start-up: from process start to the first presented frame of the demo
// level, beside the same measurement of an empty Qt main window.  Both run
// on the offscreen platform, from the repository root.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

// Wall time of one run of a program, in milliseconds; negative on failure.
static double RunMs(const std::string& program, const std::string& argument)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LEVELEDIT_QUIT_AFTER_FRAMES", "1", 1);   // the editor ends after its first frame
    char* argv[] = { const_cast<char*>(program.c_str()),
                     argument.empty() ? nullptr : const_cast<char*>(argument.c_str()), nullptr };
    auto start = std::chrono::steady_clock::now();
    pid_t pid;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

static void BM_StartUp(benchmark::State& state)
{
    double editor = 0, empty = 0;
    int runs = 0;
    for (auto _ : state) {
        double e = RunMs(LE_EDITOR, "examples/demo.lvl");
        double b = RunMs(LE_EMPTY_WINDOW, "");
        if (e < 0 || b < 0) {
            state.SkipWithError("could not run the editor or the baseline (run from the repository root)");
            return;
        }
        editor += e;
        empty += b;
        runs++;
    }
    state.counters["editor_ms"] = editor / runs;
    state.counters["empty_window_ms"] = empty / runs;
    state.counters["ratio_to_empty_window"] = editor / empty;
}
BENCHMARK(BM_StartUp)->Iterations(10)->Unit(benchmark::kMillisecond);
