// Every file of the damaged-image corpus through the viewer's load path, the
// isolated decoder: whatever a file does to the decoder, this process lives,
// no decode outlasts its limit, and DevIL's image 0 afterwards either holds a
// picture its format and type describe exactly or is what it was before,
// down to the last byte.
#include "FileBytes.h"
#include "FuzzCorpus.h"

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

namespace {

// Sizes as the GL pixel-transfer rules give them, kept apart from the code
// under test on purpose.
int componentsOf(int format)
{
    switch (format) {
    case IL_LUMINANCE:
    case IL_ALPHA:
        return 1;
    case IL_LUMINANCE_ALPHA:
        return 2;
    case IL_RGB:
    case IL_BGR:
        return 3;
    case IL_RGBA:
    case IL_BGRA:
        return 4;
    default:
        return 0;
    }
}

int bytesOf(int type)
{
    switch (type) {
    case IL_BYTE:
    case IL_UNSIGNED_BYTE:
        return 1;
    case IL_SHORT:
    case IL_UNSIGNED_SHORT:
    case IL_HALF:
        return 2;
    case IL_INT:
    case IL_UNSIGNED_INT:
    case IL_FLOAT:
        return 4;
    default:
        return 0;
    }
}

// What image 0 holds, the pixels by a checksum over every byte DevIL says
// it has.
struct Image0 {
    int width = 0;
    int height = 0;
    int depth = 0;
    int format = 0;
    int type = 0;
    int bytesPerPixel = 0;
    int bytesPerComponent = 0;
    int sizeOfData = 0;
    const void *data = nullptr;
    std::uint64_t checksum = 0;

    static Image0 now()
    {
        ilBindImage(0);
        Image0 image;
        image.width = ilGetInteger(IL_IMAGE_WIDTH);
        image.height = ilGetInteger(IL_IMAGE_HEIGHT);
        image.depth = ilGetInteger(IL_IMAGE_DEPTH);
        image.format = ilGetInteger(IL_IMAGE_FORMAT);
        image.type = ilGetInteger(IL_IMAGE_TYPE);
        image.bytesPerPixel = ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL);
        image.bytesPerComponent = ilGetInteger(IL_IMAGE_BPC);
        image.sizeOfData = ilGetInteger(IL_IMAGE_SIZE_OF_DATA);
        image.data = ilGetData();
        image.checksum = 14695981039346656037ull;   // FNV-1a
        const auto *bytes = static_cast<const unsigned char *>(image.data);
        for (int i = 0; bytes && i < image.sizeOfData; ++i)
            image.checksum = (image.checksum ^ bytes[i]) * 1099511628211ull;
        return image;
    }

    bool operator==(const Image0 &other) const
    {
        return width == other.width && height == other.height && depth == other.depth && format == other.format
            && type == other.type && bytesPerPixel == other.bytesPerPixel
            && bytesPerComponent == other.bytesPerComponent && sizeOfData == other.sizeOfData
            && data == other.data && checksum == other.checksum;
    }
};

void PrintTo(const Image0 &image, std::ostream *out)
{
    *out << image.width << "x" << image.height << "x" << image.depth << " format 0x" << std::hex << image.format
         << " type 0x" << image.type << std::dec << " " << image.sizeOfData << " bytes at " << image.data
         << " checksum " << image.checksum;
}

// A Loaded result: the upload and image 0 tell the same story, and the
// format and type account for exactly the bytes image 0 holds.
void expectSound(const PixelUpload &upload, const Image0 &image, const QString &name)
{
    SCOPED_TRACE(name.toStdString());
    EXPECT_TRUE(isUploadable(upload.format, upload.type));
    EXPECT_GT(upload.width, 0);
    EXPECT_GT(upload.height, 0);
    EXPECT_EQ(upload.width, image.width);
    EXPECT_EQ(upload.height, image.height);
    EXPECT_EQ(image.depth, 1);
    EXPECT_EQ(static_cast<int>(upload.format), image.format);
    EXPECT_EQ(static_cast<int>(upload.type), image.type);
    const int components = componentsOf(image.format);
    const int bytes = bytesOf(image.type);
    EXPECT_GT(components * bytes, 0);
    EXPECT_EQ(image.bytesPerPixel, components * bytes);
    EXPECT_EQ(image.bytesPerComponent, bytes);
    EXPECT_EQ(static_cast<std::int64_t>(image.sizeOfData),
              std::int64_t(image.width) * image.height * components * bytes);
    EXPECT_NE(upload.pixels, nullptr);
    EXPECT_EQ(upload.pixels, image.data);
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

TEST(FuzzLoad, EveryFileLeavesImage0SoundOrAsItWas)
{
    setFuzzDecodeLimits();
    initImageLibrary();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<CorpusFile> corpus = writeCorpus(dir.path());
    ASSERT_GE(corpus.size(), std::size_t(kDamagedFiles + kDialogFormats.size())) << "make_corpus failed";

    OutcomeTally tally;
    OutcomeTally damagedTally;
    Image0 before = Image0::now();
    QElapsedTimer run;
    run.start();
    qint64 slowest = 0;
    for (const CorpusFile &file : corpus) {
        const std::string name = file.name.toStdString();
        PixelUpload upload;
        QElapsedTimer clock;
        clock.start();
        const DecodeOutcome outcome = loadImageFileIsolated(decoderPath(), file.path, upload);
        const qint64 took = clock.elapsed();
        slowest = std::max(slowest, took);
        EXPECT_LT(took, decodeBudgetMs()) << name;
        tally.add(file.format, outcome);
        if (!file.valid)
            damagedTally.add(file.format, outcome);
        if (outcome != DecodeOutcome::Loaded && outcome != DecodeOutcome::Undecodable)
            std::printf("fuzz load: %s %s after %lld ms\n", name.c_str(), outcomeName(outcome),
                        static_cast<long long>(took));

        EXPECT_EQ(ilGetInteger(IL_CUR_IMAGE), 0) << name;
        const Image0 after = Image0::now();
        if (outcome == DecodeOutcome::Loaded) {
            expectSound(upload, after, file.name);
            before = after;
        } else {
            EXPECT_EQ(after, before) << name << " (" << outcomeName(outcome) << ")";
            EXPECT_EQ(upload.pixels, nullptr) << name;
        }

        if (file.valid && kFormatsDevilCannotShow.count(file.format)) {
            EXPECT_EQ(outcome, DecodeOutcome::Undecodable) << name;
        } else if (file.valid) {
            EXPECT_EQ(outcome, DecodeOutcome::Loaded) << name;
            EXPECT_EQ(upload.width, file.width) << name;
            EXPECT_EQ(upload.height, file.height) << name;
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
