/*
 * Builds small, well-formed images in the formats under test and records where their header fields
 * and chunks lie, so that damage can be aimed at them. makeSeedImages computes synthetic pixels,
 * has DevIL or a helper encode them, and hands the finished bytes to a map function that walks
 * them; the GIF, DCX, CUT and PCD builders instead note offsets while they assemble the bytes.
 * Bytes that would differ between runs, such as a TIFF's time stamp, are overwritten with
 * constants. DevIL's settings are global, so the order of encodings matters, and one empty
 * encoding empties the whole list. repairChecksums serves the step after damage, when a PNG's CRCs
 * no longer match.
 */
#include "SeedImages.h"

#include "DecoderCases.h"
#include "GifLzwWriter.h"
#include "LittleEndian.h"

#include "ImageFiles.h"

#include <QDir>
#include <QFileInfo>

#include <IL/il.h>

#include <array>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>

namespace {

// ---- byte order -------------------------------------------------------------

void putBe32At(QByteArray &out, qsizetype at, std::uint32_t value)
{
    // The highest byte goes first: shifts of 24, 16, 8 and 0 turn 0x0000000D into 00 00 00 0D. The
    // four bytes are overwritten in place, so they must already exist.
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<char>((value >> (24 - 8 * i)) & 0xff);
}

// Takes the bytes from most to least significant and shifts them in, so for little-endian data it
// walks backwards: 34 12 with length 2 reads 12 first and gives 0x1234. The length may be at most
// 4, or high bytes are shifted out, and the caller must have checked that the range lies inside
// the array.
std::uint32_t readUnsigned(const QByteArray &bytes, qsizetype at, int length, bool bigEndian)
{
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        const qsizetype index = bigEndian ? at + i : at + length - 1 - i;
        value = (value << 8) | static_cast<std::uint8_t>(bytes.at(index));
    }
    return value;
}

std::uint32_t le(const QByteArray &bytes, qsizetype at, int length)
{
    return readUnsigned(bytes, at, length, false);
}

std::uint32_t be(const QByteArray &bytes, qsizetype at, int length)
{
    return readUnsigned(bytes, at, length, true);
}

HeaderField leField(qsizetype offset, qsizetype length, FieldRole role, bool isSigned = false)
{
    return {offset, length, FieldCoding::LittleEndian, isSigned, role};
}

HeaderField beField(qsizetype offset, qsizetype length, FieldRole role, bool isSigned = false)
{
    return {offset, length, FieldCoding::BigEndian, isSigned, role};
}

// ---- pictures ---------------------------------------------------------------

constexpr int kWidth = 13;   // odd, so that every kind of row padding shows
constexpr int kHeight = 7;

QByteArray rgbBytes(int width, int height)
{
    return gradientPicture(width, height).packedRgb();
}

// Alpha falls by 3 per pixel because i counts bytes, not pixels: 255, 252, 249 and so on, wrapping
// after 256 bytes. Neighbouring pixels thus differ in alpha, which a constant value would not
// show. An incomplete triple at the end is dropped.
QByteArray withAlpha(const QByteArray &rgb)
{
    QByteArray out;
    for (int i = 0; i + 2 < rgb.size(); i += 3)
        out.append(rgb.mid(i, 3)).append(static_cast<char>(255 - i % 256));
    return out;
}

// A ramp in steps of 5 that wraps: pixel 51 is 255 and pixel 52 is 4.
QByteArray greyBytes(int width, int height)
{
    QByteArray out;
    for (int i = 0; i < width * height; ++i)
        out.append(static_cast<char>(i * 5 % 256));
    return out;
}

// The step of 997 fills both bytes of a sample, and the product wraps at 65536: sample 65 is
// 64805, sample 66 is 266.
std::vector<std::uint16_t> rgb16Levels(int width, int height)
{
    std::vector<std::uint16_t> out;
    for (int i = 0; i < width * height * 3; ++i)
        out.push_back(static_cast<std::uint16_t>(i * 997 % 65536));
    return out;
}

// Every fifth sample is raised by 3.5, so the picture holds values above 1.0, which an integer
// format could not carry: sample 0 is 3.5, sample 1 is 0.01.
std::vector<float> rgbFloats(int width, int height)
{
    std::vector<float> out;
    for (int i = 0; i < width * height * 3; ++i)
        out.push_back(0.01f * static_cast<float>(i % 97) + (i % 5 == 0 ? 3.5f : 0.0f));
    return out;
}

// Red rises and blue falls over the whole range while green steps by 37, so the entries are
// distinct. Size 4 gives red 0, 85, 170, 255. The size must be at least 2, because size - 1 is the
// divisor.
std::vector<Rgb> palette(int size)
{
    std::vector<Rgb> out;
    for (int i = 0; i < size; ++i)
        out.push_back({static_cast<std::uint8_t>(i * 255 / (size - 1)), static_cast<std::uint8_t>(i * 37 % 256),
                       static_cast<std::uint8_t>(255 - i * 255 / (size - 1))});
    return out;
}

// Results stay below `colours`, so they fit a palette of that size; it must lie between 1 and 256
// to fit a byte. The x * y term keeps rows from being plain shifts of one another: x 5, y 2 gives
// 5 + 6 + 2 = 13, which is index 1 of 4.
std::vector<std::uint8_t> indices(int width, int height, int colours)
{
    std::vector<std::uint8_t> out;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            out.push_back(static_cast<std::uint8_t>((x + 3 * y + x * y / 4) % colours));
    }
    return out;
}

// ---- maps of the formats DevIL writes ---------------------------------------

void mapBmp(SeedImage &seed)
{
    // Offsets of the 14-byte file header followed by the 40-byte info header. Width and height are
    // signed there, a negative height meaning rows stored from the top. The smaller core header
    // has other offsets and goes to mapCoreBmp.
    seed.fields = {leField(2, 4, FieldRole::Size),   leField(10, 4, FieldRole::Offset),
                   leField(14, 4, FieldRole::Size),  leField(18, 4, FieldRole::Width, true),
                   leField(22, 4, FieldRole::Height, true), leField(28, 2, FieldRole::Other),
                   leField(30, 4, FieldRole::Other), leField(34, 4, FieldRole::Size),
                   leField(46, 4, FieldRole::Size)};
    seed.chunks = {{0, 14}, {14, 40}};
    // Whatever lies between the headers' end at byte 54 and the pixel data, such as a colour
    // table, becomes a chunk of its own. A file whose pixels start at 54 has none, and an offset
    // beyond the end of the file is ignored.
    const qsizetype dataOffset = le(seed.bytes, 10, 4);
    if (dataOffset > 54 && dataOffset <= seed.bytes.size())
        seed.chunks.push_back({54, dataOffset - 54});
}

void mapTga(SeedImage &seed)
{
    // DevIL's writer fills the x and y origin from memory it never sets; a
    // corpus made from the same seed must not depend on what was there.
    if (seed.bytes.size() >= 12)
        seed.bytes.replace(8, 4, QByteArray(4, '\0'));
    // The size fields are the id length at 0 and the colour map length at 5; both move the start
    // of the pixels. The image type at 2, depth at 16 and descriptor at 17 choose how they are
    // read.
    seed.fields = {leField(0, 1, FieldRole::Size),   leField(2, 1, FieldRole::Other),
                   leField(5, 2, FieldRole::Size),   leField(12, 2, FieldRole::Width),
                   leField(14, 2, FieldRole::Height), leField(16, 1, FieldRole::Other),
                   leField(17, 1, FieldRole::Other)};
    // The second chunk is 39 bytes, one row of 13 uncompressed 24-bit pixels. In a run-length
    // coded file it is simply the first 39 bytes after the header.
    seed.chunks = {{0, 18}, {18, 3 * kWidth}};
}

// A PCX header at `base`: the window's corners give the size.
void mapPcxAt(SeedImage &seed, qsizetype base)
{
    // The corners are inclusive, so a picture 13 wide starting at 0 stores 12 at offset 8. Offsets
    // 4 and 6 hold the upper left corner, hence the Offset role; 66 is the bytes per line.
    const std::vector<HeaderField> fields = {
        leField(base + 3, 1, FieldRole::Other),  leField(base + 4, 2, FieldRole::Offset),
        leField(base + 6, 2, FieldRole::Offset), leField(base + 8, 2, FieldRole::Width),
        leField(base + 10, 2, FieldRole::Height), leField(base + 65, 1, FieldRole::Other),
        leField(base + 66, 2, FieldRole::Size)};
    // Appended rather than assigned, because dcxSeed calls this once per page on a seed that
    // already has fields for its page table.
    seed.fields.insert(seed.fields.end(), fields.begin(), fields.end());
    seed.chunks.push_back({base, 128});
}

void mapPng(SeedImage &seed)
{
    // Tells repairChecksums that this seed's chunks carry CRCs, which a changed byte would
    // otherwise leave wrong.
    seed.checksums = Checksums::PngChunks;
    // Starts behind the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and
    // a 4-byte CRC, and the length counts the data alone, hence the 12: IHDR has length 13, so the
    // next chunk starts at 8 + 25 = 33.
    for (qsizetype at = 8; at + 12 <= seed.bytes.size();) {
        const qsizetype length = be(seed.bytes, at, 4);
        seed.fields.push_back(beField(at, 4, FieldRole::Size));
        seed.chunks.push_back({at, length + 12});
        if (seed.bytes.mid(at + 4, 4) == "IHDR") {
            // IHDR's data starts 8 bytes into the chunk: width, height, then bit depth at 16,
            // colour type at 17 and interlacing at 20. The compression and filter bytes between
            // them are not listed.
            const std::vector<HeaderField> header = {
                beField(at + 8, 4, FieldRole::Width, true), beField(at + 12, 4, FieldRole::Height, true),
                beField(at + 16, 1, FieldRole::Other), beField(at + 17, 1, FieldRole::Other),
                beField(at + 20, 1, FieldRole::Other)};
            seed.fields.insert(seed.fields.end(), header.begin(), header.end());
        }
        at += length + 12;
    }
}

// The markers C0 to CF start a frame except for three: C4 defines Huffman tables, C8 is reserved
// and CC sets arithmetic coding conditions. Taking one of those for a frame would map a size where
// there is none.
bool isStartOfFrame(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

void mapJpeg(SeedImage &seed)
{
    // Starts behind the two-byte start marker. A segment's length counts its own two bytes but not
    // the marker's two, hence length + 2: a segment at 2 with length 16 is followed by one at 20.
    for (qsizetype at = 2; at + 4 <= seed.bytes.size();) {
        const auto marker = static_cast<std::uint8_t>(seed.bytes.at(at + 1));
        const qsizetype length = be(seed.bytes, at + 2, 2);
        seed.fields.push_back(beField(at + 2, 2, FieldRole::Size));
        if (isStartOfFrame(marker)) {
            // A frame header stores its height before its width, after one byte of sample
            // precision; the last field is the number of components.
            const std::vector<HeaderField> frame = {
                beField(at + 4, 1, FieldRole::Other), beField(at + 5, 2, FieldRole::Height),
                beField(at + 7, 2, FieldRole::Width), beField(at + 9, 1, FieldRole::Other)};
            seed.fields.insert(seed.fields.end(), frame.begin(), frame.end());
        }
        // The coded data after the scan header is not covered by its length, so the walk cannot
        // step over it and ends here. The chunk leaves out the two bytes of the end marker.
        if (marker == 0xDA) {   // the scan runs to the end marker
            seed.chunks.push_back({at, seed.bytes.size() - 2 - at});
            break;
        }
        seed.chunks.push_back({at, length + 2});
        at += length + 2;
    }
}

void mapTiff(SeedImage &seed)
{
    // The first two bytes fix the byte order of the whole file: MM is big-endian, and anything
    // else is taken as little-endian. The fields carry the same coding, so that a new value is
    // written in the file's own order.
    const bool bigEndian = seed.bytes.startsWith("MM");
    const auto field = [bigEndian](qsizetype offset, qsizetype length, FieldRole role) {
        return HeaderField{offset, length, bigEndian ? FieldCoding::BigEndian : FieldCoding::LittleEndian, false,
                           role};
    };
    const qsizetype directory = readUnsigned(seed.bytes, 4, 4, bigEndian);
    seed.fields.push_back(field(4, 4, FieldRole::Offset));
    if (directory <= 0 || directory + 2 > seed.bytes.size())
        return;
    const qsizetype entries = readUnsigned(seed.bytes, directory, 2, bigEndian);
    seed.fields.push_back(field(directory, 2, FieldRole::Size));
    // The directory is a 2-byte entry count, 12 bytes per entry and the 4-byte offset of the next
    // directory: 10 entries make 126 bytes.
    seed.chunks.push_back({directory, 2 + 12 * entries + 4});
    // Tags whose values shape the decode: size, sample layout, compression, and the place and
    // length of the strips. An entry with another tag still has its count mapped, but not its
    // value.
    static const std::map<int, FieldRole> roles = {
        {256, FieldRole::Width}, {257, FieldRole::Height}, {258, FieldRole::Other}, {259, FieldRole::Other},
        {262, FieldRole::Other}, {273, FieldRole::Offset}, {277, FieldRole::Other}, {278, FieldRole::Size},
        {279, FieldRole::Size},  {284, FieldRole::Other}};
    for (qsizetype i = 0; i < entries; ++i) {
        const qsizetype entry = directory + 2 + 12 * i;
        if (entry + 12 > seed.bytes.size())
            break;
        const int tag = static_cast<int>(readUnsigned(seed.bytes, entry, 2, bigEndian));
        const int type = static_cast<int>(readUnsigned(seed.bytes, entry + 2, 2, bigEndian));
        const std::uint32_t count = readUnsigned(seed.bytes, entry + 4, 4, bigEndian);
        seed.fields.push_back(field(entry + 4, 4, FieldRole::Size));
        // Tag 306 is the date and time, 20 ASCII characters with the closing zero. That is too
        // long for the entry's 4-byte value slot, so the slot holds an offset to the text.
        // Replacing 19 characters keeps the zero and the file's length.
        if (tag == 306 && type == 2 && count == 20) {
            // The writer stamps the time of writing; a corpus made from the
            // same seed must not depend on the clock.
            const qsizetype at = readUnsigned(seed.bytes, entry + 8, 4, bigEndian);
            if (at + 19 <= seed.bytes.size())
                seed.bytes.replace(at, 19, "2000:01:01 00:00:00");
        }
        const auto role = roles.find(tag);
        if (role == roles.end())
            continue;
        const int valueBytes = type == 3 ? 2 : 4;   // SHORT or LONG
        // A single SHORT or LONG sits in the value slot itself, a SHORT in its first two bytes in
        // either byte order. Other entries are mapped as offsets: three SHORT sample depths need 6
        // bytes and so are stored elsewhere.
        if (count == 1 && (type == 3 || type == 4))
            seed.fields.push_back(field(entry + 8, valueBytes, role->second));
        else
            seed.fields.push_back(field(entry + 8, 4, FieldRole::Offset));
    }
}

void mapDds(SeedImage &seed)
{
    seed.fields = {leField(4, 4, FieldRole::Size),    leField(8, 4, FieldRole::Other),
                   leField(12, 4, FieldRole::Height), leField(16, 4, FieldRole::Width),
                   leField(20, 4, FieldRole::Size),   leField(24, 4, FieldRole::Size),
                   leField(28, 4, FieldRole::Size),   leField(76, 4, FieldRole::Size),
                   leField(80, 4, FieldRole::Other),  leField(84, 4, FieldRole::Other),
                   leField(88, 4, FieldRole::Size)};
    // 128 is the 4-byte magic and the 124-byte header. The two chunks behind it start at the same
    // place because one map serves both seeds: a DXT1 block has 8 bytes, a DXT5 block 16.
    seed.chunks = {{0, 128}, {128, 8}, {128, 16}};
}

void mapPsd(SeedImage &seed)
{
    seed.fields = {beField(4, 2, FieldRole::Other),   beField(12, 2, FieldRole::Size),
                   beField(14, 4, FieldRole::Height), beField(18, 4, FieldRole::Width),
                   beField(22, 2, FieldRole::Other),  beField(24, 2, FieldRole::Other)};
    seed.chunks = {{0, 26}};
    // Colour mode data, image resources, layers and masks: each a length and
    // what it counts; then the compression of the merged image.
    qsizetype at = 26;
    // A section's length does not count its own 4 bytes, so even an empty section moves on by 4:
    // three empty ones put the compression field at 26 + 12 = 38. A section that claims to pass
    // the end of the file stops the loop and the mapping below.
    for (int section = 0; section < 3 && at + 4 <= seed.bytes.size(); ++section) {
        const qsizetype length = be(seed.bytes, at, 4);
        seed.fields.push_back(beField(at, 4, FieldRole::Size));
        seed.chunks.push_back({at, 4 + length});
        at += 4 + length;
    }
    if (at + 2 <= seed.bytes.size()) {
        seed.fields.push_back(beField(at, 2, FieldRole::Other));
        seed.chunks.push_back({at + 2, seed.bytes.size() - at - 2});
    }
}

void mapHdr(SeedImage &seed)
{
    // The resolution line, e.g. "-Y 7 +X 13": two decimal numbers.
    for (const auto &[label, role] : {std::pair<QByteArray, FieldRole>{"-Y ", FieldRole::Height},
                                     std::pair<QByteArray, FieldRole>{"+X ", FieldRole::Width}}) {
        const qsizetype at = seed.bytes.indexOf(label);
        if (at < 0)
            continue;
        qsizetype end = at + label.size();
        // Measures the run of digits, since a decimal number has no fixed width: "-Y 7" gives a
        // field of length 1 and "+X 13" one of length 2.
        while (end < seed.bytes.size() && seed.bytes.at(end) >= '0' && seed.bytes.at(end) <= '9')
            ++end;
        seed.fields.push_back({at + label.size(), end - at - label.size(), FieldCoding::Decimal, true, role});
    }
    // The pixels start after the line feed that ends the resolution line. The last chunk is an
    // average row, the pixel bytes divided by the 7 rows, because run-length coded rows differ in
    // length.
    const qsizetype pixels = seed.bytes.indexOf("\n", seed.bytes.indexOf("+X ")) + 1;
    seed.chunks = {{0, pixels}, {pixels, 4}, {pixels, (seed.bytes.size() - pixels) / kHeight}};
}

// ---- DevIL's own encoder ----------------------------------------------------

SeedImage devilSeed(const QString &workDir, const char *extension, const char *variant, unsigned fileType,
                    int channels, unsigned format, unsigned type, const void *pixels)
{
    SeedImage seed;
    seed.extension = extension;
    seed.variant = variant;
    seed.width = kWidth;
    seed.height = kHeight;
    // Variant and extension together name the temporary file. It is removed once its bytes are in
    // memory, so workDir does not collect encoder output.
    const QString path = QDir(workDir).filePath(QString("devil-%1.%2").arg(variant, extension));
    seed.bytes = devilEncoded(path, fileType, kWidth, kHeight, channels, format, type, pixels);
    QFile::remove(path);
    return seed;
}

// ---- formats DevIL cannot write ---------------------------------------------


// GIF89a with a global colour table and a graphic control extension, or
// GIF87a with a local colour table and interlaced rows.
SeedImage gifSeed(bool gif89)
{
    // The two variants differ in more than version: 24 x 16 with 16 colours against 9 x 5 with 4,
    // so that table placement, row order and code size are all covered by two files.
    const int width = gif89 ? 24 : 9;
    const int height = gif89 ? 16 : 5;
    const int colourBits = gif89 ? 4 : 2;
    const int colours = 1 << colourBits;
    SeedImage seed;
    seed.extension = "gif";
    seed.variant = gif89 ? "89a-global" : "87a-local-interlaced";
    seed.width = width;
    seed.height = height;
    // An alias for the seed's bytes, so out.size() is the offset of the next byte written. Fields
    // and chunks below are recorded before the append they describe; swapping the two would shift
    // the map.
    QByteArray &out = seed.bytes;
    out.append(gif89 ? "GIF89a" : "GIF87a");
    seed.fields = {leField(6, 2, FieldRole::Width), leField(8, 2, FieldRole::Height),
                   leField(10, 1, FieldRole::Other)};
    putLe16(out, width);
    putLe16(out, height);
    // Bit 7 announces the global table and the low three bits hold its size as a power of two less
    // one: 0xF0 | 3 is 0xF3, a table of 2^(3+1) = 16 entries. The 87a file has bit 7 clear and
    // brings its table with the image.
    out.append(static_cast<char>(gif89 ? 0xF0 | (colourBits - 1) : 0x70));
    out.append('\0');   // background colour
    out.append('\0');   // aspect ratio
    QByteArray table;
    for (const Rgb &entry : palette(colours))
        table.append(static_cast<char>(entry.r)).append(static_cast<char>(entry.g)).append(static_cast<char>(entry.b));
    if (gif89) {
        seed.chunks.push_back({out.size(), table.size()});
        out.append(table);
        // Two bytes into the extension, behind its introducer and label, lies the block size, here
        // 4.
        seed.fields.push_back(leField(out.size() + 2, 1, FieldRole::Size));
        seed.chunks.push_back({out.size(), 8});
        // The explicit length is needed because the data holds zero bytes, at which a plain string
        // would end.
        out.append("\x21\xF9\x04\x00\x00\x00\x00\x00", 8);
    }
    const qsizetype descriptor = out.size();
    const std::vector<HeaderField> placement = {
        leField(descriptor + 1, 2, FieldRole::Offset), leField(descriptor + 3, 2, FieldRole::Offset),
        leField(descriptor + 5, 2, FieldRole::Width), leField(descriptor + 7, 2, FieldRole::Height),
        leField(descriptor + 9, 1, FieldRole::Other)};
    seed.fields.insert(seed.fields.end(), placement.begin(), placement.end());
    out.append('\x2C');
    putLe16(out, 0);
    putLe16(out, 0);
    putLe16(out, width);
    putLe16(out, height);
    // The 87a value is 0x80 for a local table, 0x40 for interlacing and 1 for four entries,
    // together 0xC1. The table must then follow the descriptor directly.
    out.append(static_cast<char>(gif89 ? 0x00 : 0x80 | 0x40 | (colourBits - 1)));
    if (!gif89)
        out.append(table);

    // Interlaced files store rows 0, 8, ... then 4, 12, ... then 2, 6, ...
    // then the odd ones.
    const std::vector<std::uint8_t> picture = indices(width, height, colours);
    std::vector<std::uint8_t> stored;
    std::vector<int> rows;
    if (gif89) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
    } else {
        // With 5 rows the passes give 0, then 4, then 2, then 1 and 3, so all rows are stored
        // once.
        for (const auto &[first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
            for (int y = first; y < height; y += step)
                rows.push_back(y);
        }
    }
    for (const int y : rows)
        stored.insert(stored.end(), picture.begin() + y * width, picture.begin() + (y + 1) * width);

    const int minCodeSize = colourBits < 2 ? 2 : colourBits;
    seed.fields.push_back(leField(out.size(), 1, FieldRole::Other));
    out.append(static_cast<char>(minCodeSize));
    const QByteArray data = LzwWriter(minCodeSize).encode(stored);
    // GIF data is cut into blocks led by a one-byte length, hence at most 255 bytes: 600 bytes
    // become 255, 255 and 90. The zero written after the loop is the empty block that ends the
    // data.
    for (int at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        seed.fields.push_back(leField(out.size(), 1, FieldRole::Size));
        out.append(static_cast<char>(block.size())).append(block);
    }
    out.append('\0');
    // Runs from the descriptor through the closing empty block but stops before the 0x3B trailer,
    // so a repeated chunk is a complete second image.
    seed.chunks.push_back({descriptor, out.size() - descriptor});
    out.append('\x3B');
    return seed;
}

// The multi-page PCX container: its id, a table of page offsets ended by a
// zero, then the pages. The usual layout reserves room for 1024 entries and
// gives every page its own copy.
SeedImage dcxSeed(const char *variant, const QByteArray &page, int pages)
{
    constexpr int kTableEntries = 1024;
    SeedImage seed;
    seed.extension = "dcx";
    seed.variant = variant;
    seed.width = kWidth;
    seed.height = kHeight;
    QByteArray &out = seed.bytes;
    putLe32(out, 0x3ADE68B1u);
    for (int i = 0; i < kTableEntries; ++i) {
        // One more entry than there are pages is mapped: the zero that ends the table. A changed
        // terminator makes a reader take a further page.
        if (i <= pages)
            seed.fields.push_back(leField(out.size(), 4, FieldRole::Offset));
        // Pages start behind the 4-byte id and the 4096-byte table, so the first is at 4100 and
        // the second at 4100 + page.size(). The number of pages must stay below 1024 to leave room
        // for the closing zero.
        putLe32(out, i < pages ? static_cast<std::uint32_t>(4 + 4 * kTableEntries + i * page.size()) : 0);
    }
    for (int i = 0; i < pages; ++i) {
        mapPcxAt(seed, out.size());
        seed.chunks.push_back({out.size(), page.size()});
        out.append(page);
    }
    return seed;
}

// Dr. Halo: width, height, a reserved word; then every row as its byte count,
// run-length packets (bit 7 set: a run of one value) and a closing zero.
SeedImage cutSeed()
{
    SeedImage seed;
    seed.extension = "cut";
    seed.variant = "rle";
    seed.width = kWidth;
    seed.height = kHeight;
    QByteArray &out = seed.bytes;
    seed.fields = {leField(0, 2, FieldRole::Width), leField(2, 2, FieldRole::Height),
                   leField(4, 2, FieldRole::Other)};
    putLe16(out, kWidth);
    putLe16(out, kHeight);
    putLe16(out, 0);
    const std::vector<std::uint8_t> picture = indices(kWidth, kHeight, 16);
    for (int y = 0; y < kHeight; ++y) {
        QByteArray packets;
        // The run covers 4, 5 or 6 pixels depending on the row, and repeats the row's first index
        // over them. Row 0 is 0x84 and the value, then the count 9 and nine literals, then the
        // zero: 13 bytes.
        const int split = 4 + y % 3;   // a run first, then literal values
        packets.append(static_cast<char>(0x80 | split)).append(static_cast<char>(picture[y * kWidth]));
        packets.append(static_cast<char>(kWidth - split));
        for (int x = split; x < kWidth; ++x)
            packets.append(static_cast<char>(picture[y * kWidth + x]));
        packets.append('\0');
        seed.fields.push_back(leField(out.size(), 2, FieldRole::Size));
        seed.chunks.push_back({out.size(), 2 + packets.size()});
        // The count covers the packets and their closing zero but not its own two bytes.
        putLe16(out, static_cast<std::uint32_t>(packets.size()));
        out.append(packets);
    }
    return seed;
}

// Kodak Photo CD: sectors of 2 KiB, the image pack information at sector 1,
// and the three resolutions that need no Huffman decoding at sectors 4
// (192 x 128), 23 (384 x 256) and 96 (768 x 512). Each is stored as pairs of
// luma rows followed by one row of the two subsampled chroma halves. The
// higher resolutions that follow in a real file (Huffman-coded 4Base and up)
// are left out; one sector of zeros stands in for their start, which a reader
// of the base image may touch: DevIL 1.7.8 reads it from one byte late.
SeedImage pcdSeed()
{
    struct Resolution {
        int sector;
        int width;
        int height;
    };
    constexpr std::array<Resolution, 3> kResolutions = {{{4, 192, 128}, {23, 384, 256}, {96, 768, 512}}};
    constexpr int kSector = 0x800;
    SeedImage seed;
    seed.extension = "pcd";
    seed.variant = "base";
    seed.width = 768;
    seed.height = 512;
    const Resolution &base = kResolutions.back();
    QByteArray &out = seed.bytes;
    // The whole file is allocated as zeros first and then filled at fixed positions: 96 * 2048
    // bytes before the largest picture, 589824 for its luma and chroma, and one spare sector,
    // 788480 in all. The smaller pictures end before the next one's sector: 192 x 128 takes 18
    // sectors from 4 and ends at 22.
    out = QByteArray(base.sector * kSector + base.width * base.height * 3 / 2 + kSector, '\0');
    out.replace(kSector, 7, "PCD_IPI");
    out[0x48] = 8;        // orientation as a reader of the base image expects it
    out[0x0E02] = 0;      // rotation attribute of the image pack: none
    seed.fields = {leField(0x48, 1, FieldRole::Other), leField(0x0E02, 1, FieldRole::Other),
                   leField(kSector, 4, FieldRole::Other)};
    for (const Resolution &r : kResolutions) {
        qsizetype at = r.sector * kSector;
        for (int pair = 0; pair < r.height / 2; ++pair) {
            for (int row = 0; row < 2; ++row) {
                const int y = pair * 2 + row;
                // Luma runs from 30 to at most 30 + 179 + 39 = 248, so the sum never overflows a
                // byte.
                for (int x = 0; x < r.width; ++x)
                    out[at++] = static_cast<char>(30 + x * 180 / r.width + y * 40 / r.height);
            }
            for (int x = 0; x < r.width / 2; ++x)
                out[at++] = static_cast<char>(156 + (x * 40 / r.width) - 10);   // Cb
            for (int x = 0; x < r.width / 2; ++x)
                out[at++] = static_cast<char>(137 + (pair * 40 / r.height) - 10);   // Cr
        }
        // Two luma rows and two half-width chroma rows make three widths, so the chunk is one
        // complete group of rows.
        seed.chunks.push_back({r.sector * kSector, r.width * 3});
    }
    return seed;
}

// ---- checksums --------------------------------------------------------------

std::uint32_t crc32(const char *data, qsizetype length)
{
    // Built once, on the first call. An entry is the CRC of one byte value, worked out bit by bit
    // with the reflected polynomial that PNG uses, so the loop below can take a whole byte per
    // step.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> entries{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entries[n] = c;
        }
        return entries;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (qsizetype i = 0; i < length; ++i)
        c = table[(c ^ static_cast<std::uint8_t>(data[i])) & 0xff] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

} // namespace

// Walks the chunks by the lengths now in the bytes, damaged or not, so that a decoder gets past
// the CRC test and reaches the changed data. Seeds without PNG chunks are left alone.
void repairChecksums(QByteArray &bytes, Checksums checksums)
{
    if (checksums != Checksums::PngChunks)
        return;
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const qsizetype length = be(bytes, at, 4);
        // A length that points past the end leaves no CRC to write and no way to find the next
        // chunk, so this chunk and whatever follows keep the CRCs they had.
        if (at + 12 + length > bytes.size())
            return;
        // The CRC covers the type and the data but not the length, hence at + 4 and length + 4. An
        // empty IEND chunk is summed over its four letters alone and gets AE 42 60 82.
        putBe32At(bytes, at + 8 + length, crc32(bytes.constData() + at + 4, length + 4));
        at += length + 12;
    }
}

// The OS/2 1.x core header: 16-bit sizes.
void mapCoreBmp(SeedImage &seed)
{
    // Width and height take two bytes each and sit at 18 and 20, where the info header has a
    // four-byte width. Mapping such a file with mapBmp would make one field of both.
    seed.fields = {leField(2, 4, FieldRole::Size),   leField(10, 4, FieldRole::Offset),
                   leField(14, 4, FieldRole::Size),  leField(18, 2, FieldRole::Width),
                   leField(20, 2, FieldRole::Height), leField(24, 2, FieldRole::Other)};
    seed.chunks = {{0, 14}, {14, 12}};
}

// OpenEXR: the corners of the data and display windows, each attribute's
// size, and the header and offset table as chunks.
void mapExr(SeedImage &seed)
{
    seed.fields = {leField(4, 4, FieldRole::Other)};
    for (const char *name : {"dataWindow", "displayWindow"}) {
        // An attribute is its name, a zero, its type, a zero, a 4-byte size and the value.
        // Searching for name and type together avoids a match on the name alone.
        const qsizetype attribute = seed.bytes.indexOf(QByteArray(name) + '\0' + "box2i" + '\0');
        if (attribute < 0)
            continue;
        // Skips the name and 7 more bytes: its zero, the five letters of the type and the type's
        // zero. For dataWindow the size is 17 bytes in, followed by the minimum x and y and the
        // maximum x and y. The maxima are inclusive and get the Width and Height roles.
        const qsizetype size = attribute + qsizetype(std::strlen(name)) + 7;
        seed.fields.push_back(leField(size, 4, FieldRole::Size));
        seed.fields.push_back(leField(size + 4, 4, FieldRole::Other, true));
        seed.fields.push_back(leField(size + 8, 4, FieldRole::Other, true));
        seed.fields.push_back(leField(size + 12, 4, FieldRole::Width, true));
        seed.fields.push_back(leField(size + 16, 4, FieldRole::Height, true));
    }
    // The header ends with an empty attribute name; the offset table follows.
    const qsizetype headerEnd = seed.bytes.indexOf(QByteArray("\0\0", 2), 8);
    if (headerEnd > 0)
        seed.chunks = {{8, headerEnd - 8}, {headerEnd + 1, std::min<qsizetype>(64, seed.bytes.size() - headerEnd - 1)}};
}

// Every file of the decoder case table: the BMP and TGA variants the
// viewer's own readers take, float TIFF and OpenEXR.
void addDecoderCaseSeeds(std::vector<SeedImage> &seeds, const QString &workDir)
{
    int number = 0;
    for (const DecoderCase &c : decoderCases()) {
        // The number runs on across formats, so a variant name such as case3 belongs to one row of
        // the table. Fields and chunks start empty for the map functions to fill.
        SeedImage seed{QFileInfo(c.fileName).suffix(), QString("case%1").arg(number++), c.width, c.height,
                       c.bytes(workDir), {}, {}, Checksums::None};
        // For a BMP the header size at offset 14 decides the map: 12 is the core header, other
        // sizes go to mapBmp. The last branch takes any extension not named before it as OpenEXR,
        // so a case of a new format needs a branch of its own.
        if (seed.extension == "bmp")
            le(seed.bytes, 14, 4) == 12 ? mapCoreBmp(seed) : mapBmp(seed);
        else if (seed.extension == "tga")
            mapTga(seed);
        else if (seed.extension == "tif")
            mapTiff(seed);
        else if (seed.extension == "hdr")
            mapHdr(seed);
        else
            mapExr(seed);
        seeds.push_back(seed);
    }
}

std::vector<SeedImage> makeSeedImages(const QString &workDir)
{
    const QByteArray rgb = rgbBytes(kWidth, kHeight);
    const QByteArray rgba = withAlpha(rgb);
    const QByteArray grey = greyBytes(kWidth, kHeight);
    const std::vector<std::uint16_t> rgb16 = rgb16Levels(kWidth, kHeight);
    const std::vector<float> hdr = rgbFloats(kWidth, kHeight);

    std::vector<SeedImage> seeds;
    // Encodes one picture and maps it. An empty result is not mapped, since the map functions read
    // at fixed offsets, but it is still added so that the check at the end sees the failure.
    const auto devil = [&](const char *extension, const char *variant, unsigned fileType, int channels,
                           unsigned format, unsigned type, const void *pixels, void (*map)(SeedImage &)) {
        SeedImage seed = devilSeed(workDir, extension, variant, fileType, channels, format, type, pixels);
        if (!seed.bytes.isEmpty())
            map(seed);
        seeds.push_back(seed);
    };

    devil("bmp", "rgb24", IL_BMP, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.constData(), mapBmp);
    // The palette and the indices must use the same count, 16, or an index could point past the
    // table.
    SeedImage bmpPalette{"bmp", "palette8", kWidth, kHeight,
                         bmp8(kWidth, kHeight, palette(16), indices(kWidth, kHeight, 16)), {}, {},
                         Checksums::None};
    mapBmp(bmpPalette);
    seeds.push_back(bmpPalette);

    seeds.push_back(cutSeed());

    devil("jpg", "rgb", IL_JPG, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.constData(), mapJpeg);
    devil("jpg", "grey", IL_JPG, 1, IL_LUMINANCE, IL_UNSIGNED_BYTE, grey.constData(), mapJpeg);

    seeds.push_back(pcdSeed());

    devil("pcx", "rgb", IL_PCX, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.constData(),
          [](SeedImage &seed) { mapPcxAt(seed, 0); });

    devil("png", "rgb8", IL_PNG, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.constData(), mapPng);
    devil("png", "rgb16", IL_PNG, 3, IL_RGB, IL_UNSIGNED_SHORT, rgb16.data(), mapPng);
    SeedImage pngIndexed{"png", "palette", kWidth, kHeight,
                         pngPalette(kWidth, kHeight, palette(16), indices(kWidth, kHeight, 16)), {}, {},
                         Checksums::None};
    mapPng(pngIndexed);
    seeds.push_back(pngIndexed);

    devil("tga", "rgb", IL_TGA, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.constData(), mapTga);
    // The setting is global to DevIL, so it is switched on for this one file and off again;
    // otherwise a TGA written later would be compressed too.
    ilSetInteger(IL_TGA_RLE, IL_TRUE);
    devil("tga", "rgba-rle", IL_TGA, 4, IL_RGBA, IL_UNSIGNED_BYTE, rgba.constData(), mapTga);
    ilSetInteger(IL_TGA_RLE, IL_FALSE);

    devil("tif", "rgb", IL_TIF, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.constData(), mapTiff);
    devil("tif", "rgba", IL_TIF, 4, IL_RGBA, IL_UNSIGNED_BYTE, rgba.constData(), mapTiff);

    seeds.push_back(gifSeed(true));
    seeds.push_back(gifSeed(false));

    // Set before each encoding, because DevIL picks the block format from this global setting and
    // not from an argument. DXT1 is set again at the end, so DXT5 does not carry over.
    ilSetInteger(IL_DXTC_FORMAT, IL_DXT1);
    devil("dds", "dxt1", IL_DDS, 4, IL_RGBA, IL_UNSIGNED_BYTE, rgba.constData(), mapDds);
    ilSetInteger(IL_DXTC_FORMAT, IL_DXT5);
    devil("dds", "dxt5", IL_DDS, 4, IL_RGBA, IL_UNSIGNED_BYTE, rgba.constData(), mapDds);
    ilSetInteger(IL_DXTC_FORMAT, IL_DXT1);

    // A DCX page is a PCX file as DevIL writes it.
    const QString pagePath = QDir(workDir).filePath("devil-page.pcx");
    const QByteArray page = devilEncoded(pagePath, IL_PCX, kWidth, kHeight, 3, IL_RGB, IL_UNSIGNED_BYTE,
                                         rgb.constData());
    QFile::remove(pagePath);
    // Must be checked here: with an empty page dcxSeed would still write its id and table, and the
    // check for empty seeds at the end would not notice.
    if (page.isEmpty())
        return {};
    seeds.push_back(dcxSeed("one-page", page, 1));
    seeds.push_back(dcxSeed("two-pages", page, 2));

    devil("psd", "rgb", IL_PSD, 3, IL_RGB, IL_UNSIGNED_BYTE, rgb.constData(), mapPsd);
    devil("psd", "rgba", IL_PSD, 4, IL_RGBA, IL_UNSIGNED_BYTE, rgba.constData(), mapPsd);

    devil("hdr", "rgbe", IL_HDR, 3, IL_RGB, IL_FLOAT, hdr.data(), mapHdr);

    addDecoderCaseSeeds(seeds, workDir);

    // One failed encoder gives an empty list instead of a shorter one, so a format cannot drop out
    // of the corpus unnoticed.
    for (const SeedImage &seed : seeds) {
        if (seed.bytes.isEmpty())
            return {};
    }
    return seeds;
}
