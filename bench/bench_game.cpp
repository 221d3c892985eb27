// The shipped game, headless, as a player gets it: the built-in player plays the shipped floors from
// a fresh save, one fixed 1/60 s frame after another, and every frame is timed and its heap
// allocations counted.
// The event stream is on and written to a file, as the shipped game runs it.
// Allocations are counted at malloc itself, so every allocator underneath is seen: operator new (and
// so the JSON library), Bullet's btAlignedAlloc and btAlloc, and plain malloc; and Bullet's recycling
// pool counts each block it carves new. Only the frame thread
// is counted; work handed to other threads (the save's writer, sound synthesis) is not frame work.
// The frames of a scene load (the frame that loads and the one after it, whose first-frame hooks
// meet every new object) are left out of the steady figures and give the reload time instead.
// The physics ratio is our layer's whole physics step against the Bullet step inside it, on the
// shipped floors' own worlds.
// Each frame's wall time is set beside the frame thread's own CPU time and its context switches: on
// a loaded machine a frame can take long on the wall clock without doing more work, because the
// thread was preempted (involuntary switches) or waited for something (voluntary ones). The worst
// frames by each clock are listed with what they did (floor, frames since its load, allocations, and
// the game events of that frame, taken from a second, identical run).
// Ends with the figure lines game_frame_p50_share, game_frame_p99_share, game_frame_max_share
// (shares of the 16.7 ms frame in wall time), the same three in thread CPU time
// (game_frame_cpu_*), game_frame_allocs (per steady frame), reload_ms and physics_step_ratio.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/GameApp.h"
#include "flow/RegisterTypes.h"
#include "kit/SaveManager.h"
#include "platform/core/EventStream.h"
#include "platform/core/Log.h"
#include "platform/physics/BulletMemory.h"
#include "platform/physics/PhysicsWorld.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace {
// Set on the frame thread only; other threads never count.
thread_local bool tCounting = false;
thread_local long tAllocations = 0;

// With TARVO_BENCH_ALLOCATIONS=N set, every steady frame's allocations have their call stacks
// taken; at the end the N most frequent distinct stacks are printed with their counts, resolved to
// functions and lines by addr2line (a build with -g1 gives the lines). Nothing here allocates.
constexpr int kTraceDepth = 40;
constexpr int kFrameTraceCap = 1024;
constexpr int kDistinctCap = 2048;
struct Trace {
    void* frames[kTraceDepth];
    int depth;
};
struct DistinctStack {
    Trace trace;
    long count;
    long firstFrame;
};
Trace gFrameTraces[kFrameTraceCap];
DistinctStack gDistinct[kDistinctCap];
int gDistinctCount = 0, gTraceWanted = 0, gFrameTraceCount = 0;
long gUntraced = 0, gFrameUntraced = 0;
thread_local bool tInTrace = false;

void Counted() {
    ++tAllocations;
    if (!gTraceWanted || tInTrace) return;
    if (gFrameTraceCount == kFrameTraceCap) {
        ++gFrameUntraced;
        return;
    }
    tInTrace = true;
    Trace& t = gFrameTraces[gFrameTraceCount++];
    t.depth = backtrace(t.frames, kTraceDepth);
    tInTrace = false;
}

// The frame's stacks count once the frame turns out to be a steady one.
void KeepFrameTraces(long frame) {
    gUntraced += gFrameUntraced;
    for (int i = 0; i < gFrameTraceCount; ++i) {
        const Trace& t = gFrameTraces[i];
        int found = -1;
        for (int d = 0; d < gDistinctCount && found < 0; ++d) {
            const Trace& o = gDistinct[d].trace;
            if (o.depth == t.depth && std::equal(t.frames, t.frames + t.depth, o.frames)) found = d;
        }
        if (found >= 0) {
            ++gDistinct[found].count;
        } else if (gDistinctCount < kDistinctCap) {
            gDistinct[gDistinctCount++] = {t, 1, frame};
        } else {
            ++gUntraced;
        }
    }
}

// Frames resolved by addr2line, one run per module (counting is over by then, so this may allocate):
// "function at file:line", inlined callers below it; the module and offset where it knows nothing.
std::map<void*, std::string> ResolveFrames() {
    std::map<std::string, std::vector<std::pair<void*, unsigned long>>> byModule;
    std::map<void*, std::string> names;
    for (int d = 0; d < std::min(gDistinctCount, gTraceWanted); ++d)
        for (int f = 1; f < gDistinct[d].trace.depth; ++f) {
            void* address = gDistinct[d].trace.frames[f];
            if (names.count(address)) continue;
            Dl_info info{};
            // A return address points after its call; one byte back is inside the call's line.
            char* at = static_cast<char*>(address) - 1;
            if (!dladdr(at, &info) || !info.dli_fname) {
                names[address] = "?";
                continue;
            }
            auto offset = static_cast<unsigned long>(at - static_cast<char*>(info.dli_fbase));
            names[address] = std::string(info.dli_fname) + "+0x" + [&] {
                char hex[32];
                std::snprintf(hex, sizeof hex, "%lx", offset);
                return std::string(hex);
            }();
            byModule[info.dli_fname].push_back({address, offset});
        }
    for (auto& [module, frames] : byModule) {
        std::string command = "addr2line -C -f -i -p -a -e '" + module + "'";
        for (auto& [address, offset] : frames) {
            char hex[32];
            std::snprintf(hex, sizeof hex, " 0x%lx", offset);
            command += hex;
        }
        command += " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) continue;
        std::string all;
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) all.append(buffer, n);
        pclose(pipe);
        // Each address starts a line "0xOFFSET: function at file:line"; inlined callers follow.
        size_t index = 0, at = 0;
        std::string current;
        auto flush = [&] {
            if (index > 0 && index <= frames.size() && current.find("??") != 0)
                names[frames[index - 1].first] = current;
        };
        while (at < all.size()) {
            size_t end = all.find('\n', at);
            if (end == std::string::npos) end = all.size();
            std::string line = all.substr(at, end - at);
            at = end + 1;
            if (line.rfind("0x", 0) == 0 && line.find(": ") != std::string::npos) {
                flush();
                ++index;
                current = line.substr(line.find(": ") + 2);
            } else if (!line.empty()) {
                current += "\n      " + line;
            }
        }
        flush();
    }
    return names;
}

void PrintTraces() {
    if (!gTraceWanted) return;
    std::sort(gDistinct, gDistinct + gDistinctCount,
              [](const DistinctStack& a, const DistinctStack& b) { return a.count > b.count; });
    long total = gUntraced;
    for (int d = 0; d < gDistinctCount; ++d) total += gDistinct[d].count;
    std::map<void*, std::string> names = ResolveFrames();
    std::fprintf(stderr, "%ld allocations in steady frames, %d distinct stacks (%ld not traced)\n", total,
                 gDistinctCount, gUntraced);
    for (int d = 0; d < std::min(gDistinctCount, gTraceWanted); ++d) {
        std::fprintf(stderr, "-- %ld allocations from this stack, first in frame %ld:\n", gDistinct[d].count,
                     gDistinct[d].firstFrame);
        // The first frame is the counting malloc itself.
        for (int f = 1; f < gDistinct[d].trace.depth; ++f)
            std::fprintf(stderr, "    %s\n", names[gDistinct[d].trace.frames[f]].c_str());
    }
}
}  // namespace

extern "C" {
void* malloc(size_t size) {
    if (tCounting) Counted();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    if (tCounting) Counted();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    if (tCounting) Counted();
    return __libc_realloc(p, size);
}
void* memalign(size_t alignment, size_t size) {
    if (tCounting) Counted();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    if (tCounting) Counted();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    if (tCounting) Counted();
    void* p = __libc_memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* p) {
    __libc_free(p);
}
}

namespace {

namespace fs = std::filesystem;
constexpr double kFrameMs = 1000.0 / 60.0;
constexpr long kFrames = 7000;  // about three floors of the built-in player
constexpr std::size_t kWorstListed = 8;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// The frame thread's context switches so far: preempted (involuntary) and waiting (voluntary).
struct Switches {
    long preempted = 0, waited = 0;
};
Switches ThreadSwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nivcsw, usage.ru_nvcsw};
}

// One steady frame as measured.
struct FrameRecord {
    long frame = 0;      // the run's frame number, from 0
    int floor = 0;       // the save's level while it ran
    long sinceLoad = 0;  // frames since the last scene load's frames ended
    double wallMs = 0, cpuMs = 0;
    long allocs = 0;
    Switches switches;
};

struct Figures {
    double p50 = 0, p99 = 0, max = 0;           // shares of a 60 Hz frame, wall time
    double cpuP50 = 0, cpuP99 = 0, cpuMax = 0;  // the same in the frame thread's own CPU time
    double allocsPerFrame = 0;
    long framesWithAllocs = 0, maxAllocs = 0, steadyFrames = 0;
    double reloadMs = 0;
    double physicsRatio = 0;
    int floorsPlayed = 0;
    std::vector<FrameRecord> worstWall, worstCpu;
    std::map<long, std::vector<std::string>> eventsOf;  // the worst frames' game events
} gFigures;

double Percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    auto i = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

// A fresh data folder each run, so that every run plays the same frames from the same first save.
fs::path FreshDataFolder() {
    fs::path data = fs::temp_directory_path() / ("tarvo-bench-game-" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    return data;
}

Tarvo::CommandLine Options(const fs::path& data) {
    Tarvo::CommandLine options;
    options.headless = true;
    options.autoplay = true;
    options.dataDir = data.string();
    // The shipped game runs with its event stream, and writing it is frame work.
    options.eventsFile = (data / "events.jsonl").string();
    return options;
}

std::vector<FrameRecord> WorstBy(std::vector<FrameRecord> frames, double FrameRecord::*clock) {
    std::size_t n = std::min(kWorstListed, frames.size());
    std::partial_sort(frames.begin(), frames.begin() + static_cast<long>(n), frames.end(),
                      [clock](const FrameRecord& a, const FrameRecord& b) { return a.*clock > b.*clock; });
    frames.resize(n);
    return frames;
}

// The "event" field of a line of the stream.
std::string EventType(std::string_view line) {
    constexpr std::string_view key = "\"event\":\"";
    const std::size_t at = line.find(key);
    if (at == std::string_view::npos) return "?";
    const std::size_t from = at + key.size();
    return std::string(line.substr(from, line.find('"', from) - from));
}

// Plays the same run again and keeps the event types of `wanted` frames.
// The game is deterministic under the built-in player, so frame N is the same frame as measured.
std::map<long, std::vector<std::string>> EventsOfFrames(const std::set<long>& wanted) {
    std::map<long, std::vector<std::string>> events;
    if (wanted.empty()) return events;
    fs::path data = FreshDataFolder();
    long current = -1;
    {
        Tarvo::GameApp app;
        std::string error;
        if (!app.Start(Options(data), error)) return events;
        app.World().MakeCurrent();
        eng::EventStream::SetWriter([&](std::string_view line) {
            if (wanted.count(current)) events[current].push_back(EventType(line));
        });
        for (long f = 0; f <= *wanted.rbegin(); ++f) {
            current = f;
            app.Frame(1.0f / 60.0f);
        }
        current = -1;
        app.Quit();
    }
    fs::remove_all(data);
    return events;
}

void PlayFloors(benchmark::State& state) {
    for (auto _ : state) {
        fs::path data = FreshDataFolder();
        std::vector<FrameRecord> steady;
        steady.reserve(kFrames);
        std::vector<double> loadMs;
        loadMs.reserve(64);
        eng::PhysicsStepProfile physics{};
        {
            Tarvo::GameApp app;
            std::string error;
            if (!app.Start(Options(data), error)) {
                state.SkipWithError(error.c_str());
                return;
            }
            double lastSinceLoad = -1;
            long loadFramesLeft = 1;  // the first frame after Start meets every object
            long sinceLoad = 0;
            for (long f = 0; f < kFrames; ++f) {
                tAllocations = 0;
                gFrameTraceCount = 0;
                gFrameUntraced = 0;
                const int floor = Brantik::SaveManager::currentSave().level;
                tCounting = true;
                const Switches switchesStart = ThreadSwitches();
                const double cpuStart = ThreadCpuMs();
                auto start = std::chrono::steady_clock::now();
                app.Frame(1.0f / 60.0f);
                auto end = std::chrono::steady_clock::now();
                const double cpuMs = ThreadCpuMs() - cpuStart;
                const Switches switchesEnd = ThreadSwitches();
                tCounting = false;
                double ms = std::chrono::duration<double, std::milli>(end - start).count();
                double sinceLoadSeconds = eng::Time::TimeSinceSceneLoad();
                if (sinceLoadSeconds < lastSinceLoad) {
                    loadFramesLeft = 2;
                    ++gFigures.floorsPlayed;
                }
                lastSinceLoad = sinceLoadSeconds;
                if (loadFramesLeft > 0) {
                    // The load frame and the frame after it together are what a reload costs.
                    if (loadFramesLeft == 2 || loadMs.empty())
                        loadMs.push_back(ms);
                    else
                        loadMs.back() += ms;
                    --loadFramesLeft;
                    sinceLoad = 0;
                    continue;
                }
                KeepFrameTraces(f);
                steady.push_back({f,
                                  floor,
                                  sinceLoad++,
                                  ms,
                                  cpuMs,
                                  tAllocations,
                                  {switchesEnd.preempted - switchesStart.preempted,
                                   switchesEnd.waited - switchesStart.waited}});
            }
            if (auto* world = app.World().FindService<eng::PhysicsWorld>()) physics = world->StepProfile();
            app.Quit();
        }
        fs::remove_all(data);
        std::vector<double> wall, cpu;
        long total = 0;
        for (const FrameRecord& r : steady) {
            wall.push_back(r.wallMs);
            cpu.push_back(r.cpuMs);
            total += r.allocs;
            if (r.allocs) ++gFigures.framesWithAllocs;
            gFigures.maxAllocs = std::max(gFigures.maxAllocs, r.allocs);
        }
        gFigures.steadyFrames = static_cast<long>(steady.size());
        gFigures.allocsPerFrame = steady.empty() ? 0 : double(total) / double(steady.size());
        gFigures.p50 = Percentile(wall, 0.5) / kFrameMs;
        gFigures.p99 = Percentile(wall, 0.99) / kFrameMs;
        gFigures.max = Percentile(wall, 1.0) / kFrameMs;
        gFigures.cpuP50 = Percentile(cpu, 0.5) / kFrameMs;
        gFigures.cpuP99 = Percentile(cpu, 0.99) / kFrameMs;
        gFigures.cpuMax = Percentile(cpu, 1.0) / kFrameMs;
        gFigures.worstWall = WorstBy(steady, &FrameRecord::wallMs);
        gFigures.worstCpu = WorstBy(steady, &FrameRecord::cpuMs);
        // The first entry is the start's first frame, not a reload.
        if (loadMs.size() > 1) loadMs.erase(loadMs.begin());
        gFigures.reloadMs = Percentile(loadMs, 0.5);
        // The listeners' share is the game's own work on the reports, not the physics layer's.
        gFigures.physicsRatio = physics.bulletSeconds > 0
                                    ? (physics.totalSeconds - physics.listenerSeconds) / physics.bulletSeconds
                                    : 0;
        state.counters["p50_share"] = gFigures.p50;
        state.counters["p99_share"] = gFigures.p99;
        state.counters["allocs"] = gFigures.allocsPerFrame;
    }
    std::set<long> wanted;
    for (const auto* list : {&gFigures.worstWall, &gFigures.worstCpu})
        for (const FrameRecord& r : *list) wanted.insert(r.frame);
    gFigures.eventsOf = EventsOfFrames(wanted);
}

void PrintWorst(const char* title, const std::vector<FrameRecord>& frames) {
    std::printf("%s (shares of 16.7 ms):\n", title);
    for (const FrameRecord& r : frames) {
        std::string events;
        auto it = gFigures.eventsOf.find(r.frame);
        if (it != gFigures.eventsOf.end())
            for (const std::string& e : it->second) events += (events.empty() ? "" : ", ") + e;
        std::printf(
            "  frame %5ld  floor %2d, %4ld frames after its load: wall %.4f, thread cpu %.4f, "
            "switches %ld preempted %ld waited, %ld allocations; events: %s\n",
            r.frame, r.floor, r.sinceLoad, r.wallMs / kFrameMs, r.cpuMs / kFrameMs, r.switches.preempted,
            r.switches.waited, r.allocs, events.empty() ? "none" : events.c_str());
    }
}

// What the worst wall-time frame was: the game's work, or time the thread was off the CPU.
void PrintVerdict() {
    if (gFigures.worstWall.empty()) return;
    const FrameRecord& w = gFigures.worstWall.front();
    const double offCpu = w.wallMs - w.cpuMs;
    std::printf(
        "the slowest frame by the wall clock spent %.0f%% of it on the CPU; %.2f ms it was off the "
        "CPU (%ld times preempted, %ld times waiting)\n",
        w.wallMs > 0 ? 100.0 * w.cpuMs / w.wallMs : 0.0, offCpu, w.switches.preempted, w.switches.waited);
    // Off the CPU with no switch the guest's scheduler saw: a virtual machine's CPU was taken away.
    if (offCpu > 0.5 && w.switches.preempted == 0 && w.switches.waited == 0)
        std::printf(
            "with no context switch in that frame, the time off the CPU went to the host (steal time)\n");
}

}  // namespace

int main(int argc, char** argv) {
    Tarvo::flow::RegisterTypes();
    eng::Log::SetEchoToStderr(false);
    // Bullet's pool growing is an allocation too, though it calls no malloc.
    eng::SetBulletMemoryGrowthHook([] {
        if (tCounting) Counted();
    });
    if (const char* wanted = std::getenv("TARVO_BENCH_ALLOCATIONS"))
        gTraceWanted = std::max(std::atoi(wanted), 0);
    benchmark::RegisterBenchmark("game/shipped_floors_autoplay", PlayFloors)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintTraces();
    std::printf("steady frames %ld, reloads %d, frames that allocate %ld, most in one frame %ld\n",
                gFigures.steadyFrames, gFigures.floorsPlayed, gFigures.framesWithAllocs, gFigures.maxAllocs);
    PrintWorst("slowest frames by the wall clock", gFigures.worstWall);
    PrintWorst("slowest frames by the frame thread's CPU time", gFigures.worstCpu);
    PrintVerdict();
    std::printf("figure game_frame_p50_share %.4f\n", gFigures.p50);
    std::printf("figure game_frame_p99_share %.4f\n", gFigures.p99);
    std::printf("figure game_frame_max_share %.4f\n", gFigures.max);
    std::printf("figure game_frame_cpu_p50_share %.4f\n", gFigures.cpuP50);
    std::printf("figure game_frame_cpu_p99_share %.4f\n", gFigures.cpuP99);
    std::printf("figure game_frame_cpu_max_share %.4f\n", gFigures.cpuMax);
    std::printf("figure game_frame_allocs %.3f\n", gFigures.allocsPerFrame);
    std::printf("figure reload_ms %.2f\n", gFigures.reloadMs);
    std::printf("figure physics_step_ratio %.3f\n", gFigures.physicsRatio);
    return 0;
}
