/*
 * Makes one damaged copy of a seed image, leaving the seed itself unchanged. damage() picks a
 * helper by kind: some work on the bare bytes, others use the seed's list of header fields or
 * chunks to hit places that matter to a decoder. Unless the copy was truncated, its checksums may
 * then be repaired. All helpers draw from the caller's generator, so adding, dropping or
 * reordering a draw changes every later result for the same random seed.
 */
#include "Damage.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

std::uint32_t below(std::mt19937 &random, std::uint32_t bound)
{
    // A plain remainder gives the same number with every standard library, which
    // std::uniform_int_distribution does not promise. A bound of 0 gives 0 and uses up no draw.
    return bound ? random() % bound : 0;
}

// Decoders trust their headers most: half of all hits land in the first bytes.
int position(const QByteArray &bytes, std::mt19937 &random)
{
    // The second half is drawn from the whole file and can land in the header as well: with 1000
    // bytes, about 56% of hits fall in the first 128.
    const auto size = static_cast<std::uint32_t>(bytes.size());
    return static_cast<int>(below(random, 2) ? below(random, std::min<std::uint32_t>(size, 128))
                                             : below(random, size));
}

QByteArray flipBits(QByteArray bytes, std::mt19937 &random)
{
    // One to eight flips. Drawing the same bit twice restores it, so a copy can carry fewer
    // changes than draws.
    for (std::uint32_t n = 1 + below(random, 8); n > 0; --n) {
        const int at = position(bytes, random);
        bytes[at] = static_cast<char>(bytes.at(at) ^ (1 << below(random, 8)));
    }
    return bytes;
}

QByteArray overwriteBytes(QByteArray bytes, std::mt19937 &random)
{
    // Held as int so that 0xFF (255) stays distinct from the -1 marker; noise draws a new value
    // for each byte.
    static const int kValues[] = {0x00, 0xFF, 0x7F, 0x80, -1};   // -1: noise
    for (std::uint32_t runs = 1 + below(random, 3); runs > 0; --runs) {
        const int start = position(bytes, random);
        const int length = 1 + static_cast<int>(below(random, 8));
        const int value = kValues[below(random, 5)];
        // A run stops at the end of the data: eight bytes from 98 in a 100-byte file change only
        // 98 and 99.
        for (qsizetype at = start; at < start + length && at < bytes.size(); ++at)
            bytes[at] = static_cast<char>(value < 0 ? random() & 0xff : value);
    }
    return bytes;
}

QByteArray truncate(const QByteArray &bytes, std::mt19937 &random)
{
    const auto size = static_cast<std::uint32_t>(bytes.size());
    // A quarter of the cuts take one byte, a quarter keep fewer than 64 bytes and half fall
    // anywhere. The length drawn is below the size, so something is missing each time, and it may
    // be 0, leaving an empty file.
    switch (below(random, 4)) {
    case 0:
        return bytes.left(static_cast<int>(size - 1));   // just the last byte missing
    case 1:
        return bytes.left(static_cast<int>(below(random, std::min<std::uint32_t>(size, 64))));
    default:
        return bytes.left(static_cast<int>(below(random, size)));
    }
}

std::int64_t fieldValue(const QByteArray &bytes, const HeaderField &field)
{
    if (field.coding == FieldCoding::Decimal)
        return bytes.mid(field.offset, field.length).toLongLong();
    std::int64_t value = 0;
    // Goes from the most significant byte down: 01 02 reads as 258 big-endian and 513 otherwise.
    // The sign is ignored, so FF FF is 65535 even in a signed field.
    for (qsizetype i = 0; i < field.length; ++i) {
        const qsizetype index = field.coding == FieldCoding::BigEndian ? field.offset + i
                                                                 : field.offset + field.length - 1 - i;
        value = (value << 8) | static_cast<std::uint8_t>(bytes.at(index));
    }
    return value;
}

// Values wider than the field keep their low bytes; a Decimal field takes
// the number as text, whatever its length.
void writeField(QByteArray &bytes, const HeaderField &field, std::int64_t value)
{
    if (field.coding == FieldCoding::Decimal) {
        // This can change the length of the data: "64" replaced by 65535 moves everything behind
        // it by three bytes, and field offsets recorded for later places no longer fit.
        bytes.replace(field.offset, field.length, QByteArray::number(static_cast<qlonglong>(value)));
        return;
    }
    // As unsigned bits, -1 becomes all ones and fills a field of up to eight bytes with FF.
    const auto bits = static_cast<std::uint64_t>(value);
    for (qsizetype i = 0; i < field.length; ++i) {
        const qsizetype index = field.coding == FieldCoding::BigEndian ? field.offset + field.length - 1 - i
                                                                 : field.offset + i;
        bytes[index] = static_cast<char>((bits >> (8 * i)) & 0xff);
    }
}

std::int64_t extreme(const QByteArray &bytes, const HeaderField &field, std::mt19937 &random)
{
    // The shifts below need binary fields of one to seven bytes. Two bytes give allOnes 65535,
    // signedMax 32767 and, if signed, signedMin -32768; an unsigned field gets allOnes in place of
    // the minimum.
    const int bits = field.coding == FieldCoding::Decimal ? 32 : 8 * field.length;
    const std::int64_t allOnes = (std::int64_t(1) << bits) - 1;
    const std::int64_t signedMin = field.isSigned ? -(std::int64_t(1) << (bits - 1)) : allOnes;
    const std::int64_t signedMax = (std::int64_t(1) << (bits - 1)) - 1;
    const std::int64_t size = bytes.size();
    const std::int64_t current = fieldValue(bytes, field);
    std::vector<std::int64_t> candidates;
    switch (field.role) {
    case FieldRole::Width:
    case FieldRole::Height:
        // In an unsigned field three of these eight are allOnes, which makes it the likeliest
        // pick. -65535 is cut to the field's width, so two bytes hold 1.
        candidates = {0, 1, 65535, signedMax, allOnes, field.isSigned ? -1 : allOnes, signedMin, -65535};
        break;
    case FieldRole::Offset:
        // Offsets are tried on both sides of the end of the file: the last byte, the first
        // position past it and one further.
        candidates = {0, size - 1, size, size + 1, signedMax, allOnes, size * 1000};
        break;
    case FieldRole::Size:
        candidates = {0, 1, current + 1, current * 1000, signedMax, allOnes};
        break;
    case FieldRole::Other:
        // signedMax + 1 sets the top bit alone, 32768 in two bytes.
        candidates = {0, 1, signedMax + 1, allOnes, static_cast<std::int64_t>(random() & allOnes)};
        break;
    }
    return candidates[below(random, static_cast<std::uint32_t>(candidates.size()))];
}

bool isDimension(const HeaderField &field)
{
    return field.role == FieldRole::Width || field.role == FieldRole::Height;
}

// Every width and height at once (65535 x 65535 most often), or one field
// of any kind set to an extreme of its own.
QByteArray setExtremes(const SeedImage &seed, std::mt19937 &random)
{
    QByteArray bytes = seed.bytes;
    std::vector<HeaderField> dimensions;
    std::copy_if(seed.fields.begin(), seed.fields.end(), std::back_inserter(dimensions), isDimension);
    // With dimensions present, a third of the copies set them all to one value, a third change one
    // dimension and a third change one field from the full list.
    if (!dimensions.empty() && below(random, 3) == 0) {
        static const std::int64_t kSizes[] = {65535, 65535, 0, 0x7FFFFFFF, -1};
        const std::int64_t value = kSizes[below(random, 5)];
        // Text fields change length: the later one first.
        std::sort(dimensions.begin(), dimensions.end(),
                  [](const HeaderField &a, const HeaderField &b) { return a.offset > b.offset; });
        // Going from the back keeps the offsets still to be written valid even when a text field
        // grows.
        for (const HeaderField &field : dimensions)
            writeField(bytes, field, value);
        return bytes;
    }
    const std::vector<HeaderField> &pool = !dimensions.empty() && below(random, 2) ? dimensions : seed.fields;
    const HeaderField &field = pool[below(random, static_cast<std::uint32_t>(pool.size()))];
    writeField(bytes, field, extreme(bytes, field, random));
    return bytes;
}

QByteArray repeatChunk(const SeedImage &seed, std::mt19937 &random)
{
    QByteArray bytes = seed.bytes;
    Chunk chunk{0, 0};
    // Three times in four a known chunk is repeated, if the seed lists any; otherwise a random run
    // of 1 to 64 bytes.
    if (!seed.chunks.empty() && below(random, 4) != 0) {
        chunk = seed.chunks[below(random, static_cast<std::uint32_t>(seed.chunks.size()))];
    } else {
        chunk.offset = position(bytes, random);
        chunk.length = 1 + static_cast<int>(below(random, 64));
    }
    // The offset is limited first because the length depends on it: offset 90 and length 64 in 100
    // bytes leave 10.
    chunk.offset = std::min(chunk.offset, bytes.size());
    chunk.length = std::min(chunk.length, bytes.size() - chunk.offset);
    const QByteArray copy = bytes.mid(chunk.offset, chunk.length);
    // One to four copies go in directly behind the original, so the chunk then stands two to five
    // times in a row.
    for (std::uint32_t n = 1 + below(random, 4); n > 0; --n)
        bytes.insert(chunk.offset + chunk.length, copy);
    return bytes;
}

} // namespace

const char *damageName(DamageKind kind)
{
    switch (kind) {
    case DamageKind::BitFlips:
        return "bitflips";
    case DamageKind::ByteOverwrite:
        return "overwrite";
    case DamageKind::Truncation:
        return "truncated";
    case DamageKind::HeaderExtreme:
        return "extreme";
    case DamageKind::RepeatedChunk:
        return "repeated";
    }
    return "unknown";
}

QByteArray damage(const SeedImage &seed, DamageKind kind, std::mt19937 &random)
{
    QByteArray bytes;
    // Extremes and repeated chunks always go through the repair, since a reader that checks sums
    // could otherwise stop before it uses the changed values. Flips and overwrites do so half the
    // time, which exercises both paths.
    bool keepChecksums = true;
    switch (kind) {
    case DamageKind::BitFlips:
        bytes = flipBits(seed.bytes, random);
        keepChecksums = below(random, 2);
        break;
    case DamageKind::ByteOverwrite:
        bytes = overwriteBytes(seed.bytes, random);
        keepChecksums = below(random, 2);
        break;
    case DamageKind::Truncation:
        return truncate(seed.bytes, random);
    case DamageKind::HeaderExtreme:
        bytes = setExtremes(seed, random);
        break;
    case DamageKind::RepeatedChunk:
        bytes = repeatChunk(seed, random);
        break;
    }
    if (keepChecksums)
        repairChecksums(bytes, seed.checksums);
    return bytes;
}
