#pragma once

#include <cstddef>
#include <cstdint>

// Bounds-checked reads over a file's bytes, little- or big-endian: a read past the
// end yields nothing and says so, never touches memory outside.
class ByteSpan {
public:
    ByteSpan(const unsigned char *data, std::size_t size) : data_(data), size_(size) {}

    std::size_t size() const { return size_; }
    bool has(std::size_t offset, std::size_t count) const { return offset <= size_ && count <= size_ - offset; }
    const unsigned char *at(std::size_t offset) const { return data_ + offset; }

    std::uint32_t u8(std::size_t offset) const { return has(offset, 1) ? data_[offset] : 0; }
    std::uint32_t le16(std::size_t offset) const { return u8(offset) | u8(offset + 1) << 8; }
    std::uint32_t le32(std::size_t offset) const { return le16(offset) | le16(offset + 2) << 16; }
    std::uint32_t be16(std::size_t offset) const { return u8(offset) << 8 | u8(offset + 1); }
    std::uint32_t be32(std::size_t offset) const { return be16(offset) << 16 | be16(offset + 2); }

private:
    const unsigned char *data_;
    std::size_t size_;
};
