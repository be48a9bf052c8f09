// Linked into the programs that hold pictures on the GPU, not into the
// renderer's library: it takes the place of the C library's posix_memalign
// for the whole process, which only a program may decide.
//
// A software driver keeps a texture in the process's own memory, allocated
// aligned and zeroed at once: 128 MiB for a 4096 x 4096 picture of RGBA
// halves, whose 32,768 first-touch faults of 4 KiB cost a fresh texture about
// 100 ms on the window's thread, several times its upload. Asked for huge
// pages, the kernel faults the same block in 64 pieces of 2 MiB. The C
// library backs only its own heap by them (its tunable, read at start-up from
// the environment, which a program cannot set for itself), so the blocks come
// from here: the C library's own aligned allocation, advised.
//
// Only blocks too large for the C library's heap are advised: those are
// mappings of their own, which end with the block, so the advice reaches no
// small allocation. Where the kernel keeps huge pages for no one, the advice
// changes nothing.
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>
#include <unistd.h>

namespace {
// Above the C library's largest mmap threshold on 64-bit systems (32 MiB),
// which it may raise to as blocks are freed: below it a block may sit in the
// heap, among small ones.
constexpr std::size_t kAdvisedFromBytes = std::size_t(32) << 20;

void adviseHugePages(void *block, std::size_t bytes)
{
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (reinterpret_cast<std::uintptr_t>(block) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(block) + bytes) & ~(page - 1);
    // Advice only: a kernel without it leaves the block as it is.
    if (end > first)
        madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
}
} // namespace

extern "C" int posix_memalign(void **block, std::size_t alignment, std::size_t bytes) noexcept
{
    // The checks posix_memalign makes and aligned_alloc does not.
    if (alignment < sizeof(void *) || (alignment & (alignment - 1)) != 0)
        return EINVAL;
    // aligned_alloc takes only whole multiples of the alignment, which
    // posix_memalign's callers need not ask for (a 1008-byte block aligned to
    // 1 KiB, say): the block is rounded up to one.
    const std::size_t whole = (bytes + alignment - 1) & ~(alignment - 1);
    if (whole < bytes)
        return ENOMEM;
    void *const made = std::aligned_alloc(alignment, whole);
    if (!made)
        return ENOMEM;
    if (bytes >= kAdvisedFromBytes)
        adviseHugePages(made, bytes);
    *block = made;
    return 0;
}
