#pragma once

// Small valid image files, one or more for every extension the open dialog
// offers, each with a map of the numbers and stretches in it that a decoder
// trusts most: where a damaged copy does the most harm.
#include <QByteArray>
#include <QString>

#include <vector>

enum class FieldRole { Width, Height, Offset, Size, Other };
enum class FieldCoding { LittleEndian, BigEndian, Decimal };

// A number in a file's header. A Decimal field is text: its length is that
// of the digits as written, and a new value may be longer or shorter.
struct HeaderField {
    qsizetype offset;
    qsizetype length;
    FieldCoding coding;
    bool isSigned;
    FieldRole role;
};

// A stretch a decoder reads as one unit: a PNG chunk, a JPEG segment, a GIF
// block, a TIFF directory, a DCX page...
struct Chunk {
    qsizetype offset;
    qsizetype length;
};

enum class Checksums { None, PngChunks };

struct SeedImage {
    QString extension;   // lower case, as in the open dialog's filter
    QString variant;
    int width = 0;       // what a decoder should report
    int height = 0;
    QByteArray bytes;
    std::vector<HeaderField> fields;
    std::vector<Chunk> chunks;
    Checksums checksums = Checksums::None;
};

// Every seed, in a fixed order. Formats DevIL can write come from its own
// encoder (by way of files in workDir); the rest are built byte by byte.
// Empty when DevIL refused to write one of them.
std::vector<SeedImage> makeSeedImages(const QString &workDir);

// Makes every chunk checksum that a format carries agree with the bytes
// again, as far as the chunk lengths still lead through the file; a damaged
// file that keeps its checksums gets past the first check of a decoder.
void repairChecksums(QByteArray &bytes, Checksums checksums);
