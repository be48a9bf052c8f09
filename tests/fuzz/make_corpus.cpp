// make_corpus <output dir> <seed> <count>: writes small valid images in every
// format the open dialog offers, then <count> damaged copies of them, spread
// evenly over the formats. The same seed gives the same files.
//
// Valid images:   seed-<ext>-<variant>-<width>x<height>.<ext>
// Damaged copies: damaged-<number>-<ext>-<damage>.<ext>
#include "Damage.h"
#include "ImageFiles.h"
#include "SeedImages.h"

#include <QDir>

#include <IL/il.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace {

// In the order of the open dialog's filters.
const char *const kFormats[] = {"bmp", "cut", "jpg", "pcd", "pcx", "png", "tga",
                                "tif", "gif", "dds", "dcx", "psd", "hdr", "exr"};
constexpr int kFormatCount = sizeof kFormats / sizeof kFormats[0];

// A number must fill the whole argument: an empty string, trailing characters as in 12x, and a
// leading minus, which strtoul would wrap to a huge value, are all refused.
bool readNumber(const char *text, unsigned long &value)
{
    char *end = nullptr;
    value = std::strtoul(text, &end, 10);
    return *text != '\0' && *text != '-' && *end == '\0';
}

} // namespace

int main(int argc, char **argv)
{
    unsigned long seedValue = 0;
    unsigned long count = 0;
    if (argc != 4 || !readNumber(argv[2], seedValue) || !readNumber(argv[3], count)) {
        std::fprintf(stderr, "usage: make_corpus <output dir> <seed> <count>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "make_corpus: cannot create %s\n", argv[1]);
        return 1;
    }

    // DevIL has to be initialised before makeSeedImages uses its encoders. Without
    // IL_FILE_OVERWRITE it refuses to save over a file that already exists.
    ilInit();
    ilEnable(IL_FILE_OVERWRITE);
    const std::vector<SeedImage> seeds = makeSeedImages(dir.path());
    if (seeds.empty()) {
        std::fprintf(stderr, "make_corpus: DevIL could not write a seed image\n");
        return 1;
    }

    std::map<QString, std::vector<const SeedImage *>> byFormat;
    for (const SeedImage &seed : seeds) {
        const QString name = QString("seed-%1-%2-%3x%4.%1")
                                 .arg(seed.extension, seed.variant)
                                 .arg(seed.width)
                                 .arg(seed.height);
        if (!writeFile(dir.filePath(name), seed.bytes))
            return 1;
        // These pointers lead into seeds, which must therefore neither grow nor go away while
        // byFormat is in use.
        byFormat[seed.extension].push_back(&seed);
    }
    // A missing format gets an empty list from operator[] and stops the run here, so the remainder
    // by candidates.size() below never divides by zero.
    for (const char *format : kFormats) {
        if (byFormat[format].empty()) {
            std::fprintf(stderr, "make_corpus: no seed image for .%s\n", format);
            return 1;
        }
    }

    // One generator serves both the choice of seed and the damage, so each file depends on the
    // draws before it; another draw in between would change all later files.
    std::mt19937 random(static_cast<std::mt19937::result_type>(seedValue));
    for (unsigned long i = 0; i < count; ++i) {
        const QString format = kFormats[i % kFormatCount];
        // The format changes with each file, the damage after each full round of formats: with 14
        // formats, file 30 is a jpg (30 % 14 = 2) with damage kind 2 (30 / 14).
        const auto kind = static_cast<DamageKind>(i / kFormatCount % kDamageKinds);
        const std::vector<const SeedImage *> &candidates = byFormat[format];
        const SeedImage &seed = *candidates[random() % candidates.size()];
        const QString name = QString("damaged-%1-%2-%3.%2")
                                 .arg(i, 4, 10, QChar('0'))
                                 .arg(format, damageName(kind));
        if (!writeFile(dir.filePath(name), damage(seed, kind, random)))
            return 1;
    }
    std::printf("make_corpus: %zu valid and %lu damaged files in %s\n", seeds.size(), count, argv[1]);
    return 0;
}
