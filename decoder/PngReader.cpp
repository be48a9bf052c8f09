#include "PngReader.h"

#include <IL/il.h>
#include <spng.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Ancillary chunks are held in memory while the file is read; a chunk or
// chunks together larger than this are no picture worth the memory. The
// pixel data is not held, and not limited.
constexpr std::size_t kChunkCacheBytes = std::size_t(8) << 20;

enum ColourType { kGrey = 0, kRgb = 2, kIndexed = 3, kGreyAlpha = 4, kRgba = 6 };

// Told in steps this large: a note costs a write to the result file.
constexpr std::size_t kProgressStep = std::size_t(4) << 20;

// libspng reads the file in order, chunk by chunk, from here; the bytes it
// has read are reported, to be let go of while it decodes.
struct FileStream {
    const ByteSpan &file;
    const ReadProgress &progress;
    std::size_t position = 0;
    std::size_t reported = 0;

    static int read(spng_ctx *, void *user, void *destination, std::size_t length)
    {
        auto &stream = *static_cast<FileStream *>(user);
        if (!stream.file.has(stream.position, length))
            return SPNG_IO_EOF;
        std::memcpy(destination, stream.file.at(stream.position), length);
        stream.position += length;
        if (stream.progress && stream.position - stream.reported >= kProgressStep) {
            stream.reported = stream.position;
            stream.progress(stream.reported);
        }
        return 0;
    }
};

struct ContextDeleter {
    void operator()(spng_ctx *context) const { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

// What image 0 is to hold and what libspng is asked for to fill it.
struct Layout {
    ILenum format = IL_RGB;
    ILubyte channels = 3;
    ILenum type = IL_UNSIGNED_BYTE;
    int decodeFormat = SPNG_FMT_PNG;
    int decodeFlags = 0;
    // Indices below 8 bits arrive packed and are spread to a byte each here.
    bool unpackIndices = false;
};

// DevIL's choices: a transparency colour becomes alpha only in a file
// without a palette chunk (an RGB file may carry a suggested palette, and
// then keeps its transparency colour to itself); grey below 8 bits is
// scaled to 8; 16-bit samples stay 16-bit.
bool layoutFor(const spng_ihdr &header, bool transparencyColour, Layout &layout)
{
    const bool sixteen = header.bit_depth == 16;
    layout.type = sixteen ? IL_UNSIGNED_SHORT : IL_UNSIGNED_BYTE;
    switch (header.color_type) {
    case kGrey:
    case kRgb: {
        const bool grey = header.color_type == kGrey;
        const ILenum withAlpha = grey ? IL_LUMINANCE_ALPHA : IL_RGBA;
        layout.format = transparencyColour ? withAlpha : grey ? IL_LUMINANCE : IL_RGB;
        layout.channels = static_cast<ILubyte>((grey ? 1 : 3) + (transparencyColour ? 1 : 0));
        if (transparencyColour) {
            const int greyAlpha = sixteen ? SPNG_FMT_GA16 : SPNG_FMT_GA8;
            layout.decodeFormat = grey ? greyAlpha : sixteen ? SPNG_FMT_RGBA16 : SPNG_FMT_RGBA8;
            layout.decodeFlags = SPNG_DECODE_TRNS;
        } else if (header.bit_depth < 8) {
            layout.decodeFormat = SPNG_FMT_G8;
        }
        return true;
    }
    case kIndexed:
        layout.format = IL_COLOUR_INDEX;
        layout.channels = 1;
        layout.unpackIndices = header.bit_depth < 8;
        return true;
    case kGreyAlpha:
        layout.format = IL_LUMINANCE_ALPHA;
        layout.channels = 2;
        return true;
    case kRgba:
        layout.format = IL_RGBA;
        layout.channels = 4;
        return true;
    default:
        return false;
    }
}

// The palette as DevIL keeps it: RGB, or RGBA where the file has a
// transparency chunk, whose missing entries are opaque.
void registerPalette(const spng_plte &palette, const spng_trns *transparency)
{
    const std::size_t entryBytes = transparency ? 4 : 3;
    std::vector<ILubyte> entries(palette.n_entries * entryBytes);
    for (std::size_t i = 0; i < palette.n_entries; ++i) {
        ILubyte *entry = entries.data() + i * entryBytes;
        entry[0] = palette.entries[i].red;
        entry[1] = palette.entries[i].green;
        entry[2] = palette.entries[i].blue;
        if (transparency)
            entry[3] = i < transparency->n_type3_entries ? transparency->type3_alpha[i] : 255;
    }
    ilRegisterPal(entries.data(), ILuint(entries.size()), transparency ? IL_PAL_RGBA32 : IL_PAL_RGB24);
}

// Decodes packed indices of `bits` bits and spreads them over `out`, one
// byte each, row by row.
bool decodeUnpacked(spng_ctx *context, const spng_ihdr &header, unsigned char *out)
{
    std::size_t packedSize = 0;
    if (spng_decoded_image_size(context, SPNG_FMT_PNG, &packedSize) != 0)
        return false;
    std::vector<unsigned char> packed(packedSize);
    if (spng_decode_image(context, packed.data(), packed.size(), SPNG_FMT_PNG, 0) != 0)
        return false;
    const unsigned bits = header.bit_depth;
    const std::size_t packedRow = (std::size_t(header.width) * bits + 7) / 8;
    const unsigned mask = (1u << bits) - 1;
    for (std::size_t y = 0; y < header.height; ++y) {
        const unsigned char *row = packed.data() + y * packedRow;
        for (std::size_t x = 0; x < header.width; ++x, ++out) {
            const std::size_t bit = x * bits;
            *out = static_cast<unsigned char>(row[bit / 8] >> (8 - bits - bit % 8) & mask);
        }
    }
    return true;
}

} // namespace

bool hasPngSignature(const ByteSpan &file)
{
    return file.has(0, sizeof kSignature) && std::memcmp(file.at(0), kSignature, sizeof kSignature) == 0;
}

ReadResult readPngIntoImage0(const ByteSpan &file, const ReadProgress &progress)
{
    if (!hasPngSignature(file))
        return ReadResult::NotMine;
    const Context context(spng_ctx_new(0));
    FileStream stream{file, progress};
    spng_ihdr header{};
    if (!context || spng_set_png_stream(context.get(), FileStream::read, &stream) != 0
        || spng_set_image_limits(context.get(), DecodedCanvas::kMaxSide, DecodedCanvas::kMaxSide) != 0
        || spng_set_chunk_limits(context.get(), kChunkCacheBytes, kChunkCacheBytes) != 0
        || spng_get_ihdr(context.get(), &header) != 0)
        return ReadResult::NotMine;
    // The size rule of the own readers, before a byte of pixels is allocated.
    if (std::uint64_t(header.width) * header.height > DecodedCanvas::kMaxPixels)
        return ReadResult::Damaged;
    spng_plte palette{};
    spng_trns transparency{};
    const bool hasPalette = spng_get_plte(context.get(), &palette) == 0;
    const bool hasTransparency = spng_get_trns(context.get(), &transparency) == 0;
    Layout layout;
    const bool indexed = header.color_type == kIndexed;
    if (!layoutFor(header, hasTransparency && !hasPalette && !indexed, layout) || (indexed && !hasPalette))
        return ReadResult::NotMine;
    std::size_t decodedSize = std::size_t(header.width) * header.height * layout.channels;
    if (!layout.unpackIndices
        && (spng_decoded_image_size(context.get(), layout.decodeFormat, &decodedSize) != 0
            || decodedSize != std::size_t(header.width) * header.height * layout.channels
                                  * (layout.type == IL_UNSIGNED_SHORT ? 2 : 1)))
        return ReadResult::NotMine;
    // Decoded straight into image 0's own memory: every page of the picture
    // is touched once, by the decoder, and never copied.
    ilBindImage(0);
    if (!ilTexImage(header.width, header.height, 1, layout.channels, layout.format, layout.type, nullptr))
        return ReadResult::NotMine;
    auto *pixels = static_cast<unsigned char *>(ilGetData());
    const bool decoded = layout.unpackIndices
                           ? decodeUnpacked(context.get(), header, pixels)
                           : spng_decode_image(context.get(), pixels, decodedSize, layout.decodeFormat,
                                               layout.decodeFlags) == 0;
    // libspng stops reading where the pixels end, before the last IDAT
    // chunk's checksum: the chunks up to the end are read as well, so that
    // a damaged checksum there is not missed.
    if (!decoded || spng_decode_chunks(context.get()) != 0)
        return ReadResult::NotMine;
    if (indexed)
        registerPalette(palette, hasTransparency ? &transparency : nullptr);
    return ReadResult::Decoded;
}
