// PNG files through libspng and through DevIL, which read them before: the
// texture's halves compared texel by texel, the format and type the
// information box names, and the verdict on damaged files.
#include "ImageFiles.h"
#include "LoaderTest.h"
#include "PngBuilder.h"
#include "PngReader.h"
#include "ResultHandover.h"

#include <QImage>

#include <IL/il.h>

#include <string>

namespace {

// What the decoder hands over for image 0.
struct HandedOver {
    bool decoded = false;
    int width = 0;
    int height = 0;
    unsigned shownFormat = 0;
    unsigned shownType = 0;
    std::vector<Half> halves;
};

// Reads whichever DevIL image is bound, so callers bind image 0 and decode into it first. The
// halves are written to a vector of its own, which lets a test run a second decoder over image 0
// and still hold the first result. With nothing to hand over, `decoded` stays false and the sizes
// stay 0.
HandedOver image0HandedOver()
{
    HandedOver out;
    HandOverImage image;
    if (!currentImageForHandOver(image))
        return out;
    out.decoded = true;
    out.width = image.rows.width();
    out.height = image.rows.height();
    out.shownFormat = image.shownFormat;
    out.shownType = image.shownType;
    // Four halves a texel, with the cast first so that the product is computed as std::size_t and
    // not as int. At width 13, row 2 starts at half 2 * 13 * 4 = 104.
    out.halves.resize(std::size_t(out.width) * out.height * 4);
    for (int y = 0; y < out.height; ++y)
        image.rows.convertRow(y, out.halves.data() + std::size_t(y) * out.width * 4);
    return out;
}

HandedOver throughDevil(const QByteArray &bytes)
{
    ilBindImage(0);
    const bool decoded = decodeImageBytes("picture.png", bytes);
    return decoded ? image0HandedOver() : HandedOver{};
}

// Built on the array's own storage, so the array has to stay alive and unchanged while the span is
// read.
ByteSpan spanOf(const QByteArray &bytes)
{
    return ByteSpan(reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size()));
}

// `result` is passed out beside the picture because an undecoded HandedOver cannot tell Damaged
// from NotMine. This function tries no second decoder when the reader declines.
HandedOver throughSpng(const QByteArray &bytes, ReadResult &result)
{
    ilBindImage(0);
    result = readPngIntoImage0(spanOf(bytes));
    return result == ReadResult::Decoded ? image0HandedOver() : HandedOver{};
}

// The first texel where the two differ, or "" where they agree.
std::string difference(const HandedOver &expected, const HandedOver &actual)
{
    // Two failures count as agreement: both sides then have size 0 and no halves, and the result
    // is "". Tests that need a picture therefore check `decoded` or the ReadResult as well.
    if (expected.decoded != actual.decoded)
        return expected.decoded ? "only DevIL decoded it" : "only libspng decoded it";
    // Must come before the loop: equal sizes mean equally many halves, which keeps
    // `actual.halves[i]` in range.
    if (expected.width != actual.width || expected.height != actual.height)
        return "sizes differ";
    if (expected.shownFormat != actual.shownFormat || expected.shownType != actual.shownType)
        return "format or type differs";
    for (std::size_t i = 0; i < expected.halves.size(); ++i) {
        if (expected.halves[i] != actual.halves[i]) {
            // Half 70 of a picture 13 wide is texel 17, reported as texel (4, 1) channel 2.
            const std::size_t texel = i / 4;
            return "texel (" + std::to_string(texel % std::size_t(expected.width)) + ", "
                 + std::to_string(texel / std::size_t(expected.width)) + ") channel " + std::to_string(i % 4)
                 + ": DevIL " + std::to_string(expected.halves[i]) + ", libspng " + std::to_string(actual.halves[i]);
        }
    }
    return {};
}

// The casts wrap modulo 256, so red does not simply rise: entry 7 is 7 * 37 = 259, stored as 3,
// which makes the entry (3, 248, 80).
std::vector<Rgb> rampPalette(int entries)
{
    std::vector<Rgb> palette;
    for (int i = 0; i < entries; ++i)
        palette.push_back({std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i * 11 + 3)});
    return palette;
}

PngPicture picture(int width, int height, int colourType, int bitDepth, bool interlaced = false)
{
    PngPicture p;
    p.width = width;
    p.height = height;
    p.colourType = colourType;
    p.bitDepth = bitDepth;
    p.interlaced = interlaced;
    p.samples = pngSampleRamp(width, height, pngChannels(colourType), bitDepth);
    // One palette entry for each value an index can take, so that no sample points past the end:
    // depth 4 gives 16 entries, 48 bytes. Cases that want a shorter palette cut it afterwards.
    if (colourType == 3) {
        for (int i = 0; i < (1 << bitDepth); ++i)
            p.palette.insert(p.palette.end(), {std::uint8_t(i * 37), std::uint8_t(255 - i), std::uint8_t(i * 11 + 3)});
    }
    return p;
}

// A transparency colour that some pixels of the picture have: the samples
// of pixel `pixel`, as 16-bit big-endian values.
PngPicture withTransparentPixel(PngPicture p, int pixel)
{
    const int channels = pngChannels(p.colourType);
    for (int c = 0; c < channels; ++c) {
        // A tRNS colour takes two bytes a channel whatever the bit depth, so an 8-bit sample 0xAB
        // becomes 00 AB. `pixel` has to lie inside the picture.
        const std::uint16_t sample = p.samples[std::size_t(pixel) * channels + c];
        p.transparency.push_back(std::uint8_t(sample >> 8));
        p.transparency.push_back(std::uint8_t(sample & 0xff));
    }
    // The same colour again further on, so that more than one pixel is clear.
    for (int c = 0; c < channels; ++c)
        p.samples[p.samples.size() - std::size_t(channels) + c] = p.samples[std::size_t(pixel) * channels + c];
    return p;
}

// Works on its own copy of the picture. pngFile writes these chunks ahead of PLTE and IDAT, which
// is where PNG requires gAMA, sRGB and sBIT to stand.
PngPicture withChunk(PngPicture p, const char *type, QByteArray data)
{
    p.ancillary.emplace_back(type, data);
    return p;
}

struct PngCase {
    std::string what;
    QByteArray bytes;
};

// The suite's PNG fixtures and every layout a PNG file can have.
std::vector<PngCase> pngCases(const QString &directory)
{
    std::vector<PngCase> cases = {
        {"Qt's RGB", png24(asymmetricPicture())},
        {"Qt's RGB gradient", png24(gradientPicture(24, 20))},
        {"Qt's 16-bit grey", pngGrey16(3, 2, {0, 1, 256, 32768, 65534, 65535})},
        {"Qt's palette", pngPalette(3, 2, rampPalette(6), {0, 1, 2, 3, 4, 5})},
    };
    // The factors keep every channel within 0 to 255 (240, 240 and 55 at the far corner), so the
    // 15 pixels have 15 different colours.
    QImage colours(5, 3, QImage::Format_RGB32);
    for (int y = 0; y < colours.height(); ++y)
        for (int x = 0; x < colours.width(); ++x)
            colours.setPixel(x, y, qRgb(x * 60, y * 120, 255 - x * 50));
    QImage withAlpha = colours.convertToFormat(QImage::Format_ARGB32);
    withAlpha.setPixel(1, 1, qRgba(10, 20, 30, 40));
    QImage palette = colours.convertToFormat(QImage::Format_Indexed8);
    QVector<QRgb> table = palette.colorTable();
    // Alpha follows red, so the entries range from clear to nearly opaque: red 0 gives 0, red 60
    // gives 180, and red 120 gives 360, which wraps to 104.
    for (QRgb &entry : table)
        entry = qRgba(qRed(entry), qGreen(entry), qBlue(entry), (qRed(entry) * 3) % 256);
    QImage translucentPalette = palette;
    translucentPalette.setColorTable(table);
    cases.push_back({"Qt's RGBA", pngBytes(withAlpha)});
    cases.push_back({"Qt's grey", pngBytes(colours.convertToFormat(QImage::Format_Grayscale8))});
    cases.push_back({"Qt's RGBA 16-bit", pngBytes(withAlpha.convertToFormat(QImage::Format_RGBA64))});
    cases.push_back({"Qt's palette of 15", pngBytes(palette)});
    cases.push_back({"Qt's translucent palette", pngBytes(translucentPalette)});
    const QByteArray rgb = asymmetricPicture().packedRgb();
    std::vector<std::uint16_t> rgb16;
    // The cast to std::uint8_t keeps bytes above 127 from turning negative where char is signed.
    // Multiplying by 257 repeats the byte and the 1 makes the two halves differ: 0x12 becomes
    // 0x1213. A byte of 255 gives 65536, which wraps to 0.
    for (char c : rgb)
        rgb16.push_back(std::uint16_t(std::uint8_t(c) * 257 + 1));
    cases.push_back({"DevIL's RGB", devilEncoded(directory + "/rgb8.png", IL_PNG, 3, 2, 3, IL_RGB,
                                                 IL_UNSIGNED_BYTE, rgb.constData())});
    cases.push_back({"DevIL's RGB 16-bit", devilEncoded(directory + "/rgb16.png", IL_PNG, 3, 2, 3, IL_RGB,
                                                        IL_UNSIGNED_SHORT, rgb16.data())});

    // The 15 pairs of colour type and bit depth that PNG allows: indices stop at 8 bits, and types
    // with several channels start there.
    const struct {
        int colourType;
        std::vector<int> depths;
    } layouts[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto &layout : layouts) {
        for (int depth : layout.depths) {
            const std::string name = "type " + std::to_string(layout.colourType) + " depth " + std::to_string(depth);
            // 13 x 11 leaves every interlace pass a ragged edge.
            cases.push_back({name, pngFile(picture(13, 11, layout.colourType, depth))});
            cases.push_back({name + " interlaced", pngFile(picture(13, 11, layout.colourType, depth, true))});
            // Only the first of the seven passes holds a pixel; the other six add nothing to the
            // data, not even a filter byte.
            cases.push_back({name + " one pixel interlaced", pngFile(picture(1, 1, layout.colourType, depth, true))});
            // Only grey and RGB take a single transparent colour. In a palette file tRNS lists
            // alphas by entry, and types 4 and 6 have an alpha channel already.
            if (layout.colourType == 0 || layout.colourType == 2) {
                cases.push_back({name + " with a transparency colour",
                                 pngFile(withTransparentPixel(picture(13, 11, layout.colourType, depth), 5))});
                cases.push_back({name + " with a transparency colour, interlaced",
                                 pngFile(withTransparentPixel(picture(9, 7, layout.colourType, depth, true), 2))});
            }
        }
    }

    // 100 alphas for 256 entries; PNG treats the entries past the list as opaque. The values wrap
    // after entry 51, which gets 255: entry 52 is 260, stored as 4.
    PngPicture translucent = picture(13, 11, 3, 8);
    for (int i = 0; i < 100; ++i)
        translucent.transparency.push_back(std::uint8_t(i * 5));
    cases.push_back({"palette with fewer alphas than entries", pngFile(translucent)});
    translucent.interlaced = true;
    cases.push_back({"palette with alphas, interlaced", pngFile(translucent)});
    PngPicture fourBitTranslucent = picture(13, 11, 3, 4, true);
    fourBitTranslucent.transparency = {0, 128, 255};
    cases.push_back({"4-bit palette with alphas, interlaced", pngFile(fourBitTranslucent)});
    // Keeps 40 of the 256 entries while the samples still reach 255, so many pixels name an entry
    // that is not there.
    PngPicture shortPalette = picture(13, 11, 3, 8);
    shortPalette.palette.resize(40 * 3);
    cases.push_back({"indices past the palette's end", pngFile(shortPalette)});
    // In an RGB file PLTE is only a hint for displays with few colours; the pixels hold their
    // colours directly and must not be looked up in it.
    PngPicture suggested = withTransparentPixel(picture(13, 11, 2, 8), 5);
    suggested.palette = {1, 2, 3, 4, 5, 6};
    cases.push_back({"RGB with a suggested palette and a transparency colour", pngFile(suggested)});

    // gAMA holds the gamma times 100000 as a big-endian 32-bit number: 0x186a0 is 100000 and
    // 0xb18f is 45455. The lengths are given because the bytes begin with NULs, where a plain
    // string would end.
    const QByteArray gamma1("\x00\x01\x86\xa0", 4);        // 1.0
    const QByteArray gamma045("\x00\x00\xb1\x8f", 4);      // 1 / 2.2
    cases.push_back({"gamma 1.0", pngFile(withChunk(picture(13, 11, 2, 8), "gAMA", gamma1))});
    cases.push_back({"gamma 1/2.2, 16-bit", pngFile(withChunk(picture(13, 11, 6, 16), "gAMA", gamma045))});
    cases.push_back({"gamma, palette", pngFile(withChunk(picture(13, 11, 3, 8), "gAMA", gamma045))});
    cases.push_back({"sRGB", pngFile(withChunk(picture(13, 11, 2, 8), "sRGB", QByteArray(1, '\0')))});
    // sBIT has one byte for each channel, so three here, four for RGBA and one for grey.
    cases.push_back({"significant bits 5 of 8",
                     pngFile(withChunk(picture(13, 11, 2, 8), "sBIT", QByteArray("\x05\x05\x05", 3)))});
    cases.push_back({"significant bits 10 of 16, with alpha",
                     pngFile(withChunk(picture(13, 11, 6, 16), "sBIT", QByteArray("\x0a\x0a\x0a\x0a", 4)))});
    cases.push_back({"significant bits 3 of 8, grey",
                     pngFile(withChunk(picture(13, 11, 0, 8), "sBIT", QByteArray("\x03", 1)))});
    // The length 10 counts the NUL that parts the keyword from its text: 5 + 1 + 4.
    cases.push_back({"text before the pixels", pngFile(withChunk(picture(13, 11, 2, 8), "tEXt", QByteArray("Title\0Ramp", 10)))});
    return cases;
}

} // namespace

class PngAgreesWithDevil : public LoaderTest {};

TEST_F(PngAgreesWithDevil, EveryLayoutShowsTheSameHalvesFormatAndType)
{
    const std::vector<PngCase> cases = pngCases(dir.path());
    for (const PngCase &png : cases) {
        SCOPED_TRACE(png.what);
        ASSERT_FALSE(png.bytes.isEmpty());
        const HandedOver devil = throughDevil(png.bytes);
        ReadResult result = ReadResult::NotMine;
        const HandedOver spng = throughSpng(png.bytes, result);
        // Needed beside the comparison, which also finds no difference when both decoders fail.
        EXPECT_TRUE(devil.decoded);
        // libspng itself, not DevIL standing in for it.
        EXPECT_EQ(result, ReadResult::Decoded);
        EXPECT_EQ(difference(devil, spng), "");
    }
}

namespace {

// `at` is the offset of a chunk's length field, with four bytes there to read. The casts stop a
// byte above 127 from spreading its sign over the higher bits.
qsizetype chunkLength(const QByteArray &file, qsizetype at)
{
    return qsizetype(std::uint8_t(file[at])) << 24 | qsizetype(std::uint8_t(file[at + 1])) << 16
         | qsizetype(std::uint8_t(file[at + 2])) << 8 | qsizetype(std::uint8_t(file[at + 3]));
}

// The file with the `index`th chunk's type and data replaced, its checksum
// made to agree.
QByteArray withChunkReplaced(const QByteArray &file, int index, const QByteArray &type, const QByteArray &data)
{
    // Starts behind the 8-byte signature. A chunk takes 12 bytes besides its data (length, type
    // and checksum, 4 each), so IHDR with its 13 bytes of data puts chunk 1 at 8 + 25 = 33.
    qsizetype at = 8;
    for (int i = 0; i < index; ++i)
        at += 12 + chunkLength(file, at);
    return file.left(at) + pngChunk(type, data) + file.mid(at + 12 + chunkLength(file, at));
}

// The 13 data bytes of an IHDR. Nothing is checked, so that headers PNG forbids can be built, and
// the sides are unsigned to allow values past 2^31.
QByteArray ihdr(std::uint32_t width, std::uint32_t height, int depth, int colourType, int interlace = 0)
{
    QByteArray data;
    for (std::uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(char(value >> shift & 0xff));
    return data.append(char(depth)).append(char(colourType)).append('\0').append('\0').append(char(interlace));
}

// The last byte of the only IDAT chunk, the end of the zlib stream's own
// checksum, changed; the chunk's checksum made to agree.
QByteArray withAdlerDamaged(const QByteArray &file)
{
    // The search finds the chunk's type, and the length field stands 4 bytes before it. The data
    // then begins 8 bytes after `idat`.
    const qsizetype idat = file.indexOf("IDAT") - 4;
    QByteArray data = file.mid(idat + 8, chunkLength(file, idat));
    // Flipping one bit changes the byte whatever its value, and pngChunk then computes a matching
    // chunk checksum, which leaves only the zlib one wrong.
    data[data.size() - 1] = char(data[data.size() - 1] ^ 1);
    return file.left(idat) + pngChunk("IDAT", data) + file.mid(idat + 12 + chunkLength(file, idat));
}

} // namespace

TEST_F(PngAgreesWithDevil, BothTurnDownDamagedFiles)
{
    const QByteArray good = pngFile(picture(13, 11, 2, 8));
    const QByteArray palette = pngFile(picture(13, 11, 3, 4));
    // Chunks: 0 IHDR, 1 IDAT, 2 IEND; a palette file has its PLTE at 1.
    const qsizetype idat = good.indexOf("IDAT");
    QByteArray badIdatChecksum = good;
    // IEND without data takes the last 12 bytes, so the 13th from the end is the last byte of
    // IDAT's checksum.
    badIdatChecksum[good.size() - 13] = char(badIdatChecksum[good.size() - 13] ^ 1);
    QByteArray badHeaderChecksum = good;
    // IHDR's checksum begins at 8 (signature) + 4 (length) + 4 (type) + 13 (data) = 29.
    badHeaderChecksum[29] = char(badHeaderChecksum[29] ^ 0x40);
    QByteArray badDeflate = good;
    // `idat` points at the type here, so the data begins at +4 and the deflate stream, after
    // zlib's 2-byte header, at +6.
    badDeflate[idat + 10] = char(badDeflate[idat + 10] ^ 0xff);
    PngPicture fewerRows = picture(13, 11, 2, 8);
    // The samples still cover 11 rows, but pngFile writes only the first six: 6 * 40 = 240 bytes,
    // where the header put in below promises 440.
    fewerRows.height = 6;
    const QByteArray sixRows = pngFile(fewerRows);
    const QByteArray tooFewRows = withChunkReplaced(sixRows, 0, "IHDR", ihdr(13, 11, 8, 2));
    // The first 33 bytes are the signature and IHDR; the rest resumes at IDAT's length field,
    // which drops PLTE.
    const QByteArray noPalette = palette.left(33) + palette.mid(palette.indexOf("IDAT") - 4);

    // Headers replaced through withChunkReplaced carry correct checksums, so it is their values
    // that have to be turned down. ZZZZ counts as critical because its first letter is a capital.
    const std::vector<PngCase> damaged = {
        {"a wrong IDAT checksum", badIdatChecksum},
        {"a wrong IHDR checksum", badHeaderChecksum},
        {"compressed data that does not inflate", badDeflate},
        {"a wrong checksum of the compressed data", withAdlerDamaged(good)},
        {"cut inside IDAT", good.left(idat + 20)},
        {"pixels for fewer rows than the header says", tooFewRows},
        {"width 0", withChunkReplaced(good, 0, "IHDR", ihdr(0, 11, 8, 2))},
        {"height 0", withChunkReplaced(good, 0, "IHDR", ihdr(13, 0, 8, 2))},
        {"width past 2^31", withChunkReplaced(good, 0, "IHDR", ihdr(0x80000001u, 11, 8, 2))},
        {"bit depth 3", withChunkReplaced(good, 0, "IHDR", ihdr(13, 11, 3, 0))},
        {"RGB of 4 bits", withChunkReplaced(good, 0, "IHDR", ihdr(13, 11, 4, 2))},
        {"colour type 5", withChunkReplaced(good, 0, "IHDR", ihdr(13, 11, 8, 5))},
        {"interlace method 2", withChunkReplaced(good, 0, "IHDR", ihdr(13, 11, 8, 2, 2))},
        {"palette image without a palette", noPalette},
        {"no IDAT", good.left(idat - 4) + pngChunk("IEND", {})},
        {"an unknown critical chunk", good.left(idat - 4) + pngChunk("ZZZZ", "x") + good.mid(idat - 4)},
        {"the signature and header alone", good.left(33)},
    };
    for (const PngCase &png : damaged) {
        SCOPED_TRACE(png.what);
        ReadResult result = ReadResult::NotMine;
        EXPECT_FALSE(throughSpng(png.bytes, result).decoded);
        // Either NotMine or Damaged will do; which of them a case gives is left open.
        EXPECT_NE(result, ReadResult::Decoded);
        EXPECT_FALSE(throughDevil(png.bytes).decoded);
        // Nor through every decoder in turn, as the decoder process reads it.
        ilBindImage(0);
        EXPECT_FALSE(decodeWithEveryDecoder("picture.png", png.bytes));
    }
}

// Wherever a file ends, the decoders in turn give DevIL's verdict and, for
// a picture, DevIL's halves.
TEST_F(PngAgreesWithDevil, FilesCutShortAtEveryByteGetDevilsVerdict)
{
    PngPicture interlacedPalette = picture(9, 7, 3, 2, true);
    interlacedPalette.transparency = {0, 90};
    const QByteArray files[] = {pngFile(withChunk(picture(9, 7, 6, 16, true), "gAMA", QByteArray("\0\1\x86\xa0", 4))),
                                pngFile(interlacedPalette)};
    for (const QByteArray &file : files) {
        // Runs from the empty file to the whole one, so the last round compares complete pictures.
        for (qsizetype size = 0; size <= file.size(); ++size) {
            SCOPED_TRACE("cut to " + std::to_string(size) + " of " + std::to_string(file.size()) + " bytes");
            const QByteArray cut = file.left(size);
            const HandedOver devil = throughDevil(cut);
            ilBindImage(0);
            const HandedOver everyDecoder =
                decodeWithEveryDecoder("picture.png", cut) ? image0HandedOver() : HandedOver{};
            EXPECT_EQ(difference(devil, everyDecoder), "");
        }
    }
}

// Past the memory libspng may keep for the chunks besides the pixels.
TEST_F(PngAgreesWithDevil, AFileOfManyMegabytesIsLibspngs)
{
    PngPicture large = picture(1024, 1024, 6, 16);
    // Stored rows keep the file large: 1024 rows of 1 + 1024 * 8 bytes are 8389632, just over the
    // 8388608 asserted below.
    large.compressionLevel = 0;
    const QByteArray bytes = pngFile(large);
    ASSERT_GT(bytes.size(), 8 << 20);
    const HandedOver devil = throughDevil(bytes);
    ReadResult result = ReadResult::NotMine;
    const HandedOver spng = throughSpng(bytes, result);
    EXPECT_EQ(result, ReadResult::Decoded);
    EXPECT_EQ(difference(devil, spng), "");
}

TEST_F(PngAgreesWithDevil, AHeaderOverThePixelLimitIsRefusedUnread)
{
    // 20000 x 20000 is within the side limit and over the pixel count.
    const QByteArray huge = withChunkReplaced(pngFile(picture(13, 11, 2, 8)), 0, "IHDR", ihdr(20000, 20000, 8, 2));
    ReadResult result = ReadResult::NotMine;
    throughSpng(huge, result);
    // The 20000 x 20000 header asks for 400 million pixels while IDAT still holds 13 x 11.
    // Damaged, not NotMine, shows that the reader recognised the file as its own and refused it.
    EXPECT_EQ(result, ReadResult::Damaged);
}
