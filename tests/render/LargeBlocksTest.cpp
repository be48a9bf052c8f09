// Large aligned blocks, the software driver's textures among them, come on
// huge pages, and the allocation still keeps posix_memalign's contract.
#include "PanePair.h"
#include "zpvGLWidget.h"
#include "zpvViewer.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    bool advisedHuge = false;
    long anonHugeKiB = 0;
};

// The process's mappings as the kernel tells them.
std::vector<Mapping> mappings()
{
    std::vector<Mapping> found;
    QFile smaps("/proc/self/smaps");
    if (!smaps.open(QIODevice::ReadOnly))
        return found;
    for (const QByteArray &line : smaps.readAll().split('\n')) {
        const int dash = line.indexOf('-');
        const int space = line.indexOf(' ');
        bool startOk = false;
        bool endOk = false;
        if (dash > 0 && space > dash) {
            const std::uintptr_t start = line.left(dash).toULongLong(&startOk, 16);
            const std::uintptr_t end = line.mid(dash + 1, space - dash - 1).toULongLong(&endOk, 16);
            if (startOk && endOk) {
                found.push_back({start, end, false, 0});
                continue;
            }
        }
        if (found.empty())
            continue;
        if (line.startsWith("VmFlags:"))
            found.back().advisedHuge = line.mid(8).split(' ').contains("hg");
        else if (line.startsWith("AnonHugePages:"))
            found.back().anonHugeKiB = line.mid(14).trimmed().split(' ').value(0).toLong();
    }
    return found;
}

// The mapping that holds the block's middle: the advice begins at its first
// whole page, so the C library's header before it lies in a mapping of its own.
Mapping mappingOf(const void *block, std::size_t bytes)
{
    const auto at = reinterpret_cast<std::uintptr_t>(block) + bytes / 2;
    for (const Mapping &mapping : mappings()) {
        if (at >= mapping.start && at < mapping.end)
            return mapping;
    }
    return {};
}

bool kernelGivesHugePages()
{
    QFile enabled("/sys/kernel/mm/transparent_hugepage/enabled");
    return enabled.open(QIODevice::ReadOnly) && !enabled.readAll().contains("[never]");
}

TEST(LargeBlocks, KeepTheAlignedAllocationsContract)
{
    struct Case {
        std::size_t alignment;
        std::size_t bytes;
        int expected;
    };
    const Case cases[] = {
        {sizeof(void *), 1, 0},
        {64, 1000, 0},
        // Not a multiple of the alignment, as some callers ask.
        {1024, 1008, 0},
        {4096, std::size_t(40) << 20, 0},
        {std::size_t(2) << 20, std::size_t(64) << 20, 0},
        {64, 0, 0},
        {0, 64, EINVAL},
        {sizeof(void *) / 2, 64, EINVAL},
        {24, 64, EINVAL},
        // Rounded up to the alignment, past the largest size.
        {4096, SIZE_MAX - 10, ENOMEM},
#ifndef __SANITIZE_ADDRESS__
        // The address sanitizer stops the program at such a request instead.
        {64, SIZE_MAX - 4096, ENOMEM},
#endif
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("alignment " + std::to_string(c.alignment) + ", bytes " + std::to_string(c.bytes));
        void *block = reinterpret_cast<void *>(std::uintptr_t(0x1234));
        const int result = posix_memalign(&block, c.alignment, c.bytes);
        EXPECT_EQ(result, c.expected);
        if (result != 0) {
            EXPECT_EQ(block, reinterpret_cast<void *>(std::uintptr_t(0x1234))) << "a failure leaves the pointer";
            continue;
        }
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % c.alignment, 0u);
        // Usable to its last byte.
        if (c.bytes > 0)
            std::memset(block, 0x5a, c.bytes);
        std::free(block);
    }
}

TEST(LargeBlocks, OnlyBlocksTooLargeForTheHeapAreAdvised)
{
    const std::size_t kLarge = std::size_t(48) << 20;
    const std::size_t kSmall = std::size_t(1) << 20;
    void *large = nullptr;
    void *small = nullptr;
    ASSERT_EQ(posix_memalign(&large, 64, kLarge), 0);
    ASSERT_EQ(posix_memalign(&small, 64, kSmall), 0);
    EXPECT_TRUE(mappingOf(large, kLarge).advisedHuge);
    EXPECT_FALSE(mappingOf(small, kSmall).advisedHuge) << "a block the heap may hold among small ones is left alone";
    if (kernelGivesHugePages()) {
        std::memset(large, 1, kLarge);
        EXPECT_GT(mappingOf(large, kLarge).anonHugeKiB, 0);
    }
    std::free(large);
    std::free(small);
}

// The texture storage made for a 4096 x 4096 picture is such a block when the
// driver keeps textures in the process: the software one, which the tests
// run on. A driver that allocated them some other way would lose the pages.
TEST(LargeBlocks, TheSoftwareDriversPictureStorageIsAdvised)
{
    zpvViewer viewer;
    PanePair panes;
    ASSERT_NO_FATAL_FAILURE(panes.open(viewer, {64, 64, 32, false}));
    ASSERT_TRUE(panes.right->makeCurrent());
    ASSERT_TRUE(viewer.glReady());
    const QByteArray renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    if (!renderer.contains("llvmpipe"))
        GTEST_SKIP() << "textures live in the graphics card's memory: " << renderer.constData();

    // Of the 128 MiB, all but the page the C library's header shares.
    const std::uintptr_t storageBytes = std::uintptr_t(4096) * 4096 * 8 - 4096;
    auto advisedLarge = [&] {
        int count = 0;
        for (const Mapping &mapping : mappings())
            count += mapping.advisedHuge && mapping.end - mapping.start >= storageBytes;
        return count;
    };
    const int before = advisedLarge();
    ASSERT_TRUE(viewer.prepareStorage(4096, 4096));
    glFinish();
    EXPECT_EQ(advisedLarge(), before + 1);
    viewer.dropPreparedStorage();
    glFinish();
#ifndef __SANITIZE_ADDRESS__
    // The address sanitizer holds freed blocks back a while, on purpose.
    EXPECT_EQ(advisedLarge(), before) << "the block goes with the storage";
#endif
}

} // namespace
