#include "DecoderLimits.h"

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>

namespace {

// A limit already stricter than the one asked for stays: the decoder may
// lower its limits, never raise them.
bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0)
        return false;
    limit.rlim_max = std::min(hard, limit.rlim_max);
    limit.rlim_cur = std::min(soft, limit.rlim_max);
    return setrlimit(resource, &limit) == 0;
}

} // namespace

bool limitDecoder(const DecodeLimits &limits)
{
    // The hard CPU limit sits a little above the soft one: SIGXCPU first,
    // and a kill should the decoder ignore it.
    if (!setLimit(RLIMIT_CPU, limits.timeSeconds, limits.timeSeconds + 2))
        return false;
    // A crash on a damaged file leaves no core behind: it would hold the
    // file's pixels, as large as the picture, wherever the viewer was started.
    if (!setLimit(RLIMIT_CORE, 0, 0))
        return false;
    // A result larger than the viewer would take fails to be written, with
    // an error rather than the signal that would end the decoder mid-write;
    // without this, one write far out would make a sparse file of any size.
    const rlim_t largestFile = static_cast<rlim_t>(largestResultBytes(limits));
    if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || !setLimit(RLIMIT_FSIZE, largestFile, largestFile))
        return false;
#if !defined(__SANITIZE_ADDRESS__)
    // A sanitizer runtime has reserved far more address space than any limit
    // by now; there the budget on DevIL's allocations is the only limit.
    if (limits.memoryMiB > 0 && !setLimit(RLIMIT_AS, limits.memoryBytes(), limits.memoryBytes()))
        return false;
#endif
    return true;
}
