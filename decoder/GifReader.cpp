#include "GifReader.h"

#include <cstring>
#include <vector>

namespace {

constexpr int kMaxCodes = 4096;

struct Frame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool interlaced = false;
    int transparent = -1;             // the palette index that shows nothing, or -1
    std::size_t palette = 0;          // offset of the colour table in the file
    int colours = 0;
    std::vector<unsigned char> codes; // the LZW data, its sub-blocks joined
    int minimumCodeSize = 0;
};

// Joins the sub-blocks that start at `at` into `into` (if given); the offset
// after the terminating empty block, or 0 when the file ends first.
std::size_t readSubBlocks(const ByteSpan &file, std::size_t at, std::vector<unsigned char> *into)
{
    for (;;) {
        if (!file.has(at, 1))
            return 0;
        const std::size_t length = file.u8(at++);
        if (length == 0)
            return at;
        if (!file.has(at, length))
            return 0;
        if (into)
            into->insert(into->end(), file.at(at), file.at(at) + length);
        at += length;
    }
}

// The first frame and the extensions before it. false: damaged.
bool readFirstFrame(const ByteSpan &file, std::size_t at, std::size_t globalPalette, int globalColours, Frame &frame)
{
    for (;;) {
        const std::uint32_t introducer = file.u8(at);
        if (!file.has(at, 1) || introducer == 0x3B)
            return false;  // no frame at all
        if (introducer == 0x21) {
            const std::uint32_t label = file.u8(at + 1);
            // The graphic control extension names the transparent colour.
            if (label == 0xF9 && file.u8(at + 2) >= 4 && (file.u8(at + 3) & 1))
                frame.transparent = static_cast<int>(file.u8(at + 6));
            at = file.has(at, 2) ? readSubBlocks(file, at + 2, nullptr) : 0;
            if (at == 0)
                return false;
            continue;
        }
        if (introducer != 0x2C || !file.has(at, 10))
            return false;
        frame.left = static_cast<int>(file.le16(at + 1));
        frame.top = static_cast<int>(file.le16(at + 3));
        frame.width = static_cast<int>(file.le16(at + 5));
        frame.height = static_cast<int>(file.le16(at + 7));
        const std::uint32_t flags = file.u8(at + 9);
        frame.interlaced = (flags & 0x40) != 0;
        at += 10;
        frame.palette = globalPalette;
        frame.colours = globalColours;
        if (flags & 0x80) {
            frame.palette = at;
            frame.colours = 2 << (flags & 7);
            at += std::size_t(frame.colours) * 3;
        }
        if (frame.colours == 0 || !file.has(frame.palette, std::size_t(frame.colours) * 3) || !file.has(at, 1))
            return false;
        frame.minimumCodeSize = static_cast<int>(file.u8(at));
        // A truncated last block keeps what came before it.
        readSubBlocks(file, at + 1, &frame.codes);
        return frame.minimumCodeSize >= 2 && frame.minimumCodeSize <= 8;
    }
}

// The frame's rows in the order the file stores them: with interlacing,
// every eighth row from 0, from 4, every fourth from 2, every other from 1.
std::vector<int> storedRowOrder(int height, bool interlaced)
{
    std::vector<int> rows;
    if (!interlaced) {
        for (int y = 0; y < height; ++y)
            rows.push_back(y);
        return rows;
    }
    const int starts[] = {0, 4, 2, 1};
    const int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = starts[pass]; y < height; y += steps[pass])
            rows.push_back(y);
    return rows;
}

// Decodes the LZW data into palette indices, at most `count` of them; a
// stream that ends early leaves the rest out. false: a code no table holds.
bool decodeIndices(const Frame &frame, std::size_t count, std::vector<unsigned char> &indices)
{
    const int clear = 1 << frame.minimumCodeSize;
    const int end = clear + 1;
    std::vector<int> prefix(kMaxCodes, -1);
    std::vector<unsigned char> suffix(kMaxCodes, 0);
    std::vector<unsigned char> first(kMaxCodes, 0);
    for (int c = 0; c < clear; ++c)
        suffix[std::size_t(c)] = first[std::size_t(c)] = static_cast<unsigned char>(c);
    int width = frame.minimumCodeSize + 1;
    int next = clear + 2;
    int previous = -1;
    std::uint64_t bit = 0;
    const std::uint64_t bits = std::uint64_t(frame.codes.size()) * 8;
    std::vector<unsigned char> string;
    while (indices.size() < count && bit + std::uint64_t(width) <= bits) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((frame.codes[std::size_t(bit / 8)] >> (bit % 8)) & 1) << i;
        if (code == clear) {
            width = frame.minimumCodeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        if (code > next || (code == next && previous < 0) || (previous < 0 && code >= clear))
            return false;
        // The string of `code`, or for the code about to be made, the
        // previous string and its own first index.
        string.clear();
        for (int c = code == next ? previous : code; c >= 0; c = prefix[std::size_t(c)])
            string.push_back(suffix[std::size_t(c)]);
        const unsigned char head = string.back();
        if (code == next)
            string.insert(string.begin(), first[std::size_t(previous)]);
        if (previous >= 0 && next < kMaxCodes) {
            prefix[std::size_t(next)] = previous;
            suffix[std::size_t(next)] = code == next ? first[std::size_t(previous)] : head;
            first[std::size_t(next)] = first[std::size_t(previous)];
            ++next;
            if (next == (1 << width) && width < 12)
                ++width;
        }
        for (auto i = string.rbegin(); i != string.rend() && indices.size() < count; ++i)
            indices.push_back(*i);
        previous = code;
    }
    return true;
}

} // namespace

ReadResult readGifIntoImage0(const ByteSpan &file)
{
    if (!file.has(0, 13) || (std::memcmp(file.at(0), "GIF87a", 6) != 0 && std::memcmp(file.at(0), "GIF89a", 6) != 0))
        return ReadResult::NotMine;
    const int screenWidth = static_cast<int>(file.le16(6));
    const int screenHeight = static_cast<int>(file.le16(8));
    const std::uint32_t flags = file.u8(10);
    const int globalColours = (flags & 0x80) ? 2 << (flags & 7) : 0;
    Frame frame;
    if (!readFirstFrame(file, 13 + std::size_t(globalColours) * 3, 13, globalColours, frame))
        return ReadResult::NotMine;
    if (screenWidth == 0 || screenHeight == 0
        || (frame.left == 0 && frame.top == 0 && frame.width == screenWidth && frame.height == screenHeight))
        return ReadResult::NotMine;
    DecodedCanvas canvas;
    if (!canvas.allocate(screenWidth, screenHeight, DecodedCanvas::Samples::Bytes, true))
        return ReadResult::Damaged;
    std::vector<unsigned char> indices;
    if (!decodeIndices(frame, std::size_t(frame.width) * std::size_t(frame.height), indices))
        return ReadResult::Damaged;
    const std::vector<int> rows = storedRowOrder(frame.height, frame.interlaced);
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const int x = frame.left + static_cast<int>(i % std::size_t(frame.width));
        const int y = frame.top + rows[i / std::size_t(frame.width)];
        const int index = indices[i];
        if (x >= screenWidth || y >= screenHeight || index == frame.transparent)
            continue;
        unsigned char *pixel = canvas.byteRow(y) + std::size_t(x) * 4;
        // An index past the table shows black, as browsers draw it.
        if (index < frame.colours)
            std::memcpy(pixel, file.at(frame.palette + std::size_t(index) * 3), 3);
        pixel[3] = 255;
    }
    return canvas.moveIntoImage0() ? ReadResult::Decoded : ReadResult::Damaged;
}
