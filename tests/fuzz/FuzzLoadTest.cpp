// Every file of the damaged-image corpus through the viewer's load path, the
// isolated decoder: whatever a file does to the decoder, this process lives,
// the decoder crashes only where DevIL is known to, no decode outlasts its
// limit, and the caller's image afterwards either holds a sound picture or
// is what it was before, down to the last byte.
#include "FileBytes.h"
#include "FuzzCorpus.h"

#include "ImageInfo.h"
#include "ImageLoader.h"
#include "IsolatedDecode.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <IL/il.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <set>
#include <string>

namespace {

// What the caller's image holds, the pixels by a checksum over every byte.
struct Held {
    int width = 0;
    int height = 0;
    unsigned format = 0;
    unsigned type = 0;
    std::string info;
    const void *data = nullptr;
    std::uint64_t checksum = 0;

    static Held of(const DecodedImage &image)
    {
        Held held;
        const PixelUpload &upload = image.upload();
        held.width = upload.width;
        held.height = upload.height;
        held.format = upload.format;
        held.type = upload.type;
        held.info = imageInfoText(static_cast<int>(image.shownFormat()), static_cast<int>(image.shownType()));
        held.data = upload.pixels;
        held.checksum = 14695981039346656037ull;   // FNV-1a
        const auto *bytes = static_cast<const unsigned char *>(held.data);
        const std::size_t size = bytes ? std::size_t(held.width) * held.height * 8 : 0;
        for (std::size_t i = 0; i < size; ++i)
            held.checksum = (held.checksum ^ bytes[i]) * 1099511628211ull;
        return held;
    }

    bool operator==(const Held &other) const
    {
        return width == other.width && height == other.height && format == other.format && type == other.type
            && info == other.info && data == other.data && checksum == other.checksum;
    }
};

void PrintTo(const Held &image, std::ostream *out)
{
    *out << image.width << "x" << image.height << " format 0x" << std::hex << image.format << " type 0x"
         << image.type << std::dec << " at " << image.data << " checksum " << image.checksum;
}

// A Loaded result: RGBA half floats, as the texture stores them, and a
// format and type the information box has names for.
void expectSound(const Held &image, const QString &name)
{
    SCOPED_TRACE(name.toStdString());
    EXPECT_GT(image.width, 0);
    EXPECT_GT(image.height, 0);
    EXPECT_EQ(image.format, unsigned(IL_RGBA));
    EXPECT_EQ(image.type, unsigned(IL_HALF));
    EXPECT_NE(image.data, nullptr);
    const std::size_t format = image.info.find("Format: ");
    const std::size_t type = image.info.find("\nType: ");
    EXPECT_TRUE(format == 0 && type != std::string::npos && type > 8 && image.info.size() > type + 7)
        << image.info;
}

// DevIL 1.7.8 cannot deliver these as pictures, however valid the file: a
// Dr. Halo file's palette lives in a separate file DevIL does not read (so the
// viewer gets colour indices it cannot show), and the DCX reader never reads
// the page header's bits per pixel and planes.
const std::set<QString> kFormatsDevilCannotShow = {"cut", "dcx"};

// Every format the open dialog's filters offer, by one extension each.
const QStringList kDialogFormats = {"bmp", "cut", "jpg", "pcd", "pcx", "png", "tga",
                                    "tif", "gif", "dds", "dcx", "psd", "hdr", "exr"};

TEST(FuzzCorpus, IsTheSameForTheSameSeedAndCoversEveryFormat)
{
    QTemporaryDir first;
    QTemporaryDir second;
    QTemporaryDir other;
    ASSERT_TRUE(first.isValid() && second.isValid() && other.isValid());
    const std::vector<CorpusFile> files = writeCorpus(first.path());
    ASSERT_FALSE(files.empty()) << "make_corpus failed";
    const std::vector<CorpusFile> again = writeCorpus(second.path());
    const std::vector<CorpusFile> reseeded = writeCorpus(other.path(), kCorpusSeed + 1);
    ASSERT_EQ(again.size(), files.size());
    ASSERT_EQ(reseeded.size(), files.size());

    int differentUnderAnotherSeed = 0;
    std::map<QString, int> valid;
    std::map<QString, int> damaged;
    std::map<QString, std::set<QString>> kinds;
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_EQ(again[i].name, files[i].name);
        const QByteArray bytes = readFile(files[i].path);
        QFile repeat(again[i].path);
        ASSERT_TRUE(repeat.open(QIODevice::ReadOnly));
        EXPECT_EQ(repeat.readAll(), bytes) << files[i].name.toStdString();
        QFile reseed(reseeded[i].path);
        ASSERT_TRUE(reseed.open(QIODevice::ReadOnly));
        if (reseed.readAll() != bytes)
            ++differentUnderAnotherSeed;
        if (files[i].valid) {
            ++valid[files[i].format];
        } else {
            ++damaged[files[i].format];
            kinds[files[i].format].insert(files[i].name.section('-', 3, 3).section('.', 0, 0));
        }
    }
    EXPECT_GT(differentUnderAnotherSeed, kDamagedFiles * 9 / 10);

    EXPECT_EQ(valid.size(), std::size_t(kDialogFormats.size()));
    for (const QString &format : kDialogFormats) {
        EXPECT_GE(valid[format], 1) << format.toStdString();
        EXPECT_EQ(damaged[format], kDamagedFiles / kDialogFormats.size()) << format.toStdString();
        EXPECT_EQ(kinds[format], (std::set<QString>{"bitflips", "overwrite", "truncated", "extreme", "repeated"}))
            << format.toStdString();
    }
}

TEST(FuzzLoad, EveryFileLeavesTheImageSoundOrAsItWas)
{
    setFuzzDecodeLimits();
    initImageLibrary();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<CorpusFile> corpus = writeCorpus(dir.path());
    ASSERT_GE(corpus.size(), std::size_t(kDamagedFiles + kDialogFormats.size())) << "make_corpus failed";

    OutcomeTally tally;
    OutcomeTally damagedTally;
    DecodedImage image;
    Held before = Held::of(image);
    QElapsedTimer run;
    run.start();
    qint64 slowest = 0;
    for (const CorpusFile &file : corpus) {
        const std::string name = file.name.toStdString();
        QElapsedTimer clock;
        clock.start();
        const DecodeOutcome outcome = loadImageFileIsolated(decoderPath(), file.path, image);
        const qint64 took = clock.elapsed();
        slowest = std::max(slowest, took);
        EXPECT_LT(took, decodeBudgetMs()) << name;
        tally.add(file.format, outcome);
        expectNoCrashOfOurs(file, outcome);
        if (!file.valid)
            damagedTally.add(file.format, outcome);
        if (outcome != DecodeOutcome::Loaded && outcome != DecodeOutcome::Undecodable)
            std::printf("fuzz load: %s %s after %lld ms\n", name.c_str(), outcomeName(outcome),
                        static_cast<long long>(took));

        const Held after = Held::of(image);
        if (outcome == DecodeOutcome::Loaded) {
            expectSound(after, file.name);
            before = after;
        } else {
            EXPECT_EQ(after, before) << name << " (" << outcomeName(outcome) << ")";
        }

        if (file.valid && kFormatsDevilCannotShow.count(file.format)) {
            EXPECT_EQ(outcome, DecodeOutcome::Undecodable) << name;
        } else if (file.valid) {
            EXPECT_EQ(outcome, DecodeOutcome::Loaded) << name;
            EXPECT_EQ(after.width, file.width) << name;
            EXPECT_EQ(after.height, file.height) << name;
        }
    }
    std::printf("%s", tally.summary("fuzz load, valid and damaged").c_str());
    std::printf("%s", damagedTally.summary("fuzz load, damaged only").c_str());
    std::printf("fuzz load: %.1f s for %zu files, slowest decode %.1f s\n", run.elapsed() / 1000.0, corpus.size(),
                slowest / 1000.0);
    EXPECT_EQ(tally.total(), static_cast<int>(corpus.size()));
    // The corpus is worth its name only if damaged files reach decoders'
    // success paths too.
    EXPECT_GT(damagedTally.count(DecodeOutcome::Loaded), kDamagedFiles / 10);
}

} // namespace
