// The shipped game as a whole process, the way a player starts it: the time from exec to the first
// frame (headless, and shown in a window), how much faster than the wall clock a bounded headless
// run plays, the frame rate of a whole floor played by the built-in player in the window at the
// default size and at a phone's full size, and the window's resident memory (the graphics driver's
// own libraries reported apart).
// "First frame" headless is a run of one frame (`--frames 1`) from exec to exit, on a data folder that
// holds a save already, so quitting has nothing new to write; it is an upper bound of the first frame.
// In the window it is exec to the line the game prints once its first frame is on the screen
// (`--bench-frames 1`); exec to exit of that run is reported beside it.
// The game binary is the one built beside this benchmark, or $TARVO_BIN. Runs are repeated and
// medians reported, since the machine is shared. Window figures need a DISPLAY (scripts/bench.sh
// starts a virtual one); without one they are skipped.
// The window picks the 3D pass's resolution by itself (full while frames keep 60 fps, lower while
// they miss); the mean scale of each floor is reported beside its frame rate, and the phone's size
// is also played at full resolution throughout (--scene-scale 1), side by side in the same run.
// Ends with the figure lines first_frame_ms_headless, first_frame_ms_window, first_frame_exit_ms_window,
// headless_speed, game_fps_ratio_540x960, game_fps_ratio_1080x1920, game_scene_scale_540x960,
// game_scene_scale_1080x1920, game_fps_ratio_full_1080x1920, window_rss_mb and
// window_driver_libs_mb.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

#ifndef TARVO_GAME_BINARY
#define TARVO_GAME_BINARY "tarvo"
#endif

std::string GameBinary() {
    if (const char* bin = std::getenv("TARVO_BIN"); bin && *bin) return bin;
    return TARVO_GAME_BINARY;
}

bool HaveDisplay() {
    const char* d = std::getenv("DISPLAY");
    return d && *d;
}

struct RunResult {
    double seconds = 0;
    double markerSeconds = -1;  // when the marker line arrived; -1 if it never did
    long maxRssKb = 0;
    int status = -1;
    std::string output;
    double driverLibsMb = 0;  // sampled while it ran
};

// The peak resident size so far, from /proc/PID/status.
long PeakRssKb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// Resident size of the mappings of the graphics driver's libraries, from /proc/PID/smaps.
double DriverLibsMb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
    double kb = 0;
    bool driver = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("Rss:", 0) == 0) {
            if (driver) kb += std::atof(line.c_str() + 4);
            continue;
        }
        // A mapping's header: "start-end perms offset dev inode path".
        std::istringstream fields(line);
        std::string range, perms, offset, dev, inode, path;
        if (!(fields >> range >> perms >> offset >> dev >> inode)) continue;
        if (range.find('-') == std::string::npos || line.find(" kB") != std::string::npos) continue;
        fields >> path;
        driver = path.find("/dri/") != std::string::npos || path.find("libLLVM") != std::string::npos ||
                 path.find("libgallium") != std::string::npos || path.find("swrast") != std::string::npos;
    }
    return kb / 1024.0;
}

constexpr const char* kFirstFrameMarker = "first frame shown\n";

RunResult Run(const std::vector<std::string>& args, bool sampleDriver = false) {
    RunResult result;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    std::string bin = GameBinary();
    argv.push_back(bin.data());
    std::vector<std::string> copy = args;
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    int rc = posix_spawn(&pid, bin.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (rc != 0) {
        close(pipeFds[0]);
        return result;
    }
    if (sampleDriver) {
        // Sample now and then while it runs; the output is small, so the pipe never fills.
        int status = 0;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            result.driverLibsMb = std::max(result.driverLibsMb, DriverLibsMb(pid));
            result.maxRssKb = std::max(result.maxRssKb, PeakRssKb(pid));
            usleep(250000);
        }
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) result.output.append(buffer, n);
        result.status = status;
    } else {
        char buffer[4096];
        for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
            result.output.append(buffer, n);
            if (result.markerSeconds < 0 && result.output.find(kFirstFrameMarker) != std::string::npos)
                result.markerSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        int status = 0;
        struct rusage usage {};
        wait4(pid, &status, 0, &usage);
        result.status = status;
        result.maxRssKb = usage.ru_maxrss;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(pipeFds[0]);
    return result;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) * 0.5;
}

double FigureIn(const std::string& output, const std::string& name) {
    auto at = output.find("figure " + name + " ");
    if (at == std::string::npos) return 0;
    return std::atof(output.c_str() + at + name.size() + 8);
}

struct Figures {
    double headlessMs = 0, windowMs = 0, windowExitMs = 0, speed = 0, fps540 = 0, fps1080 = 0, rssMb = 0,
           driverMb = 0;
    double scale540 = 0, scale1080 = 0, fullFps1080 = 0, fullScale1080 = 0;
} gFigures;

fs::path DataFolder() {
    static fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("tarvo-bench-process-" + std::to_string(::getpid()));
        fs::remove_all(f);
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

constexpr int kRepeats = 7;

// Whole floors in the window take a while; TARVO_BENCH_FLOOR_RUNS sets how many a size (default 2).
int FloorRuns() {
    const char* runs = std::getenv("TARVO_BENCH_FLOOR_RUNS");
    return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 2;
}
constexpr long kFloorFrames = 1700;  // the built-in player's first floor, start screen to boss pose

// Exec to the end of a one-frame run, the median of kRepeats, into `figure`.
void MeasureFirstFrame(benchmark::State& state, const std::vector<std::string>& args, double& figure) {
    Run(args);  // makes the save, so the measured runs only read it
    for (auto _ : state) {
        std::vector<double> ms;
        for (int i = 0; i < kRepeats; ++i) ms.push_back(Run(args).seconds * 1000.0);
        figure = Median(ms);
        state.counters["ms"] = figure;
    }
}

void FirstFrameHeadless(benchmark::State& state) {
    MeasureFirstFrame(state, {"--headless", "--frames", "1", "--data-dir", DataFolder().string()},
                      gFigures.headlessMs);
}

void FirstFrameWindow(benchmark::State& state) {
    if (!HaveDisplay()) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    const std::vector<std::string> args = {"--bench-frames", "1", "--data-dir", DataFolder().string()};
    Run(args);  // makes the save, so the measured runs only read it
    for (auto _ : state) {
        std::vector<double> shown, exited;
        for (int i = 0; i < kRepeats; ++i) {
            RunResult r = Run(args);
            if (r.markerSeconds < 0) {
                state.SkipWithError("the game never said its first frame was shown");
                return;
            }
            shown.push_back(r.markerSeconds * 1000.0);
            exited.push_back(r.seconds * 1000.0);
        }
        gFigures.windowMs = Median(shown);
        gFigures.windowExitMs = Median(exited);
        state.counters["ms"] = gFigures.windowMs;
        state.counters["exit_ms"] = gFigures.windowExitMs;
    }
}

void HeadlessSpeed(benchmark::State& state) {
    constexpr long kFrames = 3600;
    for (auto _ : state) {
        std::vector<double> speed;
        for (int i = 0; i < 3; ++i) {
            fs::path data = DataFolder() / "speed";
            fs::remove_all(data);
            fs::create_directories(data);
            RunResult r = Run({"--headless", "--autoplay", "--frames", std::to_string(kFrames), "--data-dir",
                               data.string()});
            speed.push_back(double(kFrames) / 60.0 / r.seconds);
        }
        gFigures.speed = Median(speed);
        state.counters["x"] = gFigures.speed;
    }
}

void WindowFloor(benchmark::State& state, int width, int height, double& figure, double& scaleFigure,
                 bool rss, const std::vector<std::string>& extra = {}) {
    if (!HaveDisplay()) {
        state.SkipWithError("no DISPLAY");
        return;
    }
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    for (auto _ : state) {
        std::vector<double> ratios, scales;
        for (int i = 0; i < FloorRuns(); ++i) {
            fs::path data = DataFolder() / "window";
            fs::remove_all(data);
            fs::create_directories(data);
            std::vector<std::string> args = {
                "--autoplay", "--window-size", size, "--bench-frames", std::to_string(kFloorFrames),
                "--data-dir", data.string()};
            args.insert(args.end(), extra.begin(), extra.end());
            RunResult r = Run(args, rss);
            ratios.push_back(FigureIn(r.output, "fps_ratio_" + size));
            scales.push_back(FigureIn(r.output, "scene_scale_mean"));
            if (rss) {
                gFigures.rssMb = std::max(gFigures.rssMb, r.maxRssKb / 1024.0);
                gFigures.driverMb = std::max(gFigures.driverMb, r.driverLibsMb);
            }
        }
        figure = Median(ratios);
        scaleFigure = Median(scales);
        state.counters["fps_ratio"] = figure;
        state.counters["scene_scale"] = scaleFigure;
    }
}

}  // namespace

int main(int argc, char** argv) {
    auto once = [](benchmark::internal::Benchmark* b) {
        b->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    once(benchmark::RegisterBenchmark("process/first_frame_headless", FirstFrameHeadless));
    once(benchmark::RegisterBenchmark("process/first_frame_window", FirstFrameWindow));
    once(benchmark::RegisterBenchmark("process/headless_speed", HeadlessSpeed));
    once(benchmark::RegisterBenchmark("process/floor_in_window/1080x1920", [](benchmark::State& s) {
        WindowFloor(s, 1080, 1920, gFigures.fps1080, gFigures.scale1080, false);
    }));
    once(benchmark::RegisterBenchmark("process/floor_in_window/1080x1920_full", [](benchmark::State& s) {
        WindowFloor(s, 1080, 1920, gFigures.fullFps1080, gFigures.fullScale1080, false,
                    {"--scene-scale", "1"});
    }));
    once(benchmark::RegisterBenchmark("process/floor_in_window/540x960", [](benchmark::State& s) {
        WindowFloor(s, 540, 960, gFigures.fps540, gFigures.scale540, true);
    }));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(DataFolder(), ignored);
    std::printf("game binary %s\n", GameBinary().c_str());
    std::printf("figure first_frame_ms_headless %.1f\n", gFigures.headlessMs);
    std::printf("figure first_frame_ms_window %.1f\n", gFigures.windowMs);
    std::printf("figure first_frame_exit_ms_window %.1f\n", gFigures.windowExitMs);
    std::printf("figure headless_speed %.1f\n", gFigures.speed);
    std::printf("figure game_fps_ratio_540x960 %.3f\n", gFigures.fps540);
    std::printf("figure game_fps_ratio_1080x1920 %.3f\n", gFigures.fps1080);
    std::printf("figure game_scene_scale_540x960 %.3f\n", gFigures.scale540);
    std::printf("figure game_scene_scale_1080x1920 %.3f\n", gFigures.scale1080);
    std::printf("figure game_fps_ratio_full_1080x1920 %.3f\n", gFigures.fullFps1080);
    std::printf("figure window_rss_mb %.1f\n", gFigures.rssMb);
    std::printf("figure window_driver_libs_mb %.1f\n", gFigures.driverMb);
    return 0;
}
