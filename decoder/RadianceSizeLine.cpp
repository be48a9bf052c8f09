#include "RadianceSizeLine.h"

#include "DecodedCanvas.h"

#include <cstddef>
#include <initializer_list>

namespace {

// DevIL's reader: the signature it skips and the longest size line it takes.
constexpr std::size_t kSignatureBytes = 10;
constexpr std::size_t kLongestLine = 80;

// The start of the line after the first blank line at or after `from`, or
// the file's size where there is none.
std::size_t afterBlankLine(const ByteSpan &file, std::size_t from)
{
    for (std::size_t i = from; i + 1 < file.size(); ++i) {
        if (file.u8(i) == '\n' && file.u8(i + 1) == '\n')
            return i + 2;
    }
    return file.size();
}

class LineReader {
public:
    LineReader(const ByteSpan &file, std::size_t begin, std::size_t end) : file_(file), at_(begin), end_(end) {}

    bool done() const { return at_ == end_; }

    bool take(char c)
    {
        if (done() || file_.u8(at_) != static_cast<unsigned char>(c))
            return false;
        ++at_;
        return true;
    }

    // "-Y" or "+X" and the like: the axis letter, or 0.
    char axis()
    {
        if (!take('-') && !take('+'))
            return 0;
        for (char letter : {'X', 'Y'}) {
            if (take(letter))
                return letter;
        }
        return 0;
    }

    // A side of 1 to the largest a picture may have, as plain digits with no
    // sign or leading zero; 0 for anything else.
    int side()
    {
        long value = 0;
        const std::size_t first = at_;
        while (!done() && file_.u8(at_) >= '0' && file_.u8(at_) <= '9') {
            value = value * 10 + static_cast<long>(file_.u8(at_) - '0');
            if (value > DecodedCanvas::kMaxSide)
                return 0;
            ++at_;
        }
        if (at_ == first || file_.u8(first) == '0')
            return 0;
        return static_cast<int>(value);
    }

private:
    const ByteSpan &file_;
    std::size_t at_;
    std::size_t end_;
};

} // namespace

bool radianceSizeLine(const ByteSpan &file, RadianceSize &size)
{
    // DevIL reads one byte after the signature before it looks for the pair
    // of line ends, so the blank line it finds starts there at the earliest.
    const std::size_t begin = afterBlankLine(file, kSignatureBytes);
    std::size_t end = begin;
    while (end < file.size() && file.u8(end) != '\n') {
        if (end - begin >= kLongestLine)
            return false;
        ++end;
    }
    if (end >= file.size())
        return false;
    LineReader line(file, begin, end);
    const char firstAxis = line.axis();
    if (!firstAxis || !line.take(' '))
        return false;
    const int first = line.side();
    if (!first || !line.take(' '))
        return false;
    const char secondAxis = line.axis();
    if (!secondAxis || secondAxis == firstAxis || !line.take(' '))
        return false;
    const int second = line.side();
    if (!second || !line.done())
        return false;
    // DevIL takes the first number for the height, whichever axis it names.
    size.height = first;
    size.width = second;
    size.pixelsAt = end + 1;
    return true;
}
