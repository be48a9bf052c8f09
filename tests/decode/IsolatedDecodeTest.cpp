// The viewer's side of decoding in a separate process: whatever the decoder
// does, image 0 changes only for a sound result.
#include "ImageInfo.h"
#include "ImageLoader.h"
#include "IsolatedDecode.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <IL/il.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Sets an environment variable for one test and puts back what was there:
// a sanitizer run sets the memory limit for the whole suite.
class ScopedEnv {
public:
    ScopedEnv(const char *name, const char *value) : name_(name)
    {
        if (const char *old = std::getenv(name)) {
            hadOld_ = true;
            old_ = old;
        }
        setenv(name, value, 1);
    }
    ~ScopedEnv()
    {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *name_;
    bool hadOld_ = false;
    std::string old_;
};

QString binary(const char *name)
{
    return QCoreApplication::applicationDirPath() + "/" + name;
}

class IsolatedDecode : public ::testing::Test {
protected:
    void SetUp() override
    {
        initImageLibrary();
        ASSERT_TRUE(dir.isValid());
        // Something in image 0 to be kept: a 3 x 2 red picture.
        QImage red(3, 2, QImage::Format_RGB888);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(dir.filePath("red.png")));
        PixelUpload upload;
        ASSERT_EQ(loadImageFileIsolated(binary("corvane-decode"), dir.filePath("red.png"), upload),
                  DecodeOutcome::Loaded);
    }

    void expectImage0StillRed()
    {
        ilBindImage(0);
        EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), 3);
        EXPECT_EQ(ilGetInteger(IL_IMAGE_HEIGHT), 2);
        EXPECT_EQ(currentImageInfoText(), "Format: RGB\nType: UBYTE");
        const auto *pixels = ilGetData();
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels[0], 255);
        EXPECT_EQ(pixels[1], 0);
    }

    QString writeFile(const char *name, const QByteArray &content)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    QTemporaryDir dir;
};

TEST_F(IsolatedDecode, LoadsIntoImage0WithTheDecodersPixels)
{
    QImage image(5, 3, QImage::Format_RGB888);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(4, 2, QColor(200, 100, 50));
    // A leading dash must not read as an option to the decoder.
    const QString path = dir.filePath("-odd name ü.png");
    ASSERT_TRUE(image.save(path, "PNG"));
    PixelUpload upload;
    ASSERT_EQ(loadImageFileIsolated(binary("corvane-decode"), path, upload), DecodeOutcome::Loaded);
    EXPECT_EQ(upload.width, 5);
    EXPECT_EQ(upload.height, 3);
    EXPECT_EQ(upload.format, unsigned(IL_RGB));
    EXPECT_EQ(upload.type, unsigned(IL_UNSIGNED_BYTE));
    ilBindImage(0);
    EXPECT_EQ(upload.pixels, ilGetData());
    const auto *bytes = static_cast<const unsigned char *>(upload.pixels);
    EXPECT_EQ(bytes[0], 10);
    EXPECT_EQ(bytes[(2 * 5 + 4) * 3 + 0], 200);  // last pixel of the last row: top row came first
    EXPECT_EQ(ilGetInteger(IL_IMAGE_WIDTH), 5);
}

TEST_F(IsolatedDecode, RealDecoderFailuresLeaveImage0AsItWas)
{
    const struct {
        const char *what;
        QString path;
    } cases[] = {
        {"text named .png", writeFile("notes.png", "not an image at all\n")},
        {"empty file", writeFile("empty.png", "")},
        {"missing file", dir.filePath("missing.png")},
        {"directory", dir.path()},
        {"empty name", QString()},
    };
    for (const auto &c : cases) {
        PixelUpload upload;
        EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), c.path, upload), DecodeOutcome::Undecodable)
            << c.what;
        EXPECT_EQ(upload.pixels, nullptr) << c.what;
        expectImage0StillRed();
    }
}

TEST_F(IsolatedDecode, MisbehavingDecodersLeaveImage0AsItWas)
{
    const struct {
        const char *mode;
        DecodeOutcome outcome;
    } cases[] = {
        {"segfault", DecodeOutcome::Crashed},      {"abort", DecodeOutcome::Crashed},
        {"odd-exit", DecodeOutcome::Crashed},      {"undecodable", DecodeOutcome::Undecodable},
        {"no-output", DecodeOutcome::Unavailable}, {"short-pixels", DecodeOutcome::Unavailable},
        {"lying-count", DecodeOutcome::Unavailable}, {"double", DecodeOutcome::Unavailable},
        {"negative", DecodeOutcome::Unavailable},  {"huge", DecodeOutcome::Unavailable},
    };
    const QString file = writeFile("any.png", "whatever");
    for (const auto &c : cases) {
        ScopedEnv mode("FAKE_DECODER_MODE", c.mode);
        PixelUpload upload;
        EXPECT_EQ(loadImageFileIsolated(binary("fake_decoder"), file, upload), c.outcome) << c.mode;
        EXPECT_EQ(upload.pixels, nullptr) << c.mode;
        expectImage0StillRed();
    }
    ScopedEnv mode("FAKE_DECODER_MODE", "good");
    PixelUpload upload;
    EXPECT_EQ(loadImageFileIsolated(binary("fake_decoder"), file, upload), DecodeOutcome::Loaded);
    EXPECT_EQ(upload.width, 2);
    EXPECT_EQ(static_cast<const unsigned char *>(upload.pixels)[7], 0x7f);
}

TEST_F(IsolatedDecode, DecodersThatRunTooLongAreStopped)
{
    ScopedEnv limit("CORVANE_DECODE_TIME_LIMIT", "1");
    const QString file = writeFile("any.png", "whatever");
    for (const char *mode : {"spin", "sleep"}) {
        ScopedEnv misbehave("FAKE_DECODER_MODE", mode);
        int waits = 0;
        PixelUpload upload;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(loadImageFileIsolated(binary("fake_decoder"), file, upload, [&] { ++waits; }),
                  DecodeOutcome::TimedOut)
            << mode;
        EXPECT_GT(waits, 0) << "the caller keeps control while it waits";
        EXPECT_LT(clock.elapsed(), 30000) << mode;
        expectImage0StillRed();
    }
}

TEST_F(IsolatedDecode, MemoryLimitStopsARunawayAllocation)
{
    // A valid BMP header for 20000 x 20000 pixels: the decoder asks for over
    // a gigabyte before it finds the data missing.
    QByteArray bmp(54, '\0');
    auto put32 = [&](int at, quint32 v) { std::memcpy(bmp.data() + at, &v, 4); };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, 54);
    put32(10, 54);
    put32(14, 40);
    put32(18, 20000);
    put32(22, 20000);
    bmp[26] = 1;
    bmp[28] = 24;
    const QString file = writeFile("huge.bmp", bmp);
    ScopedEnv limit("CORVANE_DECODE_MEMORY_LIMIT", "256");
    PixelUpload upload;
    const DecodeOutcome outcome = loadImageFileIsolated(binary("corvane-decode"), file, upload);
    EXPECT_NE(outcome, DecodeOutcome::Loaded);
    EXPECT_NE(outcome, DecodeOutcome::TimedOut);
    expectImage0StillRed();
}

TEST_F(IsolatedDecode, APictureTheCallerCannotShowIsNotTaken)
{
    QImage image(7, 5, QImage::Format_RGB888);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(dir.filePath("blue.png")));
    ImageShape offered;
    PixelUpload upload;
    EXPECT_EQ(loadImageFileIsolated(binary("corvane-decode"), dir.filePath("blue.png"), upload, {},
                                    [&](const ImageShape &shape) {
                                        offered = shape;
                                        return false;
                                    }),
              DecodeOutcome::Refused);
    EXPECT_EQ(offered.width, 7);
    EXPECT_EQ(offered.height, 5);
    EXPECT_EQ(offered.format, unsigned(IL_RGB));
    EXPECT_EQ(offered.type, unsigned(IL_UNSIGNED_BYTE));
    EXPECT_EQ(upload.pixels, nullptr);
    expectImage0StillRed();
}

TEST_F(IsolatedDecode, AMissingDecoderIsReportedNotFatal)
{
    PixelUpload upload;
    EXPECT_EQ(loadImageFileIsolated(binary("no-such-decoder"), dir.filePath("red.png"), upload),
              DecodeOutcome::Unavailable);
    expectImage0StillRed();
}

} // namespace
