#pragma once

// PNG files written byte by byte, for the layouts no ready encoder offers
// on request: every bit depth, interlacing, transparency chunks, gamma and
// significant bits, and chunks damaged on purpose.
#include <QByteArray>

#include <cstdint>
#include <vector>

struct PngPicture {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colourType = 2;   // 0 grey, 2 RGB, 3 indexed, 4 grey + alpha, 6 RGBA
    bool interlaced = false;
    int compressionLevel = 9;   // zlib's: 0 stores the rows as they are
    // Every channel of every pixel, top row first, as the file stores it.
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> palette;       // RGB triplets; a PLTE chunk where not empty
    std::vector<std::uint8_t> transparency;  // a tRNS chunk's bytes where not empty
    // Chunks between the header and the palette: type and bytes.
    std::vector<std::pair<QByteArray, QByteArray>> ancillary;
};

// Channels a pixel of this colour type has.
int pngChannels(int colourType);

// The file: signature, IHDR, the ancillary chunks, PLTE, tRNS, one IDAT
// and IEND, every checksum correct.
QByteArray pngFile(const PngPicture &picture);

// One chunk with its length and checksum.
QByteArray pngChunk(const QByteArray &type, const QByteArray &data);

// Samples that differ from pixel to pixel and channel to channel and reach
// both ends of the depth's range.
std::vector<std::uint16_t> pngSampleRamp(int width, int height, int channels, int bitDepth);
