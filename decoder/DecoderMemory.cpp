#include "DecoderMemory.h"

#include "DecodeProtocol.h"

#include <IL/il.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <new>

namespace {

std::uint64_t budget = 0;
std::uint64_t inUse = 0;

[[noreturn]] void quitOutOfMemory()
{
    _exit(DecoderOutOfMemory);
}

// Zeroed: several of DevIL's decoders leave part of the image they
// allocate unwritten when a file is damaged, and what the process's memory
// held there before (freed buffers, pointers) would show on screen,
// different on every run. Zeroed, the unwritten part is black every time.
void *ILAPIENTRY allocate(const ILsizei size)
{
    if (budget > 0 && inUse + size > budget)
        quitOutOfMemory();
    void *block = std::calloc(1, size);
    if (!block && size > 0)
        quitOutOfMemory();
    inUse += malloc_usable_size(block);
    return block;
}

void ILAPIENTRY release(const void *block)
{
    if (!block)
        return;
    void *owned = const_cast<void *>(block);
    const std::uint64_t size = malloc_usable_size(owned);
    inUse -= size < inUse ? size : inUse;
    std::free(owned);
}

} // namespace

void quitWhenMemoryRunsOut(std::uint64_t budgetBytes)
{
    budget = budgetBytes;
    ilSetMemory(allocate, release);
    std::set_new_handler(quitOutOfMemory);
}
