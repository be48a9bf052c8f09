#include "FreshMemoryCost.h"

#include <sys/mman.h>
#include <time.h>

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

FreshMemoryCost measureFreshMemoryCost()
{
    FreshMemoryCost cost;
    void *mapped = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return cost;
    auto *block = static_cast<char *>(mapped);
    // As the viewer's textures come: on huge pages where the kernel has them.
    madvise(block, kBytes, MADV_HUGEPAGE);
    cost.firstMsPerMiB = msPerMiBToWrite(block, 1);
    cost.againMsPerMiB = msPerMiBToWrite(block, 2);
    munmap(mapped, kBytes);
    return cost;
}
