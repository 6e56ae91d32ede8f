// Start-up: from process start to the first presented frame of the demo
// level, beside the same measurement of an empty Qt main window that paints
// once, in the same run.  Run from the repository root.  Measured on the
// offscreen platform, and on the X server of DISPLAY when there is one
// (for example under `xvfb-run -a ./build/editor_bench --benchmark_filter=StartUp`).
//
// Both times run to the end of the process.  Qt reads the font database the
// first time a font is used: the editor does so for its menu bar, before the
// first frame; the empty window only as it quits.  Both pay for it, so the
// difference is what the editor does besides: its menu bar, images, level,
// back buffer and frame.
//
// Each program also runs once more per round for its peak resident memory
// (its maximum resident set size, from GNU time), compared the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"

// One run of a program.  `platform` is a Qt platform name, or empty for
// the display's own.
static ChildRun RunProgram(const std::string& program, const std::string& argument, const std::string& platform,
                           Measure measure)
{
    if (platform.empty())
        unsetenv("QT_QPA_PLATFORM");
    else
        setenv("QT_QPA_PLATFORM", platform.c_str(), 1);
    setenv("LEVELEDIT_QUIT_AFTER_FRAMES", "1", 1);   // the editor ends once its first frame is shown
    std::vector<std::string> args = { program };
    if (!argument.empty())
        args.push_back(argument);
    return RunChild(args, environ, false, measure);
}

// The two programs run in turn, so that a busy machine slows both alike;
// the ratio is taken of the medians, which one slow run does not move.
static void StartUp(benchmark::State& state, const std::string& platform)
{
    if (platform.empty() && !std::getenv("DISPLAY")) {
        state.SkipWithError("no X display: run under xvfb-run -a");
        return;
    }
    std::vector<double> editor, empty, editorPeak, emptyPeak, editorCpu, emptyCpu;
    for (auto _ : state) {
        const ChildRun e = RunProgram(LE_EDITOR, "examples/demo.lvl", platform, Measure::Time);
        const ChildRun b = RunProgram(LE_EMPTY_WINDOW, "", platform, Measure::Time);
        const ChildRun ePeak = RunProgram(LE_EDITOR, "examples/demo.lvl", platform, Measure::Peak);
        const ChildRun bPeak = RunProgram(LE_EMPTY_WINDOW, "", platform, Measure::Peak);
        if (e.ms < 0 || b.ms < 0 || ePeak.ms < 0 || bPeak.ms < 0) {
            state.SkipWithError("could not run the editor or the baseline (run from the repository root)");
            return;
        }
        editor.push_back(e.ms);
        empty.push_back(b.ms);
        editorCpu.push_back(e.cpuMs);
        emptyCpu.push_back(b.cpuMs);
        editorPeak.push_back(ePeak.peakMb);
        emptyPeak.push_back(bPeak.peakMb);
    }
    state.counters["editor_ms"] = Median(editor);
    state.counters["empty_window_ms"] = Median(empty);
    state.counters["ratio_to_empty_window"] = Median(editor) / Median(empty);
    state.counters["cpu_ratio_to_empty_window"] = Median(editorCpu) / Median(emptyCpu);
    state.counters["editor_peak_MB"] = Median(editorPeak);
    state.counters["empty_window_peak_MB"] = Median(emptyPeak);
    state.counters["peak_ratio_to_empty_window"] = Median(editorPeak) / Median(emptyPeak);
}

static void BM_StartUp_Offscreen(benchmark::State& state) { StartUp(state, "offscreen"); }
static void BM_StartUp_X11(benchmark::State& state) { StartUp(state, ""); }
BENCHMARK(BM_StartUp_Offscreen)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartUp_X11)->Iterations(20)->Unit(benchmark::kMillisecond);
