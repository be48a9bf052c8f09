/*
 * Turns pixel symbols into one LZW stream: encode() extends a run while the table knows it, emits
 * its code through put(), then records the run plus the next symbol. put() packs at the width that
 * reset() and encode() keep in step with the table. Output and pending bits are not cleared, so
 * each stream needs a new writer.
 */
#pragma once

#include <QByteArray>

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// GIF's variable-length LZW, codes packed from the least significant bit.
class LzwWriter {
public:
    explicit LzwWriter(int minCodeSize) : minCodeSize_(minCodeSize) { reset(); }

    // Needs at least one symbol, each below clearCode(). With minCodeSize 2, symbols 1 1 1 become
    // codes 4, 1, 6, 5.
    QByteArray encode(const std::vector<std::uint8_t> &symbols)
    {
        put(clearCode());
        int prefix = symbols.front();
        for (std::size_t i = 1; i < symbols.size(); ++i) {
            const auto found = table_.find({prefix, symbols[i]});
            if (found != table_.end()) {
                prefix = found->second;
                continue;
            }
            put(prefix);
            if (next_ < 4096) {
                // With 3-bit codes, adding entry 8 makes next_ 9, so the width becomes 4.
                table_[{prefix, symbols[i]}] = next_++;
                // The reader adds each entry one code later than the writer,
                // so it widens the codes once the entry past the limit exists.
                if (next_ > (1 << codeSize_) && codeSize_ < 12)
                    ++codeSize_;
            } else {
                // Must precede reset(), which narrows the codes: the reader still expects 12 bits
                // here.
                put(clearCode());
                reset();
            }
            prefix = symbols[i];
        }
        put(prefix);
        put(clearCode() + 1);
        if (bitCount_ > 0)
            out_.append(static_cast<char>(bits_ & 0xff));
        return out_;
    }

private:
    int clearCode() const { return 1 << minCodeSize_; }
    void reset()
    {
        table_.clear();
        next_ = clearCode() + 2;
        codeSize_ = minCodeSize_ + 1;
    }
    void put(int code)
    {
        // At most 7 bits are pending, so a 12-bit code fits.
        bits_ |= static_cast<std::uint32_t>(code) << bitCount_;
        bitCount_ += codeSize_;
        while (bitCount_ >= 8) {
            out_.append(static_cast<char>(bits_ & 0xff));
            bits_ >>= 8;
            bitCount_ -= 8;
        }
    }

    int minCodeSize_;
    int codeSize_ = 0;
    int next_ = 0;
    std::map<std::pair<int, int>, int> table_;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    QByteArray out_;
};
