#include "DecoderMemory.h"

#include "DecodeProtocol.h"

#include <IL/il.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>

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

// A failed C++ allocation quits as out of memory in every build: a sanitizer
// runtime's own operator new reports one as a fatal error instead, never
// reaching the new handler, and that would read as a crash. The libraries
// the decoder loads take these too.
void *operator new(std::size_t size)
{
    void *block = std::malloc(size > 0 ? size : 1);
    if (!block)
        quitOutOfMemory();
    return block;
}

void *operator new[](std::size_t size)
{
    return operator new(size);
}

void operator delete(void *block) noexcept
{
    std::free(block);
}

void operator delete[](void *block) noexcept
{
    std::free(block);
}

void operator delete(void *block, std::size_t) noexcept
{
    std::free(block);
}

void operator delete[](void *block, std::size_t) noexcept
{
    std::free(block);
}

void quitWhenMemoryRunsOut(std::uint64_t budgetBytes)
{
    budget = budgetBytes;
    ilSetMemory(allocate, release);
}
