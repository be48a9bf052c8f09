// What it costs the decoder to confine itself, once per file: the empty
// namespaces, the system call filter, and the two together as the decoder
// does it, each timed inside a fresh child process as the decoder is one.
// The floor is starting and reaping a child that does nothing, measured in
// the same run, so that the figures can be read against what a decoder
// process costs anyway on this machine at this moment. Wall-clock time
// includes waits inside the kernel; CPU time is what stays readable on a
// busy machine, where a child may lose its processor in the middle.
#include "DecoderConfinement.h"
#include "EmptyNamespaces.h"
#include "SyscallFilter.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double cpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Wall-clock and CPU milliseconds; negative when the step failed.
struct Sample {
    double wall;
    double cpu;
};

// Runs `step` in a new child and returns how long it took there.
Sample timeInChild(const std::function<bool()> &step)
{
    int report[2];
    if (pipe(report) != 0)
        return {-1, -1};
    const pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        const auto start = Clock::now();
        const double cpuStart = cpuMilliseconds();
        const bool done = step();
        Sample sample{millisecondsSince(start), cpuMilliseconds() - cpuStart};
        if (!done)
            sample = {-1, -1};
        const bool written = write(report[1], &sample, sizeof sample) == sizeof sample;
        _exit(written ? 0 : 1);
    }
    close(report[1]);
    Sample sample{-1, -1};
    if (child < 0 || read(report[0], &sample, sizeof sample) != sizeof sample)
        sample = {-1, -1};
    close(report[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    return sample;
}

// The floor: a child that does nothing, timed from its start to its reaping.
Sample timeChildStart()
{
    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    if (child < 0)
        return {-1, -1};
    rusage usage{};
    wait4(child, nullptr, 0, &usage);
    const double cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
                     + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return {millisecondsSince(start), cpu};
}

struct Figures {
    double median;
    double p90;
};

Figures summarise(std::vector<double> samples)
{
    if (samples.empty())
        return {-1, -1};
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 9 / 10]};
}

} // namespace

int main()
{
    constexpr int kRuns = 200;
    const struct {
        const char *what;
        std::function<Sample()> sample;
    } measures[] = {
        {"floor: start and reap a child", timeChildStart},
        {"empty namespaces (user, mount, network)", [] { return timeInChild(enterEmptyNamespaces); }},
        {"system call filter, no new privileges",
         [] { return timeInChild([] { return installDecoderSyscallFilter(getpid()); }); }},
        {"confining as the decoder does (both)", [] { return timeInChild(confineDecoder); }},
    };
    std::printf("Confining the decoder: %d runs each in a fresh child (goal: under 1 ms a file)\n", kRuns);
    std::printf("  %-42s %23s %23s\n", "", "wall median / p90 ms", "CPU median / p90 ms");
    double floor = 0;
    for (const auto &measure : measures) {
        std::vector<double> wall;
        std::vector<double> cpu;
        int failures = 0;
        for (int run = 0; run < kRuns; ++run) {
            const Sample sample = measure.sample();
            if (sample.wall < 0) {
                ++failures;
                continue;
            }
            wall.push_back(sample.wall);
            cpu.push_back(sample.cpu);
        }
        const Figures w = summarise(wall);
        const Figures c = summarise(cpu);
        if (floor == 0)
            floor = w.median;
        std::printf("  %-42s %10.3f / %10.3f %10.3f / %10.3f   wall %5.3f x floor", measure.what, w.median, w.p90,
                    c.median, c.p90, floor > 0 ? w.median / floor : 0.0);
        if (failures)
            std::printf("  (%d refused by the kernel)", failures);
        std::printf("\n");
    }
    return 0;
}
