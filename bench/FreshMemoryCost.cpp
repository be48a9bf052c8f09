#include "FreshMemoryCost.h"

#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

namespace {
constexpr std::size_t kBytes = std::size_t(256) << 20;

double nowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double msPerMiBToWrite(char *block, char value)
{
    const double start = nowMs();
    std::memset(block, value, kBytes);
    return (nowMs() - start) / double(kBytes >> 20);
}
} // namespace

// Measured in a child process: a process's peak resident size passes on to
// the programs it starts, and this bench starts the ones whose peaks it
// reports.
FreshMemoryCost measureFreshMemoryCost()
{
    FreshMemoryCost cost;
    int ends[2];
    if (pipe(ends) != 0)
        return cost;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        FreshMemoryCost measured;
        void *mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) {
            auto *block = static_cast<char *>(mapped);
            // As the viewer's textures come: on huge pages where the kernel has them.
            madvise(block, kBytes, MADV_HUGEPAGE);
            measured.firstMsPerMiB = msPerMiBToWrite(block, 1);
            measured.againMsPerMiB = msPerMiBToWrite(block, 2);
        }
        const bool written = write(ends[1], &measured, sizeof measured) == static_cast<ssize_t>(sizeof measured);
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    if (child > 0) {
        if (read(ends[0], &cost, sizeof cost) != static_cast<ssize_t>(sizeof cost))
            cost = FreshMemoryCost{};
        waitpid(child, nullptr, 0);
    }
    close(ends[0]);
    return cost;
}
