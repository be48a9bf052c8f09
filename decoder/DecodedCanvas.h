#pragma once

#include <cstdint>
#include <memory>

// 16 bits per channel, the widest any of the image's own readers delivers.
struct Colour16 {
    std::uint16_t r = 0, g = 0, b = 0, a = 0xffff;
};

// Widens an unsigned value of `bits` bits (1..32) to 16 bits by repeating
// its high bits, so that zero stays zero and the largest value becomes 0xffff.
std::uint16_t widenTo16(std::uint32_t value, int bits);

// The picture an own reader decodes into: RGB or RGBA, top row first, in
// bytes, shorts or floats as the source's precision calls for. Every pixel
// starts black (and transparent), which is what a pixel the file leaves
// undefined shows.
class DecodedCanvas {
public:
    enum class Samples { Bytes, Shorts, Floats };

    // Largest side and pixel count the readers take; anything larger is a
    // damaged header rather than a picture the viewer could show.
    static constexpr int kMaxSide = 32768;
    static constexpr std::uint64_t kMaxPixels = std::uint64_t(1) << 28;

    // false: the size is out of range or the memory is not there.
    bool allocate(int width, int height, Samples samples, bool withAlpha);

    int width() const { return width_; }
    int height() const { return height_; }
    void set(int x, int y, const Colour16 &colour);
    // For a canvas of floats: the channels as they are, unclamped.
    void setFloats(int x, int y, const float *channels);
    // For a canvas of bytes: row y, three or four bytes a pixel, to be
    // written directly where a reader has its channels as bytes already.
    unsigned char *byteRow(int y);
    Samples samples() const { return samples_; }

    // Puts the picture into DevIL's image 0, RGB or RGBA of the canvas's type.
    bool moveIntoImage0();

private:
    struct FreeDeleter {
        void operator()(void *p) const;
    };
    std::unique_ptr<unsigned char[], FreeDeleter> pixels_;
    int width_ = 0;
    int height_ = 0;
    Samples samples_ = Samples::Bytes;
    int channels_ = 4;
};

// What one of the image's own readers made of a file: not its format (or a
// variant it leaves to the other decoders), its format but damaged, or decoded
// into image 0.
enum class ReadResult { NotMine, Damaged, Decoded };
